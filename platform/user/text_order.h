// text_order.h: the one order of the layer's sorted lists (the list box with
// LBS_SORT, the combo box with CBS_SORT, the Open dialog's lists of folders
// and files), and the fold it is built on: texts compared without regard to
// case, and the searches and type-ahead that go with them.
//
// Texts are byte strings of the code page (kernel/code_page.h). Each byte
// is folded: the capitals A..Z become small letters. Under Windows-1252
// every other byte stays as it is. Under UTF-8 every letter of Latin-1
// Supplement, Latin Extended-A and Additional, Greek, Cyrillic and Armenian
// folds to its small letter too, in as many bytes (platform::FoldCharacter),
// and a byte of a character of several folds with the rest of its
// character, wherever a comparison starts; a byte that is no UTF-8 stays.
// Folded bytes compare by their value, and a text that another one begins
// sorts before it. So ASCII names keep their order under either code page;
// folding to small letters puts '_' and the other bytes between the two
// runs of ASCII letters ([ \ ] ^ _ `) before every letter; and under UTF-8
// every character beyond ASCII sorts after all of ASCII, by the code point
// of its small letter ("zebra", "Ärger", "Übersicht", "Жанр", "журнал").
// An accent makes another letter: "u" does not find "Ü" (only the list
// box's type-ahead lets a plain letter typed alone reach its accented forms).
//
// This header is the only place where that fold is defined. The list box's
// storage scans and keys eight bytes at a time with foldWord, which folds
// each byte of a word as fold() folds it alone; a change to one is a change
// to both. Under UTF-8 only words of ASCII bytes are folded so; the rest go
// character by character.
//
// The mnemonics of dialogs and menus fold to capitals on their own
// (foldCase in control.h): they match one typed letter, they order nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "kernel/code_page.h"

namespace user::text_order {

// ---- One byte -------------------------------------------------------------------------------
inline constexpr std::array<unsigned char, 256> kFold = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    return table;
}();

inline unsigned char fold(unsigned char c) { return kFold[c]; }
inline unsigned char fold(char c) { return kFold[static_cast<unsigned char>(c)]; }

// ---- Eight bytes at once ----------------------------------------------------------------------
// Eight bytes as one integer, the first in the highest byte, so that
// comparing two such integers compares the bytes in order.
inline uint64_t bigEndian(const char *bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    return __builtin_bswap64(word);
}

// Every byte of `word` folded: a byte below 0x80 whose low seven bits lie in
// 'A'..'Z' gains 0x20. The additions stay within each byte.
inline uint64_t foldWord(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const uint64_t low = word & ~kHigh;
    const uint64_t fromA = low + kOnes * (0x80 - 'A');
    const uint64_t pastZ = low + kOnes * (0x80 - 'Z' - 1);
    return word | (fromA & ~pastZ & ~word & kHigh) >> 2;
}

// ---- Texts -------------------------------------------------------------------------------------
// The byte at `at` of the whole text folded.
inline unsigned char foldedAt(std::string_view text, std::size_t at) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    return byte < 0x80 ? fold(byte) : platform::FoldedByteAt(text, at);
}

// The length of the well-formed UTF-8 sequence at `p` (shortest form, no
// surrogates, nothing past U+10FFFF), 2 to 4; 0 when there is none.
inline std::size_t sequenceLength(std::string_view s, std::size_t p) {
    const unsigned char lead = static_cast<unsigned char>(s[p]);
    const std::size_t length = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || p + length > s.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(s[p + i]) & 0xC0) != 0x80) return 0;
    const unsigned char second = static_cast<unsigned char>(s[p + 1]);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 0;
    return length;
}

// Whether a character starts at `at` (or the text ends there).
// A byte that is no continuation byte always starts one.
inline bool startsCharacter(std::string_view text, std::size_t at) {
    return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 ||
           platform::BoundaryAtOrBefore(text, at) == at;
}

