#include "memory/LargeBlocks.h"

#include <cstdint>
#include <sys/mman.h>

namespace genioconv {

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t bytes) {
    return (bytes + HugePage - 1) & ~(HugePage - 1);
}

} // namespace

void* AllocateBlock(std::size_t bytes) {
    if (bytes < LargeBlockThreshold)
        return ::operator new(bytes);
    const std::size_t size = RoundUp(bytes);
    if (size < bytes)
        throw std::bad_alloc();
    // Map one huge page more than needed and trim both ends, so that the block starts on a huge
    // page boundary. Pages never touched cost no memory.
    void* mapped = ::mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + HugePage - 1) & ~(std::uintptr_t{HugePage} - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const std::size_t after = start + size + HugePage - (aligned + size); after > 0)
        ::munmap(reinterpret_cast<void*>(aligned + size), after);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only advice: where huge pages are off, the block is made of ordinary pages.
    ::madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
}

void FreeBlock(void* block, std::size_t bytes) noexcept {
    if (block == nullptr)
        return;
    if (bytes < LargeBlockThreshold) {
        ::operator delete(block);
        return;
    }
    ::munmap(block, RoundUp(bytes));
}

} // namespace genioconv
