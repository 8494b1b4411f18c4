// The processors the program may use: those of its affinity mask, as `taskset` or a container's CPU
// set narrow it. Threads beside the calling one are started only where another processor is
// allowed, and never more than the processors allowed give room for, whatever the call asks.
#include "convert/ConversionWorkers.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>
#include <vector>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sched.h>
#endif

using namespace genioconv;

#if defined(__linux__)

TEST(Processors, TheCountFollowsTheAffinityMask) {
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before))
            allowed.push_back(cpu);
    EXPECT_EQ(platform::UsableProcessors(), allowed.size());
    // The mask is this thread's, and the test's alone: it is put back however the test ends.
    struct Restore {
        const cpu_set_t& mask;
        ~Restore() { sched_setaffinity(0, sizeof mask, &mask); }
    } restore{before};
    for (std::size_t n = 1; n <= 3 && n <= allowed.size(); ++n) {
        SCOPED_TRACE(n);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (std::size_t k = 0; k < n; ++k)
            CPU_SET(allowed[allowed.size() - 1 - k], &set); // the last ones: not merely the first n
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        EXPECT_EQ(platform::UsableProcessors(), n);
        EXPECT_EQ(ConversionWorkers::BesideTheCaller(0), n - 1);
        EXPECT_EQ(ConversionWorkers::BesideTheCaller(1), 0u);
        EXPECT_EQ(ConversionWorkers::BesideTheCaller(2), n >= 2 ? 1u : 0u);
        EXPECT_EQ(ConversionWorkers::BesideTheCaller(64), n - 1);
    }
}

#elif defined(_WIN32)

TEST(Processors, TheCountFollowsTheAffinityMask) {
    const HANDLE process = GetCurrentProcess();
    DWORD_PTR before = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(process, &before, &system));
    std::vector<DWORD_PTR> allowed;
    for (unsigned bit = 0; bit < 8 * sizeof(DWORD_PTR); ++bit)
        if (before & (DWORD_PTR{1} << bit))
            allowed.push_back(DWORD_PTR{1} << bit);
    EXPECT_EQ(platform::UsableProcessors(), allowed.size());
    struct Restore {
        HANDLE process;
        DWORD_PTR mask;
        ~Restore() { SetProcessAffinityMask(process, mask); }
    } restore{process, before};
    for (std::size_t n = 1; n <= 3 && n <= allowed.size(); ++n) {
        SCOPED_TRACE(n);
        DWORD_PTR mask = 0;
        for (std::size_t k = 0; k < n; ++k)
            mask |= allowed[allowed.size() - 1 - k];
        ASSERT_TRUE(SetProcessAffinityMask(process, mask));
        EXPECT_EQ(platform::UsableProcessors(), n);
        EXPECT_EQ(ConversionWorkers::BesideTheCaller(0), n - 1);
        EXPECT_EQ(ConversionWorkers::BesideTheCaller(1), 0u);
        EXPECT_EQ(ConversionWorkers::BesideTheCaller(2), n >= 2 ? 1u : 0u);
        EXPECT_EQ(ConversionWorkers::BesideTheCaller(64), n - 1);
    }
}

#endif