// Under UTF-8, from `p` on, character by character, until at least `stop`
// and a place where a character starts in both (or `n`): the same bytes
// are the same character, and others are folded whole. A byte inside a
// character (where a comparison starts, or where the two texts split into
// characters differently, as bytes that are no UTF-8 do) is folded with
// the rest of its own character. Returns where they differ (`differs`), or
// where it stopped.
inline std::size_t alikeCharacters(std::string_view a, std::string_view b, std::size_t p, std::size_t n,
                                   std::size_t stop, bool &differs) {
    differs = false;
    bool aligned = startsCharacter(a, p) && startsCharacter(b, p);
    while (p < n && (p < stop || !aligned)) {
        const bool ascii = static_cast<unsigned char>(a[p]) < 0x80 && static_cast<unsigned char>(b[p]) < 0x80;
        if (ascii && aligned) {
            if (fold(a[p]) != fold(b[p])) break;
            ++p;
            continue;
        }
        if (aligned) {
            // The same bytes of a whole sequence are the same character; a
            // byte of its own only where it is one in both.
            const std::size_t sequence = sequenceLength(a, p), length = sequence ? sequence : 1;
            std::size_t same = 0;
            while (same < length && p + same < n && a[p + same] == b[p + same]) ++same;
            if (same == length && (sequence || sequenceLength(b, p) == 0)) {
                p += length;
                continue;
            }
            char fa[4], fb[4];
            const std::size_t la = platform::FoldCharacter(a, p, fa), lb = platform::FoldCharacter(b, p, fb);
            if (la == lb) {
                std::size_t j = 0;
                while (j < la && p + j < n && fa[j] == fb[j]) ++j;
                if (j < la) {
                    differs = p + j < n;
                    return std::min(p + j, n);
                }
                p += la;
                continue;
            }
        }
        if (foldedAt(a, p) != foldedAt(b, p)) break;
        ++p;
        aligned = startsCharacter(a, p) && startsCharacter(b, p);
    }
    differs = p < n && (p < stop || !aligned);
    return std::min(p, n);
}

// alikeFolded under UTF-8 from where bytes beyond ASCII are met: equal
// bytes are equal characters up to the last byte that starts one, and a
// word that differs in bytes beyond ASCII goes character by character. Not
// inlined: the comparisons of ASCII texts stay small.
__attribute__((noinline)) inline std::size_t alikeFoldedWide(std::string_view a, std::string_view b, std::size_t from,
                                                             std::size_t n) {
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const bool utf8 = platform::CodePageIsUtf8();
    std::size_t i = from;
    bool differs = false;
    if (utf8 && i > 0 && i < n && !(startsCharacter(a, i) && startsCharacter(b, i))) {
        i = alikeCharacters(a, b, i, n, i, differs);
        if (differs) return i;
    }
    while (i + 8 <= n) {
        uint64_t x = bigEndian(a.data() + i), y = bigEndian(b.data() + i);
        const bool wide = utf8 && ((x | y) & kHigh);
        if (!wide) {
            if (x != y) {
                uint64_t differ = foldWord(x) ^ foldWord(y);
                // The first byte that differs is the highest one set.
                if (differ) return i + static_cast<std::size_t>(__builtin_clzll(differ)) / 8;
            }
            i += 8;
            continue;
        }
        if (x == y) {
            // No character runs across the last byte that starts one; what
            // begins there may end differently.
            std::size_t start = i + 7;
            while (start > i && (static_cast<unsigned char>(a[start]) & 0xC0) == 0x80) --start;
            if (start > i) {
                i = start;
                continue;
            }
        } else {
            // The bytes before the first that differs are the same: where two
            // ASCII bytes differ, no character before runs into them.
            const std::size_t d = i + static_cast<std::size_t>(__builtin_clzll(x ^ y)) / 8;
            const unsigned char ca = static_cast<unsigned char>(a[d]), cb = static_cast<unsigned char>(b[d]);
            if (ca < 0x80 && cb < 0x80) {
                if (fold(ca) != fold(cb)) return d;
                i = d + 1;
                continue;
            }
            // Else from the last byte up to it that starts a character in both.
            std::size_t start = d;
            while (start > i && ((static_cast<unsigned char>(a[start]) & 0xC0) == 0x80 ||
                                 (static_cast<unsigned char>(b[start]) & 0xC0) == 0x80))
                --start;
            i = alikeCharacters(a, b, start, n, d + 1, differs);
            if (differs) return i;
            continue;
        }
        i = alikeCharacters(a, b, i, n, i + 8, differs);
        if (differs) return i;
    }
    if (!utf8) {
        while (i < n && fold(a[i]) == fold(b[i])) ++i;
        return i;
    }
    // The last bytes: ASCII ones one by one, characters of several whole.
    while (i < n && static_cast<unsigned char>(a[i]) < 0x80 && static_cast<unsigned char>(b[i]) < 0x80) {
        if (fold(a[i]) != fold(b[i])) return i;
        ++i;
    }
    return i < n ? alikeCharacters(a, b, i, n, n, differs) : n;
}

