// entry_list.h: the list box's entries: byte strings in the list's order,
// stored compactly and found by index or by order in logarithmic time.
//
// Neighbouring entries share one chunk: their bytes one after another and,
// per entry, the offset where it ends and a short key, so an entry costs
// its bytes and eight more.
// Chunks are gathered into groups, and a count tree over the groups finds
// the group that holds an index. A search by order looks at each group's
// copy of its last entry, then at the last entries of its chunks, then
// within one chunk. An insert moves only the bytes of the one chunk it
// lands in; a full chunk or group splits in two.
//
// The order is the one of every sorted list of the layer (text_order.h):
// letters folded to small ones (under UTF-8 every letter of the code page,
// a character of several bytes as a whole), every other byte by its
// value, a shorter text before a longer one it begins.
// Searches compare keys before bytes. A key is eight folded bytes of an
// entry, taken after the beginning that all the entries around it share
// and packed so that comparing two keys as integers compares those bytes.
// The list keeps two (sixteen bytes) for each group's last entry, each
// group two for each chunk's last entry, and each chunk four such bytes of
// every entry, after what its own entries share. A search compares keys in
// a few cache lines and reads entries' bytes only where keys tie; a run of
// ties, however long, is searched by halves, so that many equal entries
// cost no more than varied ones.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "user/controls/chunk_memory.h"
#include "user/text_order.h"

namespace user {

class EntryList {
public:
    // ---- Capacities --------------------------------------------------------------------
    // A small chunk keeps an insert's move of the bytes after it short, as a
    // list loaded in random order lands each insert in a chunk not in cache.
    static constexpr std::size_t kChunkEntries = 64;   // a chunk splits beyond this many entries
    static constexpr std::size_t kChunkBytes = 2048;   // or beyond this many bytes (but one entry)
    static constexpr std::size_t kGroupChunks = 128;   // a group splits beyond this many chunks
    // The room a chunk filled in order takes at once: its bytes and a last
    // entry of a typical path's length beyond them.
    static constexpr std::size_t kFillBytes = kChunkBytes + 256;
    static constexpr std::size_t kEntryMax = 0x7FFFFFFF;  // the longest entry taken

    // ---- Reading -----------------------------------------------------------------------
    int size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The entry at 0 <= index < size(); valid until the next change.
    std::string_view at(int index) const;

    // ---- Changing (each may throw std::bad_alloc, leaving the list as it was) ------------
    void insert(int index, std::string_view text);  // 0 <= index <= size()
    void erase(int index);                          // 0 <= index < size()
    void clear();

    // ---- Searching entries that are in order -----------------------------------------------
    // The order of two texts: below, at or above zero as `a` sorts before,
    // with or after `b`.
    static int compare(std::string_view a, std::string_view b) { return text_order::compare(a, b); }
    // The index after every entry that `text` does not sort before: where a
    // new entry goes after its equals. For a list whose entries are in order.
    int upperBound(std::string_view text) const;
    // The first index whose entry fails `before`, for a `before` that holds
    // for every entry up to some point and for none after it; size() when it
    // holds for all.
    template <class Before>
    int partitionPoint(Before before) const;

