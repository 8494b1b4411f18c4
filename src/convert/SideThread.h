// A second thread beside the converting one, for the other core: it takes one piece of work at a
// time, and the converting thread waits for it before it goes on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace genioconv {

class SideThread {
public:
    // The thread itself starts with the first piece of work.
    SideThread();
    // Waits for the piece being worked on, then ends the thread.
    ~SideThread();
    SideThread(const SideThread&) = delete;
    SideThread& operator=(const SideThread&) = delete;

    // Hands `work` over; it runs on the side thread while the caller goes on. One piece at a time:
    // Wait for it before the next. A piece the side thread has not begun by then runs in Wait.
    void Start(std::function<void()> work);
    // Returns once the piece handed over last has run; what it threw is thrown here.
    void Wait();

    // True when the program may use a second processor for a side thread (platform::UsableProcessors).
    static bool Worthwhile();

private:
    void Loop();

    void WaitForDone();
    // Takes piece number `piece` for the calling thread; false when the other side has it.
    bool Claim(std::uint64_t piece);
    // Runs the piece taken, keeping what it threw, and tells that it is done.
    void Run(std::uint64_t piece);

    // Each side waits for the other's count to move: by looking again for a while, then asleep on
    // changed_. work_ and failure_ pass from one side to the other with the counts.
    std::function<void()> work_;
    std::exception_ptr failure_;
    std::atomic<std::uint64_t> posted_{0};  // pieces handed over
    std::atomic<std::uint64_t> claimed_{0}; // pieces taken, by either thread
    std::atomic<std::uint64_t> done_{0};    // pieces done
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> quit_{false}; // set under mutex_, so that a sleeping side thread hears of it
    std::thread thread_;
};

// Waits for the side thread's piece when it leaves scope, so that work which reads the caller's
// objects never outlives them, however the caller leaves (an error, a cancel).
class SideWork {
public:
    SideWork(SideThread& side, std::function<void()> work) : side_(side) { side_.Start(std::move(work)); }
    ~SideWork() {
        if (!waited_) {
            try {
                side_.Wait();
            } catch (...) {
                // The caller is already leaving with a failure of its own.
            }
        }
    }
    SideWork(const SideWork&) = delete;
    SideWork& operator=(const SideWork&) = delete;

    void Wait() {
        waited_ = true;
        side_.Wait();
    }

private:
    SideThread& side_;
    bool waited_ = false;
};

} // namespace genioconv
