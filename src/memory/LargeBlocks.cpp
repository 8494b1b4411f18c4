/*
 * Takes memory from operator new or platform::MapBlock, choosing by size alone, and frees it by
 * the same test.
 */
#include "memory/LargeBlocks.h"

#include "platform/Platform.h"

namespace genioconv {

void* AllocateBlock(std::size_t bytes, bool filledOnce) {
    if (bytes < LargeBlockThreshold)
        return ::operator new(bytes);
    void* block = platform::MapBlock(bytes, filledOnce);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void FreeBlock(void* block, std::size_t bytes) noexcept {
    if (block == nullptr)
        return;
    // A size other than the allocated one could pick the wrong release.
    if (bytes < LargeBlockThreshold) {
        ::operator delete(block);
        return;
    }
    platform::UnmapBlock(block, bytes);
}

} // namespace genioconv
