// Memory for the few large buffers of a run: the text read, its line index and the output.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>

namespace genioconv {

// Blocks of at least this size come from the system in huge pages where it offers them. A
// buffer of a hundred megabytes spans tens of thousands of ordinary pages, and the first touch of
// each one costs a fault (dearest of all under virtualisation); in huge pages it is a few dozen.
inline constexpr std::size_t LargeBlockThreshold = std::size_t{4} << 20;

// A block of `bytes` bytes (any size; small ones come from operator new). Throws std::bad_alloc.
// `filledOnce`: the block is written once, front to back, and then only read (a file's bytes);
// the system is asked for huge pages for it (platform::MapBlock).
void* AllocateBlock(std::size_t bytes, bool filledOnce = false);
// Frees a block from AllocateBlock, given the same size.
void FreeBlock(void* block, std::size_t bytes) noexcept;

// An allocator for standard containers that takes its memory from AllocateBlock.
template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(AllocateBlock(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept { FreeBlock(block, count * sizeof(T)); }
    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }
};

// A text buffer that may grow large.
using LargeText = std::basic_string<char, std::char_traits<char>, LargeBlockAllocator<char>>;

} // namespace genioconv
