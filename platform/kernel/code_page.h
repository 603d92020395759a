// code_page.h: the system's ANSI code page, and the characters of its texts.
//
// The program's texts are bytes of one code page, chosen once at start-up
// from the locale's character set: UTF-8 (65001) under a UTF-8 locale,
// Windows-1252 otherwise. The kernel (GetACP), the window layer and the
// displays all ask here, so they never disagree.
//
// A character is one byte under Windows-1252. Under UTF-8 it is one
// well-formed sequence (shortest form, no surrogates, up to U+10FFFF); a
// byte that starts none is a character of its own, so that every text,
// valid or not, splits into characters and no byte is ever lost.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// ---- The code page -----------------------------------------------------------
inline constexpr unsigned kCodePageWindows1252 = 1252;
inline constexpr unsigned kCodePageUtf8 = 65001;

// Windows-1252 until the start-up code (or a test) chooses. Read inline:
// the lists ask for every comparison.
inline unsigned chosenCodePage = kCodePageWindows1252;
inline unsigned CodePage() { return chosenCodePage; }
inline bool CodePageIsUtf8() { return chosenCodePage == kCodePageUtf8; }
inline void SetCodePage(unsigned codePage) { chosenCodePage = codePage; }
// Takes the user's locale for the character type (setlocale(LC_CTYPE, ""),
// which input methods and compose sequences also need) and names the code
// page of its character set.
unsigned CodePageOfLocale();

// ---- UTF-8 -----------------------------------------------------------------------
// The length of the well-formed sequence of two or more bytes at the start of
// `s`, with its character; 0 when there is none.
std::size_t DecodeUtf8Sequence(std::string_view s, char32_t &ch);
// A character's UTF-8 bytes into `out`; returns how many.
std::size_t EncodeUtf8(char32_t ch, char out[4]);
void AppendUtf8(std::string &out, char32_t ch);

// ---- Characters of the code page -------------------------------------------------
// The length of the character that starts at byte `at` (at < text.size()).
std::size_t CharacterLength(std::string_view text, std::size_t at);
// Where the character before byte `at` starts (at > 0); `at` is a boundary.
std::size_t CharacterStart(std::string_view text, std::size_t at);
// The boundary at or before `at`: a position inside a character moves to
// its start.
std::size_t BoundaryAtOrBefore(std::string_view text, std::size_t at);

// ---- Letter case --------------------------------------------------------------------
// The small letter for a capital: ASCII, Latin-1 Supplement, Latin
// Extended-A, Latin Extended Additional, Greek, Cyrillic, Armenian and the
// full-width Latin letters; every other character stands for itself.
char32_t SmallLetter(char32_t ch);
// The capital for a small letter, over the same ranges.
char32_t CapitalLetter(char32_t ch);
// The small letter without its accents, for the Latin letters with accents
// of Latin-1 Supplement and Latin Extended-A (Ü and ü give u); any other
// character as SmallLetter gives it.
char32_t PlainLetter(char32_t ch);

// ---- Case-blind comparison ------------------------------------------------------------
// The character that starts at `at` folded as case-blind comparisons fold it:
// ASCII letters to small ones under any code page; under UTF-8 also every
// letter SmallLetter knows, in as many bytes as the character has (a byte
// that is no UTF-8 stays as it is). Writes `folded`; returns the length.
std::size_t FoldCharacter(std::string_view text, std::size_t at, char folded[4]);
// The byte at `at` of the whole text folded so: a byte of a character of
// several is folded with the rest of its character.
unsigned char FoldedByteAt(std::string_view text, std::size_t at);

}  // namespace platform
