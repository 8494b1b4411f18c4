// The side thread takes pieces of work one at a time; a piece it has not begun when the caller
// waits is done by the caller. Either way each piece runs once, and its failure reaches the caller.
#include "convert/SideThread.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

using namespace genioconv;

TEST(SideThread, EachPieceRunsOnceWhicheverThreadTakesIt) {
    SideThread side;
    long long sum = 0;
    int onSide = 0, here = 0;
    const std::thread::id caller = std::this_thread::get_id();
    for (int piece = 1; piece <= 200000; ++piece) {
        // Half the pieces are waited for at once (the side thread has rarely begun them), half after
        // some work of the caller's own.
        SideWork work(side, [&, piece] {
            sum += piece;
            (std::this_thread::get_id() == caller ? here : onSide) += 1;
        });
        if (piece % 2 == 0) {
            [[maybe_unused]] volatile int sink = 0;
            for (int spin = 0; spin < 200; ++spin)
                sink = spin;
        }
        work.Wait();
    }
    EXPECT_EQ(sum, 200000LL * 200001LL / 2);
    EXPECT_EQ(onSide + here, 200000);
}

TEST(SideThread, AFailureReachesTheCallerAndTheNextPieceRuns) {
    SideThread side;
    for (int round = 0; round < 1000; ++round) {
        side.Start([] { throw std::runtime_error("piece failed"); });
        EXPECT_THROW(side.Wait(), std::runtime_error);
        bool ran = false;
        side.Start([&] { ran = true; });
        side.Wait();
        EXPECT_TRUE(ran);
    }
}
