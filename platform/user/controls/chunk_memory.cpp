// chunk_memory.cpp: pieces of 2 MiB blocks for the entry storage's chunks
// (chunk_memory.h).
#include "user/controls/chunk_memory.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace user {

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

}  // namespace user
