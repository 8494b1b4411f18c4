#include "convert/SideThread.h"

namespace genioconv {

SideThread::SideThread() : thread_([this] { Loop(); }) {}

SideThread::~SideThread() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return done_ == posted_; });
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void SideThread::Start(std::function<void()> work) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        work_ = std::move(work);
        failure_ = nullptr;
        ++posted_;
    }
    changed_.notify_all();
}

void SideThread::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return done_ == posted_; });
    if (failure_) {
        std::exception_ptr failure = failure_;
        failure_ = nullptr;
        std::rethrow_exception(failure);
    }
}

bool SideThread::Worthwhile() {
    return std::thread::hardware_concurrency() >= 2;
}

void SideThread::Loop() {
    std::uint64_t seen = 0;
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return quit_ || posted_ != seen; });
            if (quit_)
                return;
            seen = posted_;
            work = std::move(work_);
        }
        std::exception_ptr failure;
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            failure_ = failure;
            done_ = seen;
        }
        changed_.notify_all();
    }
}

} // namespace genioconv
