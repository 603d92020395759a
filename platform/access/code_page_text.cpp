// code_page_text.cpp: the program's texts as UTF-8 and back (code_page_text.h).
#include "code_page_text.h"

#include <algorithm>

namespace accessibility {

namespace {

// Windows-1252's characters for 0x80 to 0x9F (0: none, shown as U+FFFD).
constexpr char32_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The length of the UTF-8 sequence that starts at `i`, or 0 when none does.
std::size_t sequenceAt(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    std::size_t n = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // Needed because the chain above gives every byte from 0xE0 up that is not a four-byte lead a
    // length of 3, 0xF5 to 0xFF included.
    if (c >= 0xF5) n = 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return n;
}

// Walks from lead byte to lead byte; one failing sequence, even one cut off at the end, refuses
// the whole text. Empty text passes.
bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = sequenceAt(s, i);
        if (!n) return false;
        i += n;
    }
    return true;
}

// Writes at most three bytes, enough for what fromCp1252 returns: 0x20AC becomes E2 82 AC.
void appendUtf8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t fromCp1252(unsigned char b) {
    if (b >= 0x80 && b < 0xA0) return kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : 0xFFFD;
    return b;
}

// A character with no place in the table becomes '?', U+0080 to U+009F among them. Zero returns on
// the first line, so it never matches the table's empty slots.
char toCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

int Utf8Text::byteAt(int character) const {
    return byteOfChar[static_cast<std::size_t>(std::clamp(character, 0, characters()))];
}

// The last character starting at or before the byte: with starts {0, 2, 3}, byte 1 gives character
// 0. A negative byte is clamped to 0.
int Utf8Text::characterAt(int byte) const {
    auto it = std::upper_bound(byteOfChar.begin(), byteOfChar.end(), byte);
    return std::clamp(static_cast<int>(it - byteOfChar.begin()) - 1, 0, characters());
}

// A negative or too large end means the end of the text; a start past the end gives an empty
// string.
std::string Utf8Text::slice(int start, int end) const {
    if (end < 0 || end > characters()) end = characters();
    start = std::clamp(start, 0, end);
    // Character offsets into the UTF-8 text: counted again from its bytes.
    std::size_t from = 0, to = 0, i = 0;
    // byteOfChar can't serve here, since it holds offsets into the original bytes: an 0xE9 is one
    // byte there and two in utf8. The loop also runs at i == size, where an end equal to the
    // character count is met.
    for (int c = 0; i <= utf8.size(); ++c) {
        if (c == start) from = i;
        if (c == end) {
            to = i;
            break;
        }
        if (i == utf8.size()) break;
        i += std::max<std::size_t>(sequenceAt(utf8, i), 1);
    }
    return utf8.substr(from, to - from);
}

// The bytes themselves decide, as a whole: a lone 0xE9 is no valid sequence, so all is read as
// Windows-1252 and gives C3 A9 with byteOfChar {0, 1}.
Utf8Text fromCodePage(std::string_view bytes) {
    Utf8Text t;
    t.byteOfChar.reserve(bytes.size() + 1);
    if (validUtf8(bytes)) {
        t.utf8 = std::string(bytes);
        for (std::size_t i = 0; i < bytes.size(); i += sequenceAt(bytes, i))
            t.byteOfChar.push_back(static_cast<int>(i));
    } else {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            appendUtf8(t.utf8, fromCp1252(static_cast<unsigned char>(bytes[i])));
            t.byteOfChar.push_back(static_cast<int>(i));
        }
    }
    // The closing entry gives the position after the last character an offset; empty text gets
    // just {0}.
    t.byteOfChar.push_back(static_cast<int>(bytes.size()));
    return t;
}

std::string toCodePage(std::string_view utf8, bool utf8CodePage) {
    if (utf8CodePage ||
        std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(utf8);
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t n = std::max<std::size_t>(sequenceAt(utf8, i), 1);
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The mask keeps the lead's payload bits: for E2 82 AC, 0x7F >> 3 leaves 2, and the loop
        // builds 0x20AC, written as 0x80. A stray byte stands for its own value.
        char32_t c = n == 1 ? lead : lead & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += toCp1252(c);
        i += n;
    }
    return out;
}

}  // namespace accessibility
