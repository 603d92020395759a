// text_codec.h: the system's code-page bytes to and from the UTF-8 that FLTK
// speaks.
//
// The program's texts are bytes: a run that is valid UTF-8 is shown as such,
// and every other byte is its Windows-1252 character, so no byte is ever
// dropped or turned into a replacement mark.
#pragma once

#include <string>
#include <string_view>

namespace display::fltk {

// The Unicode character a Windows-1252 byte stands for. The five bytes the
// code page leaves undefined keep their own value (the C1 control of that
// number), as the system's own conversion does.
char32_t Cp1252ToUnicode(unsigned char byte);

// The Windows-1252 byte for a character, or 0 when the code page has none.
unsigned char UnicodeToCp1252(char32_t ch);

// Bytes of the code page (with valid UTF-8 runs kept) to UTF-8.
std::string BytesToUtf8(std::string_view bytes);

// The one character that a key typed, from FLTK's UTF-8 event text, as a
// code-page byte; 0 when the text is empty, more than one character, or a
// character the code page lacks.
unsigned char TypedCharToByte(std::string_view utf8);

// What a key typed or an input method committed, from FLTK's UTF-8 event
// text, as bytes of the system's code page: under UTF-8 the text itself,
// under Windows-1252 the one byte of TypedCharToByte (none for 0).
std::string TypedText(std::string_view utf8);

}  // namespace display::fltk
