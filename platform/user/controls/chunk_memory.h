// chunk_memory.h: the memory the list box's entry storage keeps its chunks
// in (entry_list.h).
//
// A big list's chunks are spread over tens of megabytes that a search or an
// insert touches at random; they are taken from blocks of 2 MiB that the
// kernel may back with huge pages, so that those touches miss the address
// translation caches less. The first block stays in small pages, as a
// small list needs no more. A block goes back to the system as soon as
// nothing in it is used. Pieces beyond kPieceMax come from operator new.
// Like every window, it is used from the one thread the program runs on.
#pragma once

#include <cstddef>

namespace user {

// ---- Pieces of the blocks ------------------------------------------------------------------
namespace chunk_memory {
constexpr std::size_t kPieceMax = 4096;
void *take(std::size_t bytes);            // throws std::bad_alloc
void give(void *piece, std::size_t bytes);  // bytes as asked of take
std::size_t blocks();                     // blocks held now
}  // namespace chunk_memory

// ---- The containers of a chunk take their memory there ------------------------------------
template <class T>
struct ChunkAllocator {
    using value_type = T;
    ChunkAllocator() = default;
    template <class U>
    ChunkAllocator(const ChunkAllocator<U> &) {}
    T *allocate(std::size_t n) { return static_cast<T *>(chunk_memory::take(n * sizeof(T))); }
    void deallocate(T *piece, std::size_t n) { chunk_memory::give(piece, n * sizeof(T)); }
    template <class U>
    bool operator==(const ChunkAllocator<U> &) const { return true; }
    template <class U>
    bool operator!=(const ChunkAllocator<U> &) const { return false; }
};

}  // namespace user
