#include "convert/SideThread.h"

namespace genioconv {

SideThread::SideThread() : thread_([this] { Loop(); }) {}

SideThread::~SideThread() {
    const std::uint32_t posted = posted_.load();
    for (std::uint32_t done = done_.load(); done != posted; done = done_.load())
        done_.wait(done);
    quit_ = true;
    posted_.fetch_add(1);
    posted_.notify_one();
    thread_.join();
}

void SideThread::Start(std::function<void()> work) {
    work_ = std::move(work);
    failure_ = nullptr;
    // The increment publishes work_ to the side thread (sequentially consistent).
    posted_.fetch_add(1);
    posted_.notify_one();
}

void SideThread::Wait() {
    const std::uint32_t posted = posted_.load();
    for (std::uint32_t done = done_.load(); done != posted; done = done_.load())
        done_.wait(done);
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
    std::uint32_t seen = 0;
    for (;;) {
        posted_.wait(seen);
        seen = posted_.load();
        if (quit_)
            return;
        try {
            work_();
        } catch (...) {
            failure_ = std::current_exception();
        }
        done_.store(seen);
        done_.notify_one();
    }
}

} // namespace genioconv