// Where the folded bytes of `a` and `b` (both at least `n` long) first
// differ from `from` on, or `n`. Eight bytes at a time: equal bytes are
// equal folded, and the names of one folder share long beginnings. Under
// UTF-8 only while they are ASCII (alikeFoldedWide goes on from there).
inline std::size_t alikeFolded(std::string_view a, std::string_view b, std::size_t from, std::size_t n) {
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const bool utf8 = platform::CodePageIsUtf8();
    std::size_t i = from;
    if (utf8 && i > 0 && i < n && !(startsCharacter(a, i) && startsCharacter(b, i))) return alikeFoldedWide(a, b, i, n);
    for (; i + 8 <= n; i += 8) {
        uint64_t x = bigEndian(a.data() + i), y = bigEndian(b.data() + i);
        if (utf8 && ((x | y) & kHigh)) return alikeFoldedWide(a, b, i, n);
        if (x == y) continue;
        uint64_t differ = foldWord(x) ^ foldWord(y);
        // The first byte that differs is the highest one set.
        if (differ) return i + static_cast<std::size_t>(__builtin_clzll(differ)) / 8;
    }
    for (; i < n; ++i) {
        if (utf8 && (static_cast<unsigned char>(a[i]) >= 0x80 || static_cast<unsigned char>(b[i]) >= 0x80))
            return alikeFoldedWide(a, b, i, n);
        if (fold(a[i]) != fold(b[i])) return i;
    }
    return i;
}

// The order of `a` and `b` from `from` on, for texts alike before it, each
// byte folded as in the whole text; as if both were cut after `upTo` bytes.
inline int compareFrom(std::string_view a, std::string_view b, std::size_t from,
                       std::size_t upTo = std::string_view::npos) {
    const std::size_t la = std::min(a.size(), upTo), lb = std::min(b.size(), upTo);
    const std::size_t n = std::min(la, lb);
    const std::size_t i = from < n ? alikeFolded(a, b, from, n) : n;
    if (i < n) return foldedAt(a, i) < foldedAt(b, i) ? -1 : 1;
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

// Below, at or above zero as `a` sorts before, with or after `b`.
inline int compare(std::string_view a, std::string_view b) { return compareFrom(a, b, 0); }

// The order of the first `length` bytes of `a` and `b`, each folded as in
// the whole text.
inline int compareHeads(std::string_view a, std::string_view b, std::size_t length) {
    return compareFrom(a, b, 0, length);
}

inline bool before(std::string_view a, std::string_view b) { return compare(a, b) < 0; }

// Whether `text` begins with `prefix`, folded.
inline bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && alikeFolded(text, prefix, 0, prefix.size()) == prefix.size();
}

}  // namespace user::text_order
