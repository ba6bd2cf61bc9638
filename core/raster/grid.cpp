/*
 * Hands out and takes back raw plane memory: blocks under 8 MB come from malloc, larger ones from
 * aligned_alloc, and one free serves both.
 */
#include "core/raster/grid.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace lumik {
namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;

}  // namespace

void* allocatePlaneStorage(std::size_t bytes) {
    if (bytes < 4 * hugePage) {
        void* block = std::malloc(bytes == 0 ? 1 : bytes);
        if (block == nullptr) throw std::bad_alloc();
        return block;
    }
    // Rounded up to a multiple of the alignment, as aligned_alloc expects: 9 MB becomes 10 MB.
    const std::size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
    void* block = std::aligned_alloc(hugePage, rounded);
    if (block == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(block, rounded, MADV_HUGEPAGE);  // a hint: without huge pages the block works all the same
#endif
    return block;
}

void freePlaneStorage(void* block) noexcept { std::free(block); }

}  // namespace lumik
