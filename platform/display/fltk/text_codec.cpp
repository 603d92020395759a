// Code-page bytes and UTF-8 (text_codec.h).
#include "text_codec.h"

#include "kernel/code_page.h"

namespace display::fltk {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five bytes it leaves undefined.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88..8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98..9F
};

void appendUtf8(std::string &out, char32_t ch) { platform::AppendUtf8(out, ch); }

std::size_t decodeMultiByte(std::string_view s, char32_t &ch) { return platform::DecodeUtf8Sequence(s, ch); }

}  // namespace

char32_t Cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        // A zero in the table means the byte has no character of its own: 0x80 gives U+20AC, while
        // 0x81 finds 0 and comes back as U+0081.
        const char16_t mapped = kHighControls[byte - 0x80];
        return mapped ? mapped : byte;
    }
    return byte;
}

// A result of 0 is ambiguous on its own, since U+0000 also maps to 0; the callers here treat both
// as no byte.
unsigned char UnicodeToCp1252(char32_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<unsigned char>(ch);
    for (int i = 0; i < 32; ++i) {
        // The gaps in the table are filled with their own number, so that U+0081 goes back to 0x81
        // and every byte survives the trip through Cp1252ToUnicode and back.
        const char32_t mapped = kHighControls[i] ? kHighControls[i] : static_cast<char32_t>(0x80 + i);
        if (mapped == ch) return static_cast<unsigned char>(0x80 + i);
    }
    return 0;
}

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
        // A length of 0 means that no valid sequence starts here. Otherwise the original bytes are
        // copied and the decoded `ch` is not needed.
        if (const std::size_t length = decodeMultiByte(bytes.substr(i), ch)) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            // Only one byte is consumed, so the next one can still start a sequence of its own. E9
            // 41 becomes C3 A9 for the first byte, then a plain 'A'.
            appendUtf8(out, Cp1252ToUnicode(lead));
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
    // A sequence shorter than the text means that more follows the first character, which one byte
    // cannot hold.
    if (length == 0 || length != utf8.size()) return 0;
    return UnicodeToCp1252(ch);
}

std::string TypedText(std::string_view utf8) {
    if (platform::CodePageIsUtf8()) {
        // FLTK's text is UTF-8; a byte that is not is dropped, not taken
        // for a character the user did not type.
        std::string out;
        for (std::size_t at = 0; at < utf8.size();) {
            char32_t ch = 0;
            const unsigned char lead = static_cast<unsigned char>(utf8[at]);
            const std::size_t length = lead < 0x80 ? 1 : platform::DecodeUtf8Sequence(utf8.substr(at), ch);
            if (length) out.append(utf8.substr(at, length));
            // A bad byte moves the position by one, so the loop ends and the valid text after it
            // is kept.
            at += length ? length : 1;
        }
        return out;
    }
    const unsigned char byte = TypedCharToByte(utf8);
    return byte ? std::string(1, static_cast<char>(byte)) : std::string();
}

}  // namespace display::fltk
