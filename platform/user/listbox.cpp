// The list box control: a single-selection list of texts, kept sorted with
// LBS_SORT, that reports the user's changes to its parent with LBS_NOTIFY.
//
// Entries are byte strings, kept whole whatever their length, in an
// EntryList (listbox.h). The comparison
// for LBS_SORT and for the searches folds ASCII letters only and compares
// every other byte by its value; an entry equal to existing ones goes after
// them. The selection changes by LB_SETCURSEL and friends silently, and by
// the user (mouse, keys, type-ahead) with LBN_SELCHANGE.
//
// Geometry: a WS_BORDER list box draws the sunken two-pixel edge a dialog
// gives its bordered fields; items are one font line high, their text two
// pixels in from the left; the scroll bar (WS_VSCROLL) appears only while
// there are more entries than whole lines fit, as the classic list box does
// without LBS_DISABLENOSCROLL.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>

#include "user/control.h"
#include "user/listbox.h"
#include "user/scrollbar.h"

namespace user {

// ---- Memory for chunks (listbox.h) ----------------------------------------------------------

namespace chunk_memory {
namespace {

// Pieces are whole multiples of kUnit bytes, one size class per multiple up
// to kPieceMax. A block hands out pieces from its end of use on, and takes
// back freed ones into a list per class, linked through the pieces; the
// blocks that have freed pieces of a class are linked per class, so that a
// block that empties can leave every list at once.
constexpr std::size_t kBlockBytes = std::size_t(2) << 20;
constexpr std::size_t kUnit = 64;
constexpr std::size_t kClasses = kPieceMax / kUnit + 1;  // class 0 unused

struct Piece {
    Piece *next;
};
struct Block {
    std::size_t used = 0;       // bytes in pieces handed out and not given back
    std::size_t end = 0;        // where pieces not yet handed out begin
    Piece *freed[kClasses] = {};  // freed pieces, per class
    Block *prev[kClasses] = {}, *next[kClasses] = {};  // among blocks with freed pieces of a class
};
// The header takes the first whole units of its block.
constexpr std::size_t kHeaderBytes = (sizeof(Block) + kUnit - 1) / kUnit * kUnit;

Block *withFreed[kClasses] = {};  // per class, the blocks with freed pieces of it
Block *current = nullptr;         // the block new pieces are cut from
std::size_t held = 0;             // blocks mapped

Block *blockOf(void *piece) {
    return reinterpret_cast<Block *>(reinterpret_cast<uintptr_t>(piece) & ~(kBlockBytes - 1));
}

void unlinkFrom(std::size_t c, Block *block) {
    if (block->prev[c]) block->prev[c]->next[c] = block->next[c];
    else withFreed[c] = block->next[c];
    if (block->next[c]) block->next[c]->prev[c] = block->prev[c];
    block->prev[c] = block->next[c] = nullptr;
}

// A block aligned to its size, so that a piece finds its block by masking:
// twice the size is mapped and the rest given back.
Block *newBlock() {
    void *area = mmap(nullptr, 2 * kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) throw std::bad_alloc();
    uintptr_t start = reinterpret_cast<uintptr_t>(area);
    uintptr_t aligned = (start + kBlockBytes - 1) & ~(kBlockBytes - 1);
    if (aligned > start) munmap(area, aligned - start);
    std::size_t after = start + 2 * kBlockBytes - (aligned + kBlockBytes);
    if (after) munmap(reinterpret_cast<void *>(aligned + kBlockBytes), after);
    void *block = reinterpret_cast<void *>(aligned);
    // Advice only: a kernel without huge pages leaves it in small ones.
    if (held > 0) madvise(block, kBlockBytes, MADV_HUGEPAGE);
    ++held;
    Block *b = new (block) Block;
    b->end = kHeaderBytes;
    return b;
}

}  // namespace

void *take(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes > kPieceMax) return ::operator new(bytes);
    const std::size_t c = (bytes + kUnit - 1) / kUnit, size = c * kUnit;
    if (Block *block = withFreed[c]) {
        Piece *piece = block->freed[c];
        block->freed[c] = piece->next;
        if (!block->freed[c]) unlinkFrom(c, block);
        block->used += size;
        return piece;
    }
    if (!current || current->end + size > kBlockBytes) current = newBlock();
    void *piece = reinterpret_cast<char *>(current) + current->end;
    current->end += size;
    current->used += size;
    return piece;
}

void give(void *piece, std::size_t bytes) {
    if (!piece) return;
    if (bytes == 0) bytes = 1;
    if (bytes > kPieceMax) {
        ::operator delete(piece);
        return;
    }
    const std::size_t c = (bytes + kUnit - 1) / kUnit, size = c * kUnit;
    Block *block = blockOf(piece);
    block->used -= size;
    if (block->used == 0) {
        // Nothing in it is used: out of every list, and back to the system.
        for (std::size_t k = 1; k < kClasses; ++k)
            if (block->freed[k]) unlinkFrom(k, block);
        if (block == current) current = nullptr;
        munmap(block, kBlockBytes);
        --held;
        return;
    }
    Piece *p = static_cast<Piece *>(piece);
    p->next = block->freed[c];
    if (!block->freed[c]) {
        block->next[c] = withFreed[c];
        if (withFreed[c]) withFreed[c]->prev[c] = block;
        withFreed[c] = block;
    }
    block->freed[c] = p;
}

std::size_t blocks() {
    return held;
}

}  // namespace chunk_memory

// ---- The entries' storage (listbox.h) ------------------------------------------------------

