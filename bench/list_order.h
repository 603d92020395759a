// list_order.h: the list box's order, for the bench's own programs: ASCII
// letters folded to lower case, every other byte by its value, a shorter
// text before a longer one it begins. The bench sorts its "sorted" lists
// with it, and the list floors sort with it; when the list box's order
// changes, this changes with it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace bench_order {

inline unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Eight bytes as one integer, the first in the highest byte.
inline uint64_t BigEndian(const char *bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    return __builtin_bswap64(word);
}

// Every byte of the word folded, within its own byte.
inline uint64_t FoldWord(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const uint64_t low = word & ~kHigh;
    const uint64_t fromA = low + kOnes * (0x80 - 'A');
    const uint64_t pastZ = low + kOnes * (0x80 - 'Z' - 1);
    return word | (fromA & ~pastZ & ~word & kHigh) >> 2;
}

// How many leading bytes of a and b are alike, folded, eight at a time.
inline std::size_t Alike(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t x = BigEndian(a.data() + i), y = BigEndian(b.data() + i);
        if (x == y) continue;
        const uint64_t differ = FoldWord(x) ^ FoldWord(y);
        if (differ) return i + static_cast<std::size_t>(__builtin_clzll(differ)) / 8;
    }
    while (i < n && Fold(a[i]) == Fold(b[i])) ++i;
    return i;
}

// Negative, zero or positive, as a sorts before, with or after b.
inline int Compare(std::string_view a, std::string_view b) {
    const std::size_t i = Alike(a, b);
    if (i < a.size() && i < b.size()) return Fold(a[i]) < Fold(b[i]) ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline bool Before(std::string_view a, std::string_view b) { return Compare(a, b) < 0; }

// Eight folded bytes from `shared` on, the first in the highest byte, zeros
// past the end: a smaller key sorts before; equal keys tell nothing.
inline uint64_t Key(std::string_view entry, std::size_t shared) {
    if (entry.size() >= shared + 8) return FoldWord(BigEndian(entry.data() + shared));
    uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i)
        key = key << 8 | (shared + i < entry.size() ? static_cast<unsigned char>(entry[shared + i]) : 0);
    return FoldWord(key);
}

}  // namespace bench_order
