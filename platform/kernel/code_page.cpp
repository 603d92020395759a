// The system's ANSI code page and the characters of its texts (code_page.h).
#include "code_page.h"

#include <clocale>
#include <langinfo.h>
#include <strings.h>

#include <win32.h>

namespace platform {

namespace {

// A run of letters whose capitals and small letters lie a fixed distance
// apart (`step` 1), or alternate, capital first (`step` 2).
struct CaseRun {
    char32_t first, last;  // capitals
    int toSmall;           // added to a capital
    int step;
};

// Letters of one script each, in code-point order. Letters whose other case
// lies in ASCII (the dotted capital I, the long s, the Kelvin sign) are left
// out, so that no letter folds into ASCII or out of it, and a letter's small
// form has as many UTF-8 bytes as its capital.
constexpr CaseRun kCaseRuns[] = {
    {0x0041, 0x005A, 32, 1},   // ASCII
    {0x00C0, 0x00D6, 32, 1},   // Latin-1 Supplement
    {0x00D8, 0x00DE, 32, 1},
    {0x0100, 0x012F, 1, 2},    // Latin Extended-A
    {0x0132, 0x0137, 1, 2},
    {0x0139, 0x0148, 1, 2},
    {0x014A, 0x0177, 1, 2},
    {0x0179, 0x017E, 1, 2},
    {0x0386, 0x0386, 38, 1},   // Greek: the accented capitals, then the rest
    {0x0388, 0x038A, 37, 1},
    {0x038C, 0x038C, 64, 1},
    {0x038E, 0x038F, 63, 1},
    {0x0391, 0x03A1, 32, 1},
    {0x03A3, 0x03AB, 32, 1},
    {0x03D8, 0x03EF, 1, 2},
    {0x0400, 0x040F, 80, 1},   // Cyrillic
    {0x0410, 0x042F, 32, 1},
    {0x0460, 0x0481, 1, 2},
    {0x048A, 0x04BF, 1, 2},
    {0x04C1, 0x04CE, 1, 2},
    {0x04D0, 0x052F, 1, 2},
    {0x0531, 0x0556, 48, 1},   // Armenian
    {0x1E00, 0x1E95, 1, 2},    // Latin Extended Additional
    {0x1EA0, 0x1EFF, 1, 2},
    {0xFF21, 0xFF3A, 32, 1},   // full-width Latin
};

// Pairs no run holds: a capital whose small letter lies elsewhere.
struct CasePair {
    char32_t capital, small;
};
constexpr CasePair kCasePairs[] = {
    {0x0178, 0x00FF},  // Y with diaeresis
    {0x04C0, 0x04CF},  // palochka
};

// The plain letter of each small letter U+00E0..U+017F that is one with
// accents ('.': none, as for æ, ø, ß and the capitals).
constexpr char kPlainLetters[] =
    "aaaaaa.ceeeeiiii.nooooo..uuuuy.y"  // U+00E0..U+00FF
    ".a.a.a.c.c.c.c.d...e.e.e.e.e.g.g"  // U+0100..U+011F
    ".g.g.h...i.i.i.i.....j.k..l.l.l."  // U+0120..U+013F
    "....n.n.n....o.o.o...r.r.r.s.s.s"  // U+0140..U+015F
    ".s.t.t...u.u.u.u.u.u.w.y..z.z.z.";  // U+0160..U+017F

bool inRun(const CaseRun &run, char32_t ch) {
    return ch >= run.first && ch <= run.last && (run.step == 1 || (ch - run.first) % 2 == 0);
}

}  // namespace

// ---- The code page -----------------------------------------------------------------

unsigned CodePageOfLocale() {
    if (!std::setlocale(LC_CTYPE, "")) return kCodePageWindows1252;
    const char *set = nl_langinfo(CODESET);
    if (set && (strcasecmp(set, "UTF-8") == 0 || strcasecmp(set, "utf8") == 0)) return kCodePageUtf8;
    return kCodePageWindows1252;
}

// ---- UTF-8 ---------------------------------------------------------------------------

std::size_t DecodeUtf8Sequence(std::string_view s, char32_t &ch) {
    if (s.empty()) return 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = b(0);
    std::size_t length = 0;
    char32_t min = 0, code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (s.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (b(i) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    ch = code;
    return length;
}

std::size_t EncodeUtf8(char32_t ch, char out[4]) {
    const auto byte = [](char32_t value) { return static_cast<char>(value); };
    if (ch < 0x80) {
        out[0] = byte(ch);
        return 1;
    }
    if (ch < 0x800) {
        out[0] = byte(0xC0 | (ch >> 6));
        out[1] = byte(0x80 | (ch & 0x3F));
        return 2;
    }
    if (ch < 0x10000) {
        out[0] = byte(0xE0 | (ch >> 12));
        out[1] = byte(0x80 | ((ch >> 6) & 0x3F));
        out[2] = byte(0x80 | (ch & 0x3F));
        return 3;
    }
    out[0] = byte(0xF0 | (ch >> 18));
    out[1] = byte(0x80 | ((ch >> 12) & 0x3F));
    out[2] = byte(0x80 | ((ch >> 6) & 0x3F));
    out[3] = byte(0x80 | (ch & 0x3F));
    return 4;
}

void AppendUtf8(std::string &out, char32_t ch) {
    char bytes[4];
    out.append(bytes, EncodeUtf8(ch, bytes));
}

// ---- Characters of the code page ----------------------------------------------------

std::size_t CharacterLength(std::string_view text, std::size_t at) {
    if (!CodePageIsUtf8() || static_cast<unsigned char>(text[at]) < 0x80) return 1;
    char32_t ch = 0;
    const std::size_t length = DecodeUtf8Sequence(text.substr(at), ch);
    return length ? length : 1;
}

std::size_t CharacterStart(std::string_view text, std::size_t at) {
    if (!CodePageIsUtf8() || static_cast<unsigned char>(text[at - 1]) < 0x80) return at - 1;
    // The sequence that ends at `at`, if one does; a sequence's lead byte is
    // never part of another, so this is where reading from the start splits.
    for (std::size_t back = at < 4 ? at : 4; back >= 2; --back) {
        char32_t ch = 0;
        if (DecodeUtf8Sequence(text.substr(at - back, back), ch) == back) return at - back;
    }
    return at - 1;
}

std::size_t BoundaryAtOrBefore(std::string_view text, std::size_t at) {
    if (at >= text.size() || !CodePageIsUtf8()) return at < text.size() ? at : text.size();
    const std::size_t from = at < 3 ? 0 : at - 3;
    for (std::size_t start = from; start < at; ++start) {
        char32_t ch = 0;
        const std::size_t length = DecodeUtf8Sequence(text.substr(start), ch);
        if (length && start + length > at) return start;
    }
    return at;
}

// ---- Letter case --------------------------------------------------------------------------

char32_t SmallLetter(char32_t ch) {
    if (ch < 0x80) return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch;
    // The blocks names are mostly written in, before the whole table.
    if (ch < 0xC0 || (ch >= 0xDF && ch <= 0xFF) || (ch >= 0x430 && ch <= 0x45F)) return ch;
    if (ch <= 0xDE) return ch == 0xD7 ? ch : ch + 32;
    if (ch >= 0x410 && ch <= 0x42F) return ch + 32;
    if (ch > 0x1EFF && (ch < 0xFF21 || ch > 0xFF3A)) return ch;
    if (ch == 0x03C2) return 0x03C3;  // the final sigma is the sigma, as case-blind comparisons see it
    for (const CaseRun &run : kCaseRuns)
        if (inRun(run, ch)) return ch + static_cast<char32_t>(run.toSmall);
    for (const CasePair &pair : kCasePairs)
        if (pair.capital == ch) return pair.small;
    return ch;
}

char32_t CapitalLetter(char32_t ch) {
    if (ch < 0x80) return ch >= 'a' && ch <= 'z' ? ch - 32 : ch;
    if (ch == 0x03C2) return 0x03A3;  // the final sigma's capital is the sigma's
    for (const CaseRun &run : kCaseRuns) {
        const char32_t capital = ch - static_cast<char32_t>(run.toSmall);
        if (ch >= static_cast<char32_t>(run.toSmall) && inRun(run, capital)) return capital;
    }
    for (const CasePair &pair : kCasePairs)
        if (pair.small == ch) return pair.capital;
    return ch;
}

char32_t PlainLetter(char32_t ch) {
    const char32_t small = SmallLetter(ch);
    if (small < 0xE0 || small > 0x17F) return small;
    const char plain = kPlainLetters[small - 0xE0];
    return plain == '.' ? small : static_cast<char32_t>(plain);
}

// ---- Case-blind comparison ---------------------------------------------------------------

std::size_t FoldCharacter(std::string_view text, std::size_t at, char folded[4]) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80 || !CodePageIsUtf8()) {
        folded[0] = static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead + 32 : lead);
        return 1;
    }
    char32_t ch = 0;
    const std::size_t length = DecodeUtf8Sequence(text.substr(at), ch);
    if (length == 0) {
        folded[0] = static_cast<char>(lead);
        return 1;
    }
    // The table keeps a small letter as long as its capital; the check is
    // the safeguard that a fold never changes a text's length.
    char small[4];
    if (EncodeUtf8(SmallLetter(ch), small) != length) {
        for (std::size_t i = 0; i < length; ++i) folded[i] = text[at + i];
        return length;
    }
    for (std::size_t i = 0; i < length; ++i) folded[i] = small[i];
    return length;
}

unsigned char FoldedByteAt(std::string_view text, std::size_t at) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80 || !CodePageIsUtf8()) return byte >= 'A' && byte <= 'Z' ? byte + 32 : byte;
    // A byte that is no continuation byte starts its character.
    const std::size_t start = (byte & 0xC0) != 0x80 ? at : BoundaryAtOrBefore(text, at);
    char folded[4];
    FoldCharacter(text, start, folded);
    return static_cast<unsigned char>(folded[at - start]);
}

}  // namespace platform

UINT WINAPI GetACP(void) { return platform::CodePage(); }
