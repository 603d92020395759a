// Code-page bytes and UTF-8 (text_codec.h).
#include "text_codec.h"

namespace display::fltk {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five bytes it leaves undefined.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88..8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98..9F
};

// Spreads the character over six-bit groups, highest first, without checking that it is valid.
// U+20AC becomes E2 82 AC.
void appendUtf8(std::string &out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence of two or more bytes at the
// start of `s` (no overlong forms, no surrogates, nothing past U+10FFFF), with
// its character; 0 when there is none.
std::size_t decodeMultiByte(std::string_view s, char32_t &ch) {
    // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and miss
    // the range tests below.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // Read before any size check, so `s` must not be empty; both callers see to that.
    const unsigned char lead = b(0);
    std::size_t length = 0;
    char32_t min = 0;
    // C0 and C1 are left out because they could only start overlong forms of characters below
    // 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80, ch = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, ch = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, ch = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is refused here, before the loop can read past
    // it.
    if (s.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        ch = (ch << 6) | (b(i) & 0x3F);
    }
    // `min` catches the overlong forms the lead byte lets through: E0 80 AF decodes to 0x2F, below
    // 0x800. `ch` is already overwritten on failure, so only a nonzero length makes it meaningful.
    if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

char32_t Cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        const char16_t mapped = kHighControls[byte - 0x80];
        // An undefined byte keeps its own number, 0x81 becoming U+0081, so every byte has a
        // distinct character and UnicodeToCp1252 can reverse the mapping.
        return mapped ? mapped : byte;
    }
    return byte;
}

// Returns 0 both for U+0000 and for a character the code page lacks.
unsigned char UnicodeToCp1252(char32_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<unsigned char>(ch);
    for (int i = 0; i < 32; ++i) {
        const char32_t mapped = kHighControls[i] ? kHighControls[i] : static_cast<char32_t>(0x80 + i);
        if (mapped == ch) return static_cast<unsigned char>(0x80 + i);
    }
    return 0;
}

// Decides piece by piece, so one text may mix both encodings: C3 A9 is copied as it stands, while
// a lone E9 is converted to C3 A9. Well-formed UTF-8 takes precedence over the code-page reading.
std::string BytesToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        char32_t ch = 0;
        if (const std::size_t length = decodeMultiByte(bytes.substr(i), ch)) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            appendUtf8(out, Cp1252ToUnicode(lead));
            // Only the lead byte is consumed, so a valid sequence starting at the next byte is
            // still recognised.
            ++i;
        }
    }
    return out;
}

unsigned char TypedCharToByte(std::string_view utf8) {
    if (utf8.empty()) return 0;
    const unsigned char lead = static_cast<unsigned char>(utf8[0]);
    if (lead < 0x80) return utf8.size() == 1 ? lead : 0;
    char32_t ch = 0;
    const std::size_t length = decodeMultiByte(utf8, ch);
    // The sequence must fill the whole input; a character followed by anything more yields 0, as
    // with ASCII above.
    if (length == 0 || length != utf8.size()) return 0;
    return UnicodeToCp1252(ch);
}

}  // namespace display::fltk
