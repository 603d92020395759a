// listbox.h: the list box's entries: byte strings in the list's order,
// stored compactly and found by index or by order in logarithmic time.
//
// Neighbouring entries share one chunk: their bytes one after another and
// the offset where each ends, so an entry costs its bytes and four more.
// Chunks are gathered into groups, and a count tree over the groups finds
// the group that holds an index. A search by order looks at each group's
// copy of its last entry, then at the last entries of its chunks, then
// within one chunk. An insert moves only the bytes of the one chunk it
// lands in; a full chunk or group splits in two.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace user {

class EntryList {
public:
    // ---- Capacities --------------------------------------------------------------------
    static constexpr std::size_t kChunkEntries = 128;   // a chunk splits beyond this many entries
    static constexpr std::size_t kChunkBytes = 4096;    // or beyond this many bytes (but one entry)
    static constexpr std::size_t kGroupChunks = 64;     // a group splits beyond this many chunks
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
    // The first index whose entry fails `before`, for a `before` that holds
    // for every entry up to some point and for none after it; size() when it
    // holds for all.
    template <class Before>
    int partitionPoint(Before before) const;

private:
    struct Chunk {
        std::string bytes;           // the entries' bytes, one after another
        std::vector<uint32_t> ends;  // where each entry's bytes end in `bytes`
        // Where the last entry starts: searches look at it first, and need
        // not reach `ends` for it.
        uint32_t lastStart = 0;
        int count() const { return static_cast<int>(ends.size()); }
        std::string_view at(int i) const;
        std::string_view last() const { return std::string_view(bytes).substr(lastStart); }
        void noteLast() { lastStart = ends.size() > 1 ? ends[ends.size() - 2] : 0; }
        void insert(int i, std::string_view text);
        void erase(int i);
        bool full() const;
        Chunk splitAt(int i);  // moves the entries from i on into a new chunk
    };
    struct Group {
        std::vector<Chunk> chunks;
        int count = 0;     // entries in all its chunks
        std::string last;  // a copy of its last entry, which searches look at first
    };
    struct Place {
        std::size_t group, chunk;
        int entry;
    };

    Place locate(int index) const;
    int firstIndexOf(std::size_t group) const;  // entries in the groups before it
    void addToCount(std::size_t group, int delta);
    void rebuildCounts();
    void splitIfFull(Place place);
    void refreshLast(std::size_t group);

    std::vector<Group> groups_;
    std::vector<int> counts_;  // the count tree over groups_ (a Fenwick tree, 1-based)
    int size_ = 0;
    // The place found last, so that reading the entries one after another
    // (a save, a paint) steps along instead of searching; -1 after a change.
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
    for (std::size_t c = 0; c < clo; ++c) index += group.chunks[c].count();
    return index;
}

}  // namespace user
