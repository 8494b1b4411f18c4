// The threads beside the converting one take jobs from the sources offered them: each job runs
// once, on one of them; a source taken away is left by every thread first; a thread asleep wakes
// when work is offered again; a thread from outside serves until stopped. The waiting thread's
// signal wakes it when told.
#include "convert/ConversionWorkers.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace genioconv;

namespace {

// Jobs 0..count-1, each taken once by whichever thread comes first; `hold` keeps a job running
// until released.
class CountedJobs final : public ConversionWorkers::Source {
public:
    explicit CountedJobs(int count, bool hold = false) : count_(count), hold_(hold), runs_(count) {}

    bool RunOne() noexcept override {
        const int job = next_.fetch_add(1);
        if (job >= count_) {
            next_.store(count_);
            return false;
        }
        running_.fetch_add(1);
        while (hold_ && !released_.load())
            std::this_thread::yield();
        runs_[static_cast<std::size_t>(job)].fetch_add(1);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            threads_.insert(std::this_thread::get_id());
        }
        running_.fetch_sub(1);
        done_.fetch_add(1);
        return true;
    }

    void Release() { released_.store(true); }
    int Done() const { return done_.load(); }
    int Running() const { return running_.load(); }
    int Runs(int job) const { return runs_[static_cast<std::size_t>(job)].load(); }
    std::size_t Threads() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return threads_.size();
    }

private:
    const int count_;
    const bool hold_;
    std::atomic<int> next_{0};
    std::atomic<int> done_{0};
    std::atomic<int> running_{0};
    std::atomic<bool> released_{false};
    std::vector<std::atomic<int>> runs_;
    std::mutex mutex_;
    std::set<std::thread::id> threads_;
};

// Waits, for at most ten seconds, until `done` says so.
template <class Done> bool Eventually(Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(ConversionWorkers, EachJobRunsOnceOnTheThreadsBesideTheCaller) {
    for (const unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        ConversionWorkers workers(threads);
        ASSERT_EQ(workers.Threads(), threads);
        CountedJobs jobs(20000);
        workers.Add(jobs);
        ASSERT_TRUE(Eventually([&] { return jobs.Done() == 20000; }));
        workers.Remove(jobs);
        for (int job = 0; job < 20000; ++job)
            ASSERT_EQ(jobs.Runs(job), 1) << job;
        EXPECT_LE(jobs.Threads(), threads);
        EXPECT_GT(jobs.Threads(), 0u);
    }
}

TEST(ConversionWorkers, ASourceTakenAwayIsLeftByEveryThreadFirst) {
    ConversionWorkers workers(2);
    CountedJobs jobs(2, true);
    workers.Add(jobs);
    ASSERT_TRUE(Eventually([&] { return jobs.Running() == 2; }));
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        workers.Remove(jobs);
        removed.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(removed.load()); // both threads are still in a job of it
    jobs.Release();
    remover.join();
    EXPECT_EQ(jobs.Done(), 2);
    EXPECT_EQ(jobs.Running(), 0);
}

TEST(ConversionWorkers, ThreadsAsleepWakeWhenWorkIsOfferedAgain) {
    ConversionWorkers workers(2);
    CountedJobs first(10);
    workers.Add(first);
    ASSERT_TRUE(Eventually([&] { return first.Done() == 10; }));
    // Long enough for the threads to have stopped looking and gone to sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    CountedJobs second(10);
    workers.Add(second, true);
    EXPECT_TRUE(Eventually([&] { return second.Done() == 10; }));
    workers.Remove(second);
    workers.Remove(first);
}

TEST(ConversionWorkers, AThreadFromOutsideServesUntilStopped) {
    // Workers without threads of their own: the jobs are run by the serving thread alone, and it
    // comes back once told to stop.
    ConversionWorkers workers(0);
    EXPECT_EQ(workers.Threads(), 0u);
    std::atomic<bool> stop{false};
    std::atomic<bool> back{false};
    std::thread server([&] {
        workers.Serve(stop);
        back.store(true);
    });
    ASSERT_TRUE(Eventually([&] { return workers.Threads() == 1; }));
    CountedJobs jobs(1000);
    workers.Add(jobs);
    ASSERT_TRUE(Eventually([&] { return jobs.Done() == 1000; }));
    EXPECT_EQ(jobs.Threads(), 1u);
    workers.Remove(jobs);
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // asleep by now
    EXPECT_FALSE(back.load());
    stop.store(true);
    workers.StopServing();
    server.join();
    EXPECT_TRUE(back.load());
    EXPECT_EQ(workers.Threads(), 0u);
}

TEST(WakeSignal, AWaitEndsWhenToldOrAfterItsLongest) {
    WakeSignal signal;
    const std::uint64_t seen = signal.Count();
    auto start = std::chrono::steady_clock::now();
    signal.WaitPast(seen, std::chrono::milliseconds(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));

    // Told from another thread while asleep: the wait ends long before its longest.
    std::thread teller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        signal.Notify();
    });
    start = std::chrono::steady_clock::now();
    signal.WaitPast(seen, std::chrono::seconds(20));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_NE(signal.Count(), seen);
    teller.join();
}
