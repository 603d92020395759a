// entry_list.cpp: the list box's sorted entry storage, its chunked groups
// and their count tree (entry_list.h).
#include "user/controls/entry_list.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace user {

namespace {

// How many leading bytes `a` and `b` have alike, folded, from `from` (which
// they have alike) on, counting no further than `limit`.
uint32_t sharedLength(std::string_view a, std::string_view b, uint32_t limit, std::size_t from = 0) {
    return static_cast<uint32_t>(
        text_order::alikeFolded(a, b, from, std::min({a.size(), b.size(), static_cast<std::size_t>(limit)})));
}

// The first of `keys` (sorted) above `key`, or among those equal to it the
// first whose entry `notAfter` says the text does not sort before: a
// binary search by key, then one by entry over the run of ties, however long.
template <class NotAfter>
std::size_t firstAfter(const std::vector<EntryList::WideKey> &keys, EntryList::WideKey key, NotAfter notAfter) {
    auto ties = std::equal_range(keys.begin(), keys.end(), key);
    std::size_t lo = static_cast<std::size_t>(ties.first - keys.begin());
    std::size_t hi = static_cast<std::size_t>(ties.second - keys.begin());
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (notAfter(mid)) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

}  // namespace

// Eight folded bytes from `shared` on, the first in the highest byte, and
// zeros past the entry's end: a key below another's belongs to an entry
// that sorts before, whatever bytes follow; equal keys tell nothing.
uint64_t EntryList::keyOf(std::string_view entry, uint32_t shared) {
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    if (entry.size() >= static_cast<std::size_t>(shared) + 8) {
        const uint64_t word = text_order::bigEndian(entry.data() + shared);
        if (!(word & kHigh) || !platform::CodePageIsUtf8()) return text_order::foldWord(word);
    }
    // Bytes of characters of several are folded with their whole character,
    // each character once.
    const std::size_t end = std::min<std::size_t>(entry.size(), static_cast<std::size_t>(shared) + 8);
    uint64_t key = 0;
    std::size_t at = shared;
    // ASCII bytes fold alone, under either code page.
    while (at < end && (static_cast<unsigned char>(entry[at]) < 0x80 || !platform::CodePageIsUtf8()))
        key = key << 8 | text_order::fold(entry[at++]);
    if (at < end) {
        for (std::size_t start = platform::BoundaryAtOrBefore(entry, at); at < end;) {
            char folded[4];
            const std::size_t length = platform::FoldCharacter(entry, start, folded);
            for (; at < end && at < start + length; ++at) key = key << 8 | static_cast<unsigned char>(folded[at - start]);
            start += length;
        }
    }
    const std::size_t count = end > shared ? end - shared : 0;
    return count == 0 ? 0 : key << 8 * (8 - count);
}

// Sixteen folded bytes from `shared` on, as two keys: a run of entries
// alike in the first eight is told apart by the next eight before any
// entry's bytes are read.
EntryList::WideKey EntryList::wideKeyOf(std::string_view entry, uint32_t shared) {
    return {keyOf(entry, shared), keyOf(entry, shared + 8)};
}

EntryList::WideKey EntryList::lastKey(const Group &group, std::size_t chunk) const {
    return wideKeyOf(group.chunks[chunk].last(), group.shared);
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
    int start = text_order::compareHeads(text, end, shared_);
    if (start != 0) return start < 0 ? 0 : size_;
    const WideKey groupKey = wideKeyOf(text, shared_);
    std::size_t lo = firstAfter(groupKeys_, groupKey, [&](std::size_t g) {
        return text_order::compareFrom(text, groups_[g].last, shared_) >= 0;
    });
    lo = std::min(lo, groups_.size() - 1);
    const Group &group = groups_[lo];
    int index = firstIndexOf(lo);
    // A text that differs from the beginning every entry of the group has
    // goes before them all (it sorts before the group's last entry).
    std::string_view last(group.last);
    int head = text_order::compareHeads(text, last, group.shared);
    if (head != 0) return head < 0 ? index : index + group.count;

    // Then the first chunk whose last entry sorts after it: keys below the
    // text's are chunks before it, keys above are after it, and only chunks
    // whose key ties need their last entry read.
    const WideKey key = wideKeyOf(text, group.shared);
    const std::size_t chunks = group.chunks.size();
    std::size_t c = firstAfter(group.keys, key, [&](std::size_t i) {
        return text_order::compareFrom(text, group.chunks[i].last(), group.shared) >= 0;
    });
    c = std::min(c, chunks - 1);
    index += entriesBefore(group, c);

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

void EntryList::Chunk::insert(int i, std::string_view text, uint32_t common, bool filling) {
    if (bytes.size() + text.size() > UINT32_MAX) throw std::bad_alloc();
    uint32_t start = i ? slots[i - 1].end : 0;
    // Room first, so that nothing below fails after the bytes went in; it
    // grows by halves, not by one entry per insert, and at once to what a
    // chunk holds while it fills (the split gives back what it did not use).
    if (slots.size() == slots.capacity())
        slots.reserve(filling ? kChunkEntries + 1 : std::min(slots.size() + slots.size() / 2 + 8, kChunkEntries + 1));
    slots.reserve(slots.size() + 1);
    // The bytes grow by a quarter, not twice over: a chunk filled in random
    // order keeps less room it never uses.
    // (A string's own reserve would double it, so the new room is a new string.)
    if (bytes.size() + text.size() > bytes.capacity()) {
        Bytes grown;
        std::size_t room = bytes.size() + text.size() + std::min(bytes.size() / 4 + 64, kChunkBytes);
        if (filling) room = std::max(room, kFillBytes);
        grown.reserve(room);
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
    // And the entries' bytes, which the search reads where keys tie and the
    // insert that follows moves.
    for (std::size_t b = 0; b < bytes.size(); b += 64) __builtin_prefetch(bytes.data() + b);
    // A text that differs from the beginning every entry shares goes before them all.
    int head = text_order::compareHeads(text, last(), shared);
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
    auto ties = std::equal_range(slots.begin(), slots.end(), Slot{0, key},
                                 [](const Slot &a, const Slot &b) { return a.key < b.key; });
    int lo = static_cast<int>(ties.first - slots.begin()), hi = static_cast<int>(ties.second - slots.begin());
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (text_order::compareFrom(text, at(mid), shared) >= 0) lo = mid + 1;
        else hi = mid;
    }
    return lo;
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

// The entries in the chunks of `group` before `chunk`, added up from
// whichever end of the group is nearer.
int EntryList::entriesBefore(const Group &group, std::size_t chunk) {
    const std::size_t chunks = group.sizes.size();
    uint32_t sum = 0;
    if (chunk <= chunks / 2) {
        for (std::size_t c = 0; c < chunk; ++c) sum += group.sizes[c];
        return static_cast<int>(sum);
    }
    for (std::size_t c = chunk; c < chunks; ++c) sum += group.sizes[c];
    return group.count - static_cast<int>(sum);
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
    groupKeys_[group] = wideKeyOf(entry, shared_);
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
        groupKeys_[place.group] = wideKeyOf(group.last, shared_);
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
            groups_.back().keys.assign(1, WideKey{});
            groups_.back().sizes.assign(1, 0);
            groupKeys_.assign(1, WideKey{});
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
    chunk.insert(place.entry, text, common, index == size_);
    ++group.sizes[place.chunk];
    takeInto(group, common);
    // The same narrowing for the whole list, whose keys are the groups' last entries'.
    uint32_t shared = size_ == 0 ? common : std::min(common, shared_);
    if (shared != shared_) {
        shared_ = shared;
        for (std::size_t g = 0; g < groups_.size(); ++g) groupKeys_[g] = wideKeyOf(groups_[g].last, shared_);
    }
    if (chunkLast) group.keys[place.chunk] = wideKeyOf(text, group.shared);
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
    std::vector<WideKey>().swap(groupKeys_);
    std::vector<int>().swap(counts_);
    size_ = 0;
    lastIndex_ = -1;
}

}  // namespace user