    // Two keys of an entry, one after the other (keyOf at `shared` and
    // eight bytes on), compared as one.
    struct WideKey {
        uint64_t first = 0, next = 0;
        friend auto operator<=>(const WideKey &, const WideKey &) = default;
    };

private:
    struct Slot {
        uint32_t end;  // where the entry's bytes end in its chunk's `bytes`
        uint32_t key;  // four of its folded bytes from the chunk's `shared` on, as in keyOf
    };
    using Bytes = std::basic_string<char, std::char_traits<char>, ChunkAllocator<char>>;
    struct Chunk {
        Bytes bytes;                                 // the entries' bytes, one after another
        std::vector<Slot, ChunkAllocator<Slot>> slots;  // one per entry
        // Where the last entry starts: searches look at it first, and need
        // not reach `slots` for it.
        uint32_t lastStart = 0;
        uint32_t shared = 0;  // leading folded bytes all its entries have alike, as Group::shared
        // The keys were read for a longer `shared` than there is now, and
        // are read afresh before the next search by key.
        bool keysStale = false;
        int count() const { return static_cast<int>(slots.size()); }
        std::string_view at(int i) const;
        std::string_view last() const { return std::string_view(bytes).substr(lastStart); }
        void noteLast() { lastStart = slots.size() > 1 ? slots[slots.size() - 2].end : 0; }
        // `common`: how many leading bytes the text has alike with the
        // entries, folded, counted at least as far as `shared`. `filling`:
        // the text goes at the end of the list, where entries coming in
        // order fill the chunk up to its split.
        void insert(int i, std::string_view text, uint32_t common, bool filling);
        void erase(int i);
        bool full() const;
        Chunk splitAt(int i);  // moves the entries from i on into a new chunk
        void rekey();          // `shared` worked out afresh, and every key
        void rekeyAll();       // every key, for the `shared` there is
        uint32_t slotKey(std::string_view entry) const;
        int upperBound(std::string_view text) const;  // as EntryList's, within the chunk
    };
    struct Group {
        std::vector<Chunk> chunks;
        // The key of each chunk's last entry, read after the first `shared`
        // bytes; one per chunk.
        std::vector<WideKey> keys;
        // The entries in each chunk, side by side: finding an index adds
        // these up without reading every chunk before it.
        std::vector<uint32_t> sizes;
        int count = 0;     // entries in all its chunks
        // How many leading bytes every entry of the group has alike, folded
        // (so every entry is at least this long). It may fall short of what
        // they truly share: that only makes keys tie more often.
        uint32_t shared = 0;
        std::string last;  // a copy of its last entry, which searches look at first
    };
    struct Place {
        std::size_t group, chunk;
        int entry;
    };

    Place locate(int index) const;
    int firstIndexOf(std::size_t group) const;  // entries in the groups before it
    static int entriesBefore(const Group &group, std::size_t chunk);
    void addToCount(std::size_t group, int delta);
    void rebuildCounts();
    void splitIfFull(Place place);
    void refreshLast(std::size_t group);
    static uint64_t keyOf(std::string_view entry, uint32_t shared);
    static WideKey wideKeyOf(std::string_view entry, uint32_t shared);
    WideKey lastKey(const Group &group, std::size_t chunk) const;
    void takeInto(Group &group, uint32_t common);  // narrows `shared` for a new entry
    void rekey(Group &group);  // `shared` worked out afresh, and every key

    std::vector<Group> groups_;
    // The key of each group's last entry after the first `shared_` bytes,
    // which every entry of the list has alike, folded.
    std::vector<WideKey> groupKeys_;
    uint32_t shared_ = 0;
    std::vector<int> counts_;  // the count tree over groups_ (a Fenwick tree, 1-based)
    int size_ = 0;
    // The place found last, so that reading the entries one after another
    // (a save, a paint) steps along instead of searching, and an insert at
    // the place upperBound found goes straight there; -1 after a change.
    mutable int lastIndex_ = -1;
    mutable Place lastPlace_{};
};

template <class Before>
int EntryList::partitionPoint(Before before) const {
    if (empty() || before(std::string_view(groups_.back().last))) return size_;
    // The first group, then the first chunk in it, whose last entry fails.
    std::size_t lo = 0, hi = groups_.size() - 1;
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (before(std::string_view(groups_[mid].last))) lo = mid + 1;
        else hi = mid;
    }
    const Group &group = groups_[lo];
    std::size_t clo = 0, chi = group.chunks.size() - 1;
    while (clo < chi) {
        std::size_t mid = clo + (chi - clo) / 2;
        if (before(group.chunks[mid].last())) clo = mid + 1;
        else chi = mid;
    }
    const Chunk &chunk = group.chunks[clo];
    int elo = 0, ehi = chunk.count() - 1;
    while (elo < ehi) {
        int mid = elo + (ehi - elo) / 2;
        if (before(chunk.at(mid))) elo = mid + 1;
        else ehi = mid;
    }
    int index = firstIndexOf(lo) + elo;
    index += entriesBefore(group, clo);
    return index;
}

}  // namespace user
