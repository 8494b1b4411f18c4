/*
 * Checks that memory from the block allocator keeps what is written to it, first through raw
 * blocks around the size threshold, then through containers that grow by reallocation.
 */
#include "memory/LargeBlocks.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

using namespace genioconv;

TEST(LargeBlocks, SmallAndLargeBlocksHoldWhatIsWritten) {
    // The sizes straddle the threshold by one byte each way, so an off-by-one in choosing the kind
    // of block shows.
    for (const std::size_t size : {std::size_t{1}, LargeBlockThreshold - 1, LargeBlockThreshold,
                                   LargeBlockThreshold + 1, std::size_t{9} << 20}) {
        auto* block = static_cast<unsigned char*>(AllocateBlock(size));
        std::memset(block, 0xA5, size);
        EXPECT_EQ(block[0], 0xA5);
        EXPECT_EQ(block[size - 1], 0xA5);
        FreeBlock(block, size);
    }
}

TEST(LargeBlocks, ContainersKeepTheirContentWhileGrowingPastTheThreshold) {
    std::vector<std::size_t, LargeBlockAllocator<std::size_t>> numbers;
    LargeText text;
    for (std::size_t k = 0; k < 5'000'000; ++k) {
        numbers.push_back(k * 7);
        text += static_cast<char>('a' + k % 26);
    }
    // The odd stride samples 501 elements, up to index 4,999,500, at varying offsets within memory
    // pages.
    for (std::size_t k = 0; k < numbers.size(); k += 9'999)
        ASSERT_EQ(numbers[k], k * 7);
    EXPECT_EQ(text.size(), 5'000'000u);
    // 4,999,999 % 26 is 17, so the last character is 'r'.
    EXPECT_EQ(text[4'999'999], static_cast<char>('a' + 4'999'999 % 26));
}