namespace {

unsigned char foldByte(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Eight bytes as one integer, the first in the highest byte, so that
// comparing two such integers compares the bytes in order.
uint64_t bigEndian(const char *bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    return __builtin_bswap64(word);
}

// Every byte of `word` folded: a byte below 0x80 whose low seven bits lie in
// 'A'..'Z' gains 0x20. The additions stay within each byte.
uint64_t foldWord(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const uint64_t low = word & ~kHigh;
    const uint64_t fromA = low + kOnes * (0x80 - 'A');
    const uint64_t pastZ = low + kOnes * (0x80 - 'Z' - 1);
    return word | (fromA & ~pastZ & ~word & kHigh) >> 2;
}

// Whether a character starts at `at`.
bool startsCharacter(std::string_view text, std::size_t at) {
    return at >= text.size() || static_cast<unsigned char>(text[at]) < 0x80 || platform::BoundaryAtOrBefore(text, at) == at;
}

// Under UTF-8, from `p` on: a character of several bytes folds as a whole,
// and a byte inside one (where a comparison starts, or where the two texts
// split into characters differently, as bytes that are no UTF-8 do) is
// folded with the rest of its own character.
std::size_t alikeCharacters(std::string_view a, std::string_view b, std::size_t p, std::size_t n) {
    bool aligned = startsCharacter(a, p) && startsCharacter(b, p);
    while (p < n) {
        const bool ascii = static_cast<unsigned char>(a[p]) < 0x80 && static_cast<unsigned char>(b[p]) < 0x80;
        if (ascii && aligned) {
            if (foldByte(a[p]) != foldByte(b[p])) return p;
            ++p;
            continue;
        }
        if (aligned) {
            // The same bytes are the same character, folded or not.
            const std::size_t length = platform::CharacterLength(a, p);
            if (p + length <= n && a.compare(p, length, b, p, length) == 0 && platform::CharacterLength(b, p) == length) {
                p += length;
                continue;
            }
            char fa[4], fb[4];
            const std::size_t la = platform::FoldCharacter(a, p, fa), lb = platform::FoldCharacter(b, p, fb);
            if (la == lb) {
                for (std::size_t j = 0; j < la; ++j)
                    if (p + j >= n || fa[j] != fb[j]) return std::min(p + j, n);
                p += la;
                continue;
            }
        }
        if (platform::FoldedByteAt(a, p) != platform::FoldedByteAt(b, p)) return p;
        ++p;
        aligned = startsCharacter(a, p) && startsCharacter(b, p);
    }
    return n;
}

// Where the folded bytes of `a` and `b` (both at least `n` long) first differ
// from `from` on, or `n`: each byte folded as it folds in the whole text.
// Eight bytes at a time: equal bytes are equal folded, and entries of one
// folder share long beginnings. Under UTF-8 only while they are ASCII: a
// byte of a character of several folds with the rest of it.
std::size_t alikeFolded(std::string_view a, std::string_view b, std::size_t from, std::size_t n) {
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    const bool utf8 = platform::CodePageIsUtf8();
    std::size_t i = from;
    if (utf8 && i < n && !(startsCharacter(a, i) && startsCharacter(b, i))) return alikeCharacters(a, b, i, n);
    while (i + 8 <= n) {
        uint64_t x = bigEndian(a.data() + i), y = bigEndian(b.data() + i);
        if (utf8 && x == y && (x & kHigh)) {
            // Equal bytes are equal characters up to the last byte that
            // starts one (no character runs across it); what begins there
            // may end differently.
            std::size_t start = i + 7;
            while (start > i && (static_cast<unsigned char>(a[start]) & 0xC0) == 0x80) --start;
            if (start == i) return alikeCharacters(a, b, i, n);
            i = start;
            continue;
        }
        if (utf8 && ((x | y) & kHigh)) return alikeCharacters(a, b, i, n);
        if (x != y) {
            uint64_t differ = foldWord(x) ^ foldWord(y);
            // The first byte that differs is the highest one set.
            if (differ) return i + static_cast<std::size_t>(__builtin_clzll(differ)) / 8;
        }
        i += 8;
    }
    if (utf8) return alikeCharacters(a, b, i, n);
    while (i < n && foldByte(a[i]) == foldByte(b[i])) ++i;
    return i;
}

// How many leading bytes `a` and `b` have alike, folded, from `from` (which
// they have alike) on, counting no further than `limit`.
uint32_t sharedLength(std::string_view a, std::string_view b, uint32_t limit, std::size_t from = 0) {
    return static_cast<uint32_t>(alikeFolded(a, b, from, std::min({a.size(), b.size(), static_cast<std::size_t>(limit)})));
}

// The order of `a` and `b` from `from` on, for texts alike before it, each
// byte folded as in the whole text; cut after `upTo` bytes when given.
int compareFrom(std::string_view a, std::string_view b, std::size_t from,
                std::size_t upTo = std::string_view::npos) {
    const std::size_t la = std::min(a.size(), upTo), lb = std::min(b.size(), upTo);
    const std::size_t n = std::min(la, lb);
    const std::size_t i = from < n ? alikeFolded(a, b, from, n) : n;
    if (i < n) return platform::FoldedByteAt(a, i) < platform::FoldedByteAt(b, i) ? -1 : 1;
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

// The order of the first `length` bytes of `a` and `b`.
int compareHeads(std::string_view a, std::string_view b, std::size_t length) { return compareFrom(a, b, 0, length); }

}  // namespace

int EntryList::compare(std::string_view a, std::string_view b) { return compareFrom(a, b, 0); }

// Eight folded bytes from `shared` on, the first in the highest byte, and
// zeros past the entry's end: a key below another's belongs to an entry
// that sorts before, whatever bytes follow; equal keys tell nothing.
uint64_t EntryList::keyOf(std::string_view entry, uint32_t shared) {
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    if (entry.size() >= static_cast<std::size_t>(shared) + 8) {
        const uint64_t word = bigEndian(entry.data() + shared);
        if (!(word & kHigh) || !platform::CodePageIsUtf8()) return foldWord(word);
    }
    // Bytes of characters of several are folded with their whole character.
    std::size_t n = entry.size() > shared ? entry.size() - shared : 0;
    uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) key = key << 8 | (i < n ? platform::FoldedByteAt(entry, shared + i) : 0);
    return key;
}

uint64_t EntryList::lastKey(const Group &group, std::size_t chunk) const {
    return keyOf(group.chunks[chunk].last(), group.shared);
}

// As a new entry goes into the group: what every entry shares can only
// shrink, to what the new one has alike with them (`common`, as for
// Chunk::insert); the keys are read afresh when it does.
void EntryList::takeInto(Group &group, uint32_t common) {
    if (group.count == 0) {
        group.shared = common;
        return;
    }
    uint32_t shared = std::min(common, group.shared);
    if (shared == group.shared) return;
    group.shared = shared;
    for (std::size_t c = 0; c < group.chunks.size(); ++c) group.keys[c] = lastKey(group, c);
}

// After a group split: each half may share more than the whole did. Each
// chunk's entries share its `shared` bytes with its first, so comparing the
// chunks' first entries covers them all, in whatever order they are.
void EntryList::rekey(Group &group) {
    std::string_view first = group.chunks.front().at(0);
    uint32_t shared = static_cast<uint32_t>(std::min<std::size_t>(first.size(), UINT32_MAX));
    for (const Chunk &chunk : group.chunks)
        shared = std::min(sharedLength(first, chunk.at(0), shared), chunk.shared);
    group.shared = shared;
    for (std::size_t c = 0; c < group.chunks.size(); ++c) group.keys[c] = lastKey(group, c);
}

int EntryList::upperBound(std::string_view text) const {
    if (empty() || compare(text, groups_.back().last) >= 0) return size_;
    // The first group whose last entry sorts after the text, by keys as
    // across a group's chunks below.
    std::string_view end(groups_.back().last);
    int start = compareHeads(text, end, shared_);
    if (start != 0) return start < 0 ? 0 : size_;
    const uint64_t groupKey = keyOf(text, shared_);
    std::size_t lo = static_cast<std::size_t>(std::lower_bound(groupKeys_.begin(), groupKeys_.end(), groupKey) -
                                              groupKeys_.begin());
    while (lo + 1 < groups_.size() && groupKeys_[lo] == groupKey && compare(text, groups_[lo].last) >= 0) ++lo;
    lo = std::min(lo, groups_.size() - 1);
    const Group &group = groups_[lo];
    int index = firstIndexOf(lo);
    // A text that differs from the beginning every entry of the group has
    // goes before them all (it sorts before the group's last entry).
    std::string_view last(group.last);
    int head = compareHeads(text, last, group.shared);
    if (head != 0) return head < 0 ? index : index + group.count;

    // Then the first chunk whose last entry sorts after it: keys below the
    // text's are chunks before it, keys above are after it, and only chunks
    // whose key ties need their last entry read.
    const uint64_t key = keyOf(text, group.shared);
    const std::size_t chunks = group.chunks.size();
    std::size_t c = static_cast<std::size_t>(std::lower_bound(group.keys.begin(), group.keys.end(), key) -
                                             group.keys.begin());
    while (c + 1 < chunks && group.keys[c] == key && compare(text, group.chunks[c].last()) >= 0) ++c;
    c = std::min(c, chunks - 1);
    for (std::size_t before = 0; before < c; ++before) index += static_cast<int>(group.sizes[before]);

    int entry = group.chunks[c].upperBound(text);
    // The insert that follows finds its place here, not down the tree
    // again: the place is kept as an entry's, the first of the next chunk
    // when the text goes after this chunk's last.
    Place place{lo, c, entry};
    if (entry == group.chunks[c].count()) {
        place.entry = 0;
        if (++place.chunk == group.chunks.size()) {
            place.chunk = 0;
            ++place.group;
        }
    }
    if (place.group < groups_.size()) {
        lastIndex_ = index + entry;
        lastPlace_ = place;
    }
    return index + entry;
}

std::string_view EntryList::Chunk::at(int i) const {
    uint32_t start = i ? slots[i - 1].end : 0;
    return std::string_view(bytes).substr(start, slots[i].end - start);
}

void EntryList::Chunk::insert(int i, std::string_view text, uint32_t common) {
    if (bytes.size() + text.size() > UINT32_MAX) throw std::bad_alloc();
    uint32_t start = i ? slots[i - 1].end : 0;
    // Room first, so that nothing below fails after the bytes went in; it
    // grows by halves, not by one entry per insert.
    if (slots.size() == slots.capacity())
        slots.reserve(std::min(slots.size() + slots.size() / 2 + 8, kChunkEntries + 1));
    slots.reserve(slots.size() + 1);
    // The bytes grow by a quarter, not twice over: a chunk filled in random
    // order keeps less room it never uses.
    // (A string's own reserve would double it, so the new room is a new string.)
    if (bytes.size() + text.size() > bytes.capacity()) {
        Bytes grown;
        grown.reserve(bytes.size() + text.size() + std::min(bytes.size() / 4 + 64, kChunkBytes));
        grown.assign(bytes);
        bytes.swap(grown);
    }
    // What the entries share can only shrink, to what the new one shares
    // with any of them; the keys are read afresh when it does. A smaller
    // `shared` is never wrong, so a failed insert below may leave it so.
    // Entries coming in order narrow it often and are not searched for
    // meanwhile: their keys wait, stale, for the first insert before the
    // end, and searches until then compare bytes.
    const bool append = i == count();
    uint32_t now = slots.empty() ? static_cast<uint32_t>(text.size()) : std::min(common, shared);
    if (now < shared) {
        shared = now;
        if (append) keysStale = true;
        else rekeyAll();
    } else if (keysStale && !append) {
        rekeyAll();
    }
    if (slots.empty()) shared = now;
    bytes.insert(start, text.data(), text.size());
    const uint32_t length = static_cast<uint32_t>(text.size());
    slots.insert(slots.begin() + i, Slot{start + length, slotKey(text)});
    for (std::size_t j = static_cast<std::size_t>(i) + 1; j < slots.size(); ++j) slots[j].end += length;
    noteLast();
}

void EntryList::Chunk::erase(int i) {
    uint32_t start = i ? slots[i - 1].end : 0;
    uint32_t length = slots[i].end - start;
    bytes.erase(start, length);
    slots.erase(slots.begin() + i);
    for (std::size_t j = static_cast<std::size_t>(i); j < slots.size(); ++j) slots[j].end -= length;
    noteLast();
}

bool EntryList::Chunk::full() const {
    return slots.size() > kChunkEntries || (slots.size() > 1 && bytes.size() > kChunkBytes);
}

uint32_t EntryList::Chunk::slotKey(std::string_view entry) const {
    return static_cast<uint32_t>(keyOf(entry, shared) >> 32);
}

void EntryList::Chunk::rekeyAll() {
    for (int i = 0; i < count(); ++i) slots[i].key = slotKey(at(i));
    keysStale = false;
}

// Every entry is compared with the first, so that this holds whatever
// order LB_INSERTSTRING left them in; only past the `shared` bytes that all
// of them are known to have alike (every entry is at least that long).
// Keys read for the same `shared` stay as they are.
void EntryList::Chunk::rekey() {
    const uint32_t known = shared;
    std::string_view first = at(0);
    uint32_t now = static_cast<uint32_t>(std::min<std::size_t>(first.size(), UINT32_MAX));
    for (int i = 1; i < count() && now > known; ++i)
        now = sharedLength(first, at(i), now, known);
    if (now == known && !keysStale) return;
    shared = now;
    rekeyAll();
}

EntryList::Chunk EntryList::Chunk::splitAt(int i) {
    Chunk rest;
    const int before = count();
    uint32_t start = slots[i - 1].end;
    rest.bytes.assign(bytes, start, Bytes::npos);
    rest.slots.reserve(slots.size() - static_cast<std::size_t>(i));
    // Both halves keep what the whole shared, and so their keys.
    for (std::size_t j = static_cast<std::size_t>(i); j < slots.size(); ++j)
        rest.slots.push_back(Slot{slots[j].end - start, slots[j].key});
    rest.shared = shared;
    rest.keysStale = keysStale;
    rest.noteLast();
    bytes.resize(start);
    slots.resize(static_cast<std::size_t>(i));
    noteLast();
    // A half may share more than the whole did, and is worked out afresh;
    // not the big half of a split at an end (entries coming in order), as
    // those inserts narrowed the whole to what its entries share.
    const bool atEnd = i == 1 || i == before - 1;
    if (!atEnd || rest.count() == 1) rest.rekey();
    if (!atEnd || count() == 1) rekey();
    // The half that stays gives back what it no longer needs.
    bytes.shrink_to_fit();
    slots.shrink_to_fit();
    return rest;
}

// The first entry that sorts after `text`, for a text that does not sort
// after the chunk's last entry.
int EntryList::Chunk::upperBound(std::string_view text) const {
    // Bring in every key at once: the search below would otherwise wait on
    // one cache line after another.
    const char *keys = reinterpret_cast<const char *>(slots.data());
    if (!keysStale)
        for (std::size_t b = 0; b < slots.size() * sizeof(Slot); b += 64) __builtin_prefetch(keys + b);
    // A text that differs from the beginning every entry shares goes before them all.
    int head = compareHeads(text, last(), shared);
    if (head != 0) return head < 0 ? 0 : count();
    if (keysStale) {
        int lo = 0, hi = count();
        while (lo < hi) {
            int mid = lo + (hi - lo) / 2;
            if (compare(text, at(mid)) >= 0) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    }
    const uint32_t key = slotKey(text);
    auto first = std::lower_bound(slots.begin(), slots.end(), key,
                                  [](const Slot &slot, uint32_t k) { return slot.key < k; });
    int e = static_cast<int>(first - slots.begin());
    while (e < count() && slots[e].key == key && compareFrom(text, at(e), shared) >= 0) ++e;
    return e;
}

std::string_view EntryList::at(int index) const {
    Place p = locate(index);
    return groups_[p.group].chunks[p.chunk].at(p.entry);
}

// The chunk and the entry in it for 0 <= index < size(): down the count
// tree to the group, then across its chunks.
EntryList::Place EntryList::locate(int index) const {
    if (lastIndex_ >= 0 && (index == lastIndex_ || index == lastIndex_ + 1)) {
        Place p = lastPlace_;
        if (index == lastIndex_ + 1 && ++p.entry == groups_[p.group].chunks[p.chunk].count()) {
            p.entry = 0;
            if (++p.chunk == groups_[p.group].chunks.size()) {
                p.chunk = 0;
                ++p.group;
            }
        }
        lastIndex_ = index;
        lastPlace_ = p;
        return p;
    }
    std::size_t n = groups_.size(), pos = 0, step = 1;
    while (step * 2 <= n) step *= 2;
    int rest = index;
    for (; step > 0; step /= 2) {
        if (pos + step <= n && counts_[pos + step] <= rest) {
            pos += step;
            rest -= counts_[pos];
        }
    }
    const Group &group = groups_[pos];
    std::size_t c = 0;
    while (rest >= static_cast<int>(group.sizes[c])) rest -= static_cast<int>(group.sizes[c++]);
    lastIndex_ = index;
    lastPlace_ = {pos, c, rest};
    return lastPlace_;
}

int EntryList::firstIndexOf(std::size_t group) const {
    int sum = 0;
    for (std::size_t i = group; i > 0; i -= i & (~i + 1)) sum += counts_[i];
    return sum;
}

void EntryList::addToCount(std::size_t group, int delta) {
    groups_[group].count += delta;
    for (std::size_t i = group + 1; i < counts_.size(); i += i & (~i + 1)) counts_[i] += delta;
}

// The group's copy of its last entry, after a change that may have moved it.
// It never grows past what was reserved for it before the change, so this
// takes no memory and cannot fail.
void EntryList::refreshLast(std::size_t group) {
    const Chunk &last = groups_[group].chunks.back();
    std::string_view entry = last.at(last.count() - 1);
    groups_[group].last.assign(entry.data(), entry.size());
    groupKeys_[group] = keyOf(entry, shared_);
}

void EntryList::rebuildCounts() {
    std::size_t n = groups_.size();
    counts_.assign(n + 1, 0);
    for (std::size_t i = 1; i <= n; ++i) {
        counts_[i] += groups_[i - 1].count;
        std::size_t parent = i + (i & (~i + 1));
        if (parent <= n) counts_[parent] += counts_[i];
    }
}

// After an insert at `place`: a chunk grown too big splits, and so does a
// group with too many chunks. An insert at a chunk's end (entries coming in
// order) splits off only the new entry, and one at its start only the old
// ones after it, so that a list filled in order keeps its chunks full.
void EntryList::splitIfFull(Place place) {
    if (!groups_[place.group].chunks[place.chunk].full()) return;
    try {
        // Room first: the references below must outlive any growth.
        groups_.reserve(groups_.size() + 1);
        groupKeys_.reserve(groups_.size() + 1);
        counts_.reserve(groups_.size() + 2);
        Group &group = groups_[place.group];
        group.chunks.reserve(group.chunks.size() + 1);
        group.keys.reserve(group.chunks.size() + 1);
        group.sizes.reserve(group.chunks.size() + 1);
        Chunk &chunk = group.chunks[place.chunk];
        int last = chunk.count() - 1;
        int at = place.entry == last ? last : place.entry == 0 ? 1 : chunk.count() / 2;
        Chunk rest = chunk.splitAt(at);
        group.chunks.insert(group.chunks.begin() + static_cast<std::ptrdiff_t>(place.chunk) + 1, std::move(rest));
        group.keys.insert(group.keys.begin() + static_cast<std::ptrdiff_t>(place.chunk) + 1,
                          lastKey(group, place.chunk + 1));
        group.keys[place.chunk] = lastKey(group, place.chunk);
        group.sizes.insert(group.sizes.begin() + static_cast<std::ptrdiff_t>(place.chunk) + 1,
                           static_cast<uint32_t>(group.chunks[place.chunk + 1].count()));
        group.sizes[place.chunk] = static_cast<uint32_t>(chunk.count());
        if (group.chunks.size() <= kGroupChunks) return;

        Group upper;
        std::size_t half = place.chunk + 1 == group.chunks.size() - 1 ? group.chunks.size() - 1
                                                                     : group.chunks.size() / 2;
        // Everything that takes memory comes before the first chunk moves.
        upper.chunks.reserve(group.chunks.size() - half);
        upper.keys.assign(group.keys.begin() + static_cast<std::ptrdiff_t>(half), group.keys.end());
        upper.sizes.assign(group.sizes.begin() + static_cast<std::ptrdiff_t>(half), group.sizes.end());
        upper.last = group.last;
        const Chunk &lowerLast = group.chunks[half - 1];
        std::string lowerCopy(lowerLast.at(lowerLast.count() - 1));
        for (std::size_t c = half; c < group.chunks.size(); ++c) {
            upper.count += group.chunks[c].count();
            upper.chunks.push_back(std::move(group.chunks[c]));
        }
        group.chunks.resize(half);
        group.keys.resize(half);
        group.sizes.resize(half);
        group.count -= upper.count;
        group.last.swap(lowerCopy);
        rekey(group);
        rekey(upper);
        groupKeys_.insert(groupKeys_.begin() + static_cast<std::ptrdiff_t>(place.group) + 1,
                          groupKeys_[place.group]);
        groupKeys_[place.group] = keyOf(group.last, shared_);
        groups_.insert(groups_.begin() + static_cast<std::ptrdiff_t>(place.group) + 1, std::move(upper));
        rebuildCounts();
    } catch (const std::bad_alloc &) {
        // An over-full chunk or group is slower, never wrong.
    }
}

void EntryList::insert(int index, std::string_view text) {
    if (text.size() > kEntryMax) throw std::bad_alloc();
    if (groups_.empty()) {
        groups_.emplace_back();
        try {
            groups_.back().chunks.emplace_back();
            groups_.back().keys.assign(1, 0);
            groups_.back().sizes.assign(1, 0);
            groupKeys_.assign(1, 0);
            counts_.assign(2, 0);
        } catch (...) {
            groups_.clear();
            groupKeys_.clear();
            throw;
        }
    }
    Place place;
    if (index == size_) {
        place.group = groups_.size() - 1;
        place.chunk = groups_[place.group].chunks.size() - 1;
        place.entry = groups_[place.group].chunks[place.chunk].count();
    } else {
        place = locate(index);
    }
    Group &group = groups_[place.group];
    bool chunkLast = place.entry == group.chunks[place.chunk].count();
    bool newLast = place.chunk + 1 == group.chunks.size() && chunkLast;
    if (newLast) group.last.reserve(text.size());
    lastIndex_ = -1;
    // What the text has alike with the entries of its chunk, its group and
    // the list, measured once against one entry that is in all three: each
    // of them shares its own `shared` bytes with that entry.
    Chunk &chunk = group.chunks[place.chunk];
    uint32_t common = static_cast<uint32_t>(text.size());
    if (size_ > 0)
        common = sharedLength(text, chunk.last(), std::max({chunk.shared, group.shared, shared_}));
    chunk.insert(place.entry, text, common);
    ++group.sizes[place.chunk];
    takeInto(group, common);
    // The same narrowing for the whole list, whose keys are the groups' last entries'.
    uint32_t shared = size_ == 0 ? common : std::min(common, shared_);
    if (shared != shared_) {
        shared_ = shared;
        for (std::size_t g = 0; g < groups_.size(); ++g) groupKeys_[g] = keyOf(groups_[g].last, shared_);
    }
    if (chunkLast) group.keys[place.chunk] = keyOf(text, group.shared);
    if (newLast) refreshLast(place.group);
    addToCount(place.group, 1);
    ++size_;
    splitIfFull(place);
}

void EntryList::erase(int index) {
    Place place = locate(index);
    Group &group = groups_[place.group];
    Chunk &chunk = group.chunks[place.chunk];
    // The entry before the group's last becomes its last: room for its copy first.
    bool lastGoes = place.chunk + 1 == group.chunks.size() && place.entry + 1 == chunk.count();
    if (lastGoes && group.count > 1) group.last.reserve(index > 0 ? at(index - 1).size() : 0);
    lastIndex_ = -1;
    bool chunkLastGoes = place.entry + 1 == chunk.count();
    chunk.erase(place.entry);
    --group.sizes[place.chunk];
    addToCount(place.group, -1);
    --size_;
    if (chunk.count() == 0) {
        group.chunks.erase(group.chunks.begin() + static_cast<std::ptrdiff_t>(place.chunk));
        group.keys.erase(group.keys.begin() + static_cast<std::ptrdiff_t>(place.chunk));
        group.sizes.erase(group.sizes.begin() + static_cast<std::ptrdiff_t>(place.chunk));
    } else if (chunkLastGoes) {
        group.keys[place.chunk] = lastKey(group, place.chunk);
    }
    if (!group.chunks.empty()) {
        if (lastGoes) refreshLast(place.group);
        return;
    }
    groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(place.group));
    groupKeys_.erase(groupKeys_.begin() + static_cast<std::ptrdiff_t>(place.group));
    rebuildCounts();
}

void EntryList::clear() {
    std::vector<Group>().swap(groups_);
    std::vector<uint64_t>().swap(groupKeys_);
    std::vector<int>().swap(counts_);
    size_ = 0;
    lastIndex_ = -1;
}


namespace {

using display::Rect;

constexpr int kTextIndent = 2;      // item text's distance from the item's left edge, at 96 DPI
constexpr DWORD kTypeAheadMs = 1000;  // characters closer together than this build a prefix

// ---- State --------------------------------------------------------------------------

struct ListBox {
    EntryList items;
    // Every entry sorts after the ones before it: true unless LB_INSERTSTRING
    // put one out of order. Searches of a list in order take the short way.
    bool inOrder = true;
    bool sorts = false;  // LBS_SORT, which is fixed when the list box is made
    int selected = -1;  // the selected entry, or -1
    int caret = 0;      // the entry that carries the focus rectangle
    // The caret stands on an entry the selection put it on, and moves with
    // it; until then it stays on the first entry, whatever comes in before.
    bool caretPlaced = false;
    int top = 0;        // the first visible entry
    bool focused = false;
    bool tracking = false;  // the left button went down on the items and is still held
    std::string typed;      // the type-ahead prefix so far
    std::string typing;     // the bytes so far of a character typed, as characterEndingWith keeps them
    DWORD typedAt = 0;      // message time of its last character
    int wheelRest = 0;      // wheel movement short of a whole notch
    VScrollBar bar;
};

// Where things are, worked out afresh from the window's size and style.
struct Layout {
    Rect items;          // the area the entries are drawn in
    int itemHeight = 1;  // one font line
    int page = 1;        // whole entries that fit
    bool hasBar = false;
};

ListBox &state(HWND hwnd) {
    auto *box = static_cast<ListBox *>(controlData(hwnd));
    if (!box) {
        box = new ListBox;
        setControlData(hwnd, box);
    }
    return *box;
}

int count(const ListBox &box) { return box.items.size(); }

Rect clientRect(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    return {client.left, client.top, client.right, client.bottom};
}

// The part of the window the list box shows itself in. Without
// LBS_NOINTEGRALHEIGHT it is cut to whole lines, as the classic list box cuts
// its window: the strip left below it shows the dialog's face colour and
// takes no clicks.
Rect frameRect(HWND hwnd) {
    Rect frame = clientRect(hwnd);
    DWORD style = styleOf(hwnd);
    if (style & LBS_NOINTEGRALHEIGHT) return frame;
    int edges = (style & WS_BORDER) ? 2 * GetSystemMetrics(SM_CXEDGE) : 0;
    int lineHeight = std::max(fontMetrics().height, 1);
    int lines = std::max((frame.height() - edges) / lineHeight, 1);
    frame.bottom = std::min(frame.bottom, frame.top + lines * lineHeight + edges);
    return frame;
}

Rect innerRect(HWND hwnd) {
    Rect inner = frameRect(hwnd);
    // The sunken edge of a bordered field, two rings wide at any DPI.
    const int edge = GetSystemMetrics(SM_CXEDGE);
    if (styleOf(hwnd) & WS_BORDER)
        inner = {inner.left + edge, inner.top + edge, inner.right - edge, inner.bottom - edge};
    return inner;
}

Layout layout(HWND hwnd, ListBox &box) {
    Layout l;
    l.itemHeight = std::max(fontMetrics().height, 1);
    Rect inner = innerRect(hwnd);
    l.page = std::max(inner.height() / l.itemHeight, 1);
    l.hasBar = (styleOf(hwnd) & WS_VSCROLL) && count(box) > l.page;
    l.items = inner;
    if (l.hasBar)
        box.bar.dockRight(l.items);
    else
        box.bar.setArea({});
    box.top = std::clamp(box.top, 0, std::max(count(box) - l.page, 0));
    box.bar.setRange(count(box), l.page, box.top);
    return l;
}

void repaint(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// ---- Comparing texts --------------------------------------------------------------------

int compareFolded(std::string_view a, std::string_view b) { return EntryList::compare(a, b); }

bool matches(std::string_view entry, std::string_view text, bool exact) {
    if (exact) return compareFolded(entry, text) == 0;
    return entry.size() >= text.size() && compareFolded(entry.substr(0, text.size()), text) == 0;
}

// ---- The entries ------------------------------------------------------------------------

// Keeps the selection and the caret on their entries past one inserted at `index`.
void shiftForInsert(ListBox &box, int index) {
    if (box.selected >= index) ++box.selected;
    if (box.caretPlaced && box.caret >= index) ++box.caret;
}

// Whether `text` at `index` keeps the entries around it in order.
bool fitsInOrder(const ListBox &box, int index, std::string_view text) {
    if (index > 0 && compareFolded(box.items.at(index - 1), text) > 0) return false;
    return index >= count(box) || compareFolded(text, box.items.at(index)) <= 0;
}

// Puts `text` at `index` (-1: at the end) and answers its index, or an
// error. `sortedPlace` says that the index is the text's place in the order.
LRESULT insertAt(HWND hwnd, ListBox &box, int index, const char *text, bool sortedPlace = false) {
    if (!text) return LB_ERR;
    if (index < 0) index = count(box);
    if (index > count(box)) return LB_ERR;
    std::string_view entry(text);
    bool stillInOrder = box.inOrder && (sortedPlace || fitsInOrder(box, index, entry));
    try {
        if (count(box) >= INT_MAX) throw std::bad_alloc();
        box.items.insert(index, entry);
    } catch (const std::bad_alloc &) {
        notifyParent(hwnd, LBN_ERRSPACE);
        return LB_ERRSPACE;
    }
    box.inOrder = stillInOrder;
    shiftForInsert(box, index);
    repaint(hwnd);
    return index;
}

// The index after every entry that `text` does not sort before: the place
// of a new entry that goes after its equals. A list out of order is probed
// as a binary search over a sorted one would probe it.
int sortedPlace(const ListBox &box, std::string_view text) {
    if (box.inOrder) return box.items.upperBound(text);
    int first = 0, length = count(box);
    while (length > 0) {
        int half = length / 2;
        if (compareFolded(text, box.items.at(first + half)) < 0) {
            length = half;
        } else {
            first += half + 1;
            length -= half + 1;
        }
    }
    return first;
}

// LB_ADDSTRING: at the sorted place with LBS_SORT (after equal entries), else at the end.
LRESULT addString(HWND hwnd, ListBox &box, const char *text) {
    if (!text) return LB_ERR;
    if (!box.sorts) return insertAt(hwnd, box, count(box), text);
    return insertAt(hwnd, box, sortedPlace(box, text), text, true);
}

// LB_DELETESTRING: the count left; the selection goes if it was this entry.
LRESULT deleteString(HWND hwnd, ListBox &box, int index) {
    if (index < 0 || index >= count(box)) return LB_ERR;
    try {
        box.items.erase(index);
    } catch (const std::bad_alloc &) {
        return LB_ERRSPACE;
    }
    if (box.selected == index)
        box.selected = -1;
    else if (box.selected > index)
        --box.selected;
    if (box.caret > index) --box.caret;
    box.caret = std::clamp(box.caret, 0, std::max(count(box) - 1, 0));
    if (box.items.empty()) box.caretPlaced = false;
    repaint(hwnd);
    return count(box);
}

LRESULT resetContent(HWND hwnd, ListBox &box) {
    box.items.clear();
    box.inOrder = true;
    box.selected = -1;
    box.caret = 0;
    box.caretPlaced = false;
    box.top = 0;
    repaint(hwnd);
    return LB_OKAY;
}

// LB_GETTEXT: the entry with its NUL into the caller's buffer, which must be
// large enough (LB_GETTEXTLEN tells how large), as with Windows.
LRESULT getText(const ListBox &box, int index, char *buffer) {
    if (index < 0 || index >= count(box) || !buffer) return LB_ERR;
    std::string_view entry = box.items.at(index);
    std::copy(entry.begin(), entry.end(), buffer);
    buffer[entry.size()] = '\0';
    return static_cast<LRESULT>(entry.size());
}

LRESULT getTextLength(const ListBox &box, int index) {
    if (index < 0 || index >= count(box)) return LB_ERR;
    return static_cast<LRESULT>(box.items.at(index).size());
}

// LB_FINDSTRING / LB_FINDSTRINGEXACT: from the entry after `start` round to
// `start` itself; -1 (or any index naming no entry) searches from the top.
int findString(const ListBox &box, int start, const char *text, bool exact) {
    if (!text || box.items.empty()) return LB_ERR;
    int n = count(box);
    int first = (start >= 0 && start < n) ? start + 1 : 0;
    if (box.inOrder) {
        // In order, the matches are one run of neighbours: the first one from
        // `first` on, else (round past the end) the run's first.
        std::string_view t(text);
        int lo = box.items.partitionPoint([&](std::string_view e) { return compareFolded(e, t) < 0; });
        int hi = box.items.partitionPoint([&](std::string_view e) {
            return exact ? compareFolded(e, t) <= 0 : compareFolded(e.substr(0, t.size()), t) <= 0;
        });
        if (lo >= hi) return LB_ERR;
        return (first > lo && first < hi) ? first : lo;
    }
    for (int step = 0; step < n; ++step) {
        int i = (first + step) % n;
        if (matches(box.items.at(i), text, exact)) return i;
    }
    return LB_ERR;
}

// ---- Selection and scrolling ------------------------------------------------------------

void scrollIntoView(HWND hwnd, ListBox &box, int index) {
    Layout l = layout(hwnd, box);
    if (index < box.top)
        box.top = index;
    else if (index >= box.top + l.page)
        box.top = index - l.page + 1;
    layout(hwnd, box);
}

void select(HWND hwnd, ListBox &box, int index) {
    box.selected = index;
    if (index >= 0) {
        box.caret = index;
        box.caretPlaced = true;
        scrollIntoView(hwnd, box, index);
    }
    repaint(hwnd);
}

// LB_SETCURSEL: an index that names no entry, -1 included, clears the selection.
LRESULT setCurSel(HWND hwnd, ListBox &box, int index) {
    if (index < 0 || index >= count(box)) {
        select(hwnd, box, -1);
        return LB_ERR;
    }
    select(hwnd, box, index);
    return index;
}

LRESULT selectString(HWND hwnd, ListBox &box, int start, const char *text) {
    int found = findString(box, start, text, false);
    if (found >= 0) select(hwnd, box, found);
    return found;
}

LRESULT setTopIndex(HWND hwnd, ListBox &box, int index) {
    if (index < 0 || index >= std::max(count(box), 1)) return LB_ERR;
    box.top = index;
    layout(hwnd, box);
    repaint(hwnd);
    return LB_OKAY;
}

void scrollTo(HWND hwnd, ListBox &box, int top) {
    box.top = top;
    layout(hwnd, box);
    repaint(hwnd);
}

// The user chose `index`: select it, show it, and tell the parent if it changed.
// The notice goes last: the parent may do anything, even destroy us.
void userSelect(HWND hwnd, ListBox &box, int index) {
    if (box.items.empty()) return;
    index = std::clamp(index, 0, count(box) - 1);
    bool changed = index != box.selected;
    select(hwnd, box, index);
    if (changed && (styleOf(hwnd) & LBS_NOTIFY)) notifyParent(hwnd, LBN_SELCHANGE);
}

// ---- Keyboard ------------------------------------------------------------------------

bool isNavigationKey(int vk) {
    return vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END || vk == VK_PRIOR ||
           vk == VK_NEXT;
}

// Where a navigation key takes the selection; with none, the arrows take the
// caret entry itself.
int keyTarget(HWND hwnd, ListBox &box, int vk) {
    Layout l = layout(hwnd, box);
    int current = box.caret;
    bool none = box.selected < 0;
    int bottom = box.top + l.page - 1;
    switch (vk) {
    case VK_UP: return none ? current : current - 1;
    case VK_DOWN: return none ? current : current + 1;
    case VK_HOME: return 0;
    case VK_END: return count(box) - 1;
    // A page key goes to the edge of the view first, then a page beyond it.
    case VK_PRIOR: return (current > box.top) ? box.top : current - (l.page - 1);
    case VK_NEXT: return (current < bottom) ? bottom : current + (l.page - 1);
    default: return current;
    }
}

void onKeyDown(HWND hwnd, ListBox &box, int vk) {
    if (box.items.empty() || !isNavigationKey(vk)) return;
    userSelect(hwnd, box, keyTarget(hwnd, box, vk));
}

// Type-ahead: characters typed in quick succession match a prefix from the
// current entry on; a lone character (or the same one repeated) steps to the
// next entry that starts with it, wrapping.
// Under UTF-8 a plain letter typed alone steps to the next entry whose
// initial is that letter with or without accents (u reaches Übersicht),
// letter case aside: the next of the first matches of each form.
int nextWithInitial(const ListBox &box, int start, const std::string &character) {
    const unsigned char letter = static_cast<unsigned char>(platform::PlainLetter(static_cast<unsigned char>(character[0])));
    if (!platform::CodePageIsUtf8() || character.size() != 1 || letter < 'a' || letter > 'z')
        return findString(box, start, character.c_str(), false);
    std::vector<std::string> initials{character};
    for (char32_t form = 0xE0; form <= 0x17F; ++form) {
        if (platform::SmallLetter(form) != form || platform::PlainLetter(form) != letter) continue;
        initials.emplace_back();
        platform::AppendUtf8(initials.back(), form);
    }
    int after = LB_ERR, wrapped = LB_ERR;
    for (const std::string &initial : initials) {
        const int found = findString(box, start, initial.c_str(), false);
        int &best = found > start ? after : wrapped;
        if (found != LB_ERR && (best == LB_ERR || found < best)) best = found;
    }
    return after != LB_ERR ? after : wrapped;
}

// A character of several bytes is looked for once it is whole.
void onChar(HWND hwnd, ListBox &box, unsigned char ch) {
    if (ch < 0x20 || box.items.empty()) return;
    const std::string character(characterEndingWith(box.typing, ch));
    if (character.empty()) return;
    DWORD now = GetMessageTime();
    bool quick = !box.typed.empty() && now - box.typedAt < kTypeAheadMs;
    box.typed = quick ? box.typed + character : character;
    box.typedAt = now;

    int found = LB_ERR;
    if (box.typed.size() > character.size())
        found = findString(box, box.selected >= 0 ? box.selected - 1 : -1, box.typed.c_str(), false);
    bool repeated = true;
    for (std::size_t at = 0; at < box.typed.size() && repeated; at += character.size())
        repeated = compareFolded(std::string_view(box.typed).substr(at, character.size()), character) == 0;
    if (found == LB_ERR && (box.typed.size() == character.size() || repeated))
        found = nextWithInitial(box, box.selected, character);
    if (found != LB_ERR) userSelect(hwnd, box, found);
}

// ---- Mouse ------------------------------------------------------------------------------

// The entry under a point of the items area, or -1.
int itemAt(const ListBox &box, const Layout &l, int y) {
    if (y < l.items.top || y >= l.items.bottom) return -1;
    int index = box.top + (y - l.items.top) / l.itemHeight;
    return index < count(box) ? index : -1;
}

void onLButtonDown(HWND hwnd, ListBox &box, int x, int y, bool dblclk) {
    Layout l = layout(hwnd, box);
    if (box.bar.mouseDown(hwnd, x, y)) return;
    if (!frameRect(hwnd).contains(x, y)) return;  // the strip below whole lines
    if (GetFocus() != hwnd) SetFocus(hwnd);
    if (!IsWindow(hwnd)) return;  // the focus change may have ended us
    box.tracking = true;
    int index = itemAt(box, l, y);
    if (index < 0) return;
    userSelect(hwnd, box, index);
    if (dblclk && IsWindow(hwnd) && (styleOf(hwnd) & LBS_NOTIFY)) notifyParent(hwnd, LBN_DBLCLK);
}

// Dragging with the button held moves the selection; beyond the top or the
// bottom edge the list scrolls a line at a time.
void onMouseMove(HWND hwnd, ListBox &box, int x, int y) {
    if (box.bar.mouseMove(hwnd, x, y) || !box.tracking || box.items.empty()) return;
    Layout l = layout(hwnd, box);
    int index;
    if (y < l.items.top)
        index = box.top - 1;
    else if (y >= l.items.bottom)
        index = box.top + l.page;
    else
        index = itemAt(box, l, y);
    if (index < 0 && y >= l.items.top) index = count(box) - 1;  // below the last entry
    userSelect(hwnd, box, index);
}

void onLButtonUp(HWND hwnd, ListBox &box) {
    box.tracking = false;
    if (box.bar.mouseUp(hwnd)) repaint(hwnd);
}

void onWheel(HWND hwnd, ListBox &box, int delta) {
    if (int lines = wheelLines(box.wheelRest, delta)) scrollTo(hwnd, box, box.top - lines);
}

void onVScroll(HWND hwnd, ListBox &box, WPARAM request) {
    Layout l = layout(hwnd, box);
    scrollTo(hwnd, box, scrollTarget(request, box.top, l.page, std::max(count(box) - l.page, 0)));
}

// ---- Focus, creation, painting ------------------------------------------------------------

void onFocus(HWND hwnd, ListBox &box, bool gained) {
    box.focused = gained;
    if (!gained) {
        box.tracking = false;
        box.bar.cancel();
    }
    repaint(hwnd);
    notifyParent(hwnd, gained ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

void paintItem(display::Canvas &canvas, const ListBox &box, const Rect &area, int index,
               bool enabled) {
    bool chosen = index == box.selected;
    display::Color ink = display::kWindowText;
    if (!enabled)
        ink = display::kGrayText;
    else if (chosen) {
        canvas.fill(area, display::kHighlight);
        ink = display::kHighlightText;
    }
    canvas.text(area.left + scaledPixels(kTextIndent), area.top, box.items.at(index), ink);
}

// The focus rectangle. On a selected entry it is dotted in the highlight's
// text colour: the classic rectangle inverts what it covers, so it shows
// light on the dark highlight.
void paintFocus(display::Canvas &canvas, const Rect &area, bool onHighlight) {
    display::drawFocusRect(canvas, area, onHighlight ? display::kHighlightText : display::kWindowText,
                           GetSystemMetrics(SM_CXFOCUSBORDER));
}

void onPaint(HWND hwnd, ListBox &box) {
    Layout l = layout(hwnd, box);
    bool enabled = IsWindowEnabled(hwnd);
    display::Canvas &canvas = beginPaint(hwnd);
    Rect client = clientRect(hwnd);
    Rect frame = frameRect(hwnd);
    if (frame.bottom < client.bottom)
        canvas.fill({client.left, frame.bottom, client.right, client.bottom}, display::kButtonFace);
    if (styleOf(hwnd) & WS_BORDER) display::drawEdge(canvas, frame, display::Edge::Sunken, edgeRing());
    canvas.fill(l.items, display::kWindow);

    canvas.clip(l.items);
    for (int i = box.top; i < count(box); ++i) {
        int y = l.items.top + (i - box.top) * l.itemHeight;
        if (y >= l.items.bottom) break;
        paintItem(canvas, box, {l.items.left, y, l.items.right, y + l.itemHeight}, i, enabled);
    }
    int caretY = l.items.top + (box.caret - box.top) * l.itemHeight;
    if (box.focused && caretY >= l.items.top && caretY < l.items.bottom)
        paintFocus(canvas, {l.items.left, caretY, l.items.right, caretY + l.itemHeight},
                   enabled && box.caret == box.selected);
    canvas.unclip();

    if (l.hasBar) box.bar.paint(canvas, enabled);
    endPaint(hwnd);
}

void destroy(HWND hwnd) {
    delete static_cast<ListBox *>(controlData(hwnd));
    setControlData(hwnd, nullptr);
}

const char *textArg(LPARAM lParam) { return reinterpret_cast<const char *>(lParam); }

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) {
        destroy(hwnd);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    ListBox &box = state(hwnd);
    int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (message) {
    case WM_CREATE: box.sorts = (styleOf(hwnd) & LBS_SORT) != 0; return 0;
    case LB_ADDSTRING: return addString(hwnd, box, textArg(lParam));
    case LB_INSERTSTRING: return insertAt(hwnd, box, index, textArg(lParam));
    case LB_DELETESTRING: return deleteString(hwnd, box, index);
    case LB_RESETCONTENT: return resetContent(hwnd, box);
    case LB_GETCOUNT: return count(box);
    case LB_GETTEXT: return getText(box, index, reinterpret_cast<char *>(lParam));
    case LB_GETTEXTLEN: return getTextLength(box, index);
    case LB_GETCURSEL: return box.selected;
    case LB_SETCURSEL: return setCurSel(hwnd, box, index);
    case LB_FINDSTRING: return findString(box, index, textArg(lParam), false);
    case LB_FINDSTRINGEXACT: return findString(box, index, textArg(lParam), true);
    case LB_SELECTSTRING: return selectString(hwnd, box, index, textArg(lParam));
    case LB_GETTOPINDEX: layout(hwnd, box); return box.top;
    case LB_SETTOPINDEX: return setTopIndex(hwnd, box, index);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN: onKeyDown(hwnd, box, static_cast<int>(wParam)); return 0;
    case WM_CHAR: onChar(hwnd, box, static_cast<unsigned char>(wParam)); return 0;
    case WM_LBUTTONDOWN:
        onLButtonDown(hwnd, box, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), false);
        return 0;
    case WM_LBUTTONDBLCLK:
        onLButtonDown(hwnd, box, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), true);
        return 0;
    case WM_MOUSEMOVE: onMouseMove(hwnd, box, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONUP: onLButtonUp(hwnd, box); return 0;
    case WM_MOUSEWHEEL: onWheel(hwnd, box, GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    case WM_VSCROLL: onVScroll(hwnd, box, wParam); return 0;
    case WM_SETFOCUS: onFocus(hwnd, box, true); return 0;
    case WM_KILLFOCUS: onFocus(hwnd, box, false); return 0;
    case WM_ENABLE:
    case WM_SIZE: repaint(hwnd); return 0;
    case WM_PAINT: onPaint(hwnd, box); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace user
