// code_page_text.h: the program's texts (bytes of the system's code page)
// as the UTF-8 that ATK speaks, with character offsets mapped to the
// program's byte offsets and back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace accessibility {

struct Utf8Text {
    std::string utf8;
    // The program's byte offset of each character, and one past the last.
    std::vector<int> byteOfChar;

    int characters() const { return static_cast<int>(byteOfChar.size()) - 1; }
    int byteAt(int character) const;  // clamped to the text
    int characterAt(int byte) const;  // the character that holds the byte
    // The UTF-8 bytes of characters [start, end), clamped; end -1: to the end.
    std::string slice(int start, int end) const;
};

// Valid UTF-8 stays as it is; other bytes are read as Windows-1252.
Utf8Text fromCodePage(std::string_view bytes);
// Back for the program: UTF-8 as it is when `utf8CodePage`, else each
// character in Windows-1252 ('?' where it has none).
std::string toCodePage(std::string_view utf8, bool utf8CodePage);

}  // namespace accessibility
