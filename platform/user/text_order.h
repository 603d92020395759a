// text_order.h: the one order of the layer's sorted lists (the list box with
// LBS_SORT, the combo box with CBS_SORT, the Open dialog's lists of folders
// and files), and the fold it is built on: texts compared without regard to
// case.
//
// Texts are byte strings. Each byte is folded: the capitals A..Z become
// small letters, every other byte stays as it is. Folded bytes compare by
// their value, and a text that another one begins sorts before it. Folding
// to small letters puts '_' and the other bytes between the two runs of
// letters ([ \ ] ^ _ `) before every letter.
//
// This header is the only place where that fold is defined. The list box's
// storage scans and keys eight bytes at a time with foldWord, which folds
// each byte of a word as fold() folds it alone; a change to one is a change
// to both.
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
// How many of the first `n` bytes of `a` and `b` (both at least that long)
// are alike, folded. Eight bytes at a time: equal bytes are equal folded,
// and the names of one folder share long beginnings.
inline std::size_t alikeFolded(const char *a, const char *b, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x = bigEndian(a + i), y = bigEndian(b + i);
        if (x == y) continue;
        uint64_t differ = foldWord(x) ^ foldWord(y);
        // The first byte that differs is the highest one set.
        if (differ) return i + static_cast<std::size_t>(__builtin_clzll(differ)) / 8;
    }
    while (i < n && fold(a[i]) == fold(b[i])) ++i;
    return i;
}

// Below, at or above zero as `a` sorts before, with or after `b`.
inline int compare(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    const std::size_t i = alikeFolded(a.data(), b.data(), n);
    if (i < n) return fold(a[i]) < fold(b[i]) ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline bool before(std::string_view a, std::string_view b) { return compare(a, b) < 0; }

// Whether `text` begins with `prefix`, folded.
inline bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && alikeFolded(text.data(), prefix.data(), prefix.size()) == prefix.size();
}

}  // namespace user::text_order
