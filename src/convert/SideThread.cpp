#include "convert/SideThread.h"

#include "platform/Platform.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace genioconv {

namespace {

// How long a side waits by looking again before it sleeps: a piece of work takes tens of
// microseconds, and a sleep and a wake-up cost about as much as the piece.
constexpr int SpinsBeforeSleep = 20000;

void Pause() {
#if defined(__x86_64__) || defined(_M_X64)
    _mm_pause();
#endif
}

} // namespace

SideThread::SideThread() = default;

SideThread::~SideThread() {
    if (!thread_.joinable())
        return;
    WaitForDone();
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_.store(true);
    }
    changed_.notify_all();
    thread_.join();
}

void SideThread::Start(std::function<void()> work) {
    // The thread starts with its first piece: a conversion with no block worth sharing costs none.
    if (!thread_.joinable())
        thread_ = std::thread([this] { Loop(); });
    work_ = std::move(work);
    failure_ = nullptr;
    // The store publishes work_ to the side thread; the lock taken after it means a side thread
    // about to sleep either sees the new count or is asleep when told.
    posted_.store(posted_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    { const std::lock_guard<std::mutex> lock(mutex_); }
    changed_.notify_all();
}

void SideThread::WaitForDone() {
    const std::uint64_t posted = posted_.load(std::memory_order_relaxed);
    for (int spin = 0; spin < SpinsBeforeSleep; ++spin) {
        if (done_.load(std::memory_order_acquire) == posted)
            return;
        Pause();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return done_.load(std::memory_order_acquire) == posted; });
}

void SideThread::Run(std::uint64_t piece) {
    try {
        work_();
    } catch (...) {
        failure_ = std::current_exception();
    }
    // The store publishes the work's results and failure_ to the waiting thread.
    done_.store(piece, std::memory_order_release);
}

bool SideThread::Claim(std::uint64_t piece) {
    std::uint64_t before = piece - 1;
    return claimed_.compare_exchange_strong(before, piece, std::memory_order_acq_rel);
}

void SideThread::Wait() {
    // A piece the side thread has not taken yet (it is waiting for a core, the machine being busy
    // with other programs) is done here: the conversion never waits for a thread that is not running.
    if (const std::uint64_t piece = posted_.load(std::memory_order_relaxed); Claim(piece))
        Run(piece);
    else
        WaitForDone();
    if (failure_) {
        std::exception_ptr failure = failure_;
        failure_ = nullptr;
        std::rethrow_exception(failure);
    }
}

bool SideThread::Worthwhile() {
    // Limited to one processor, a side thread would only take turns with the converting one.
    return platform::UsableProcessors() >= 2;
}

void SideThread::Loop() {
    std::uint64_t seen = 0;
    for (;;) {
        bool posted = false;
        for (int spin = 0; spin < SpinsBeforeSleep && !posted; ++spin) {
            if (quit_.load(std::memory_order_relaxed))
                return;
            posted = posted_.load(std::memory_order_acquire) != seen;
            if (!posted)
                Pause();
        }
        if (!posted) {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock,
                          [&] { return quit_.load() || posted_.load(std::memory_order_acquire) != seen; });
            if (quit_.load())
                return;
        }
        seen = posted_.load(std::memory_order_acquire);
        if (!Claim(seen))
            continue; // the converting thread did it itself
        Run(seen);
        { const std::lock_guard<std::mutex> lock(mutex_); }
        changed_.notify_all();
    }
}

} // namespace genioconv
