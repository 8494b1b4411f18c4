/*
 * Lets threads take jobs from offered sources and sleep when there are none. In Work each pass
 * notes the generation, tries the sources in order, then spins and at last sleeps until the
 * generation moves. Add, Wake, StopServing and the destructor move it, so work offered between a
 * look and a sleep is not lost. mutex_ guards the source list and user counts but is let go while
 * a job runs.
 */
#include "convert/ConversionWorkers.h"

#include "platform/Platform.h"

#include <algorithm>
#include <system_error>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace genioconv {

namespace {

// How long a thread looks again before it sleeps: a job takes tens to hundreds of microseconds,
// and a sleep and a wake-up cost about as much as a small one.
constexpr int SpinsBeforeSleep = 4000;

void Pause() {
#if defined(__x86_64__) || defined(_M_X64)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

} // namespace

ConversionWorkers::ConversionWorkers(unsigned threads) : planned_(threads) {}

void ConversionWorkers::StartThreads() {
    // Under mutex_.
    if (started_)
        return;
    started_ = true;
    const unsigned wanted = planned_.load();
    threads_.reserve(wanted);
    for (unsigned k = 0; k < wanted; ++k) {
        try {
            // Add holds mutex_ here, so a new thread's first look at the sources waits until the
            // offered one is listed.
            threads_.emplace_back([this] { Work(nullptr); });
        } catch (const std::system_error&) {
            break; // the system gives no more threads: the ones started serve
        }
    }
    planned_ = static_cast<unsigned>(threads_.size());
}

ConversionWorkers::~ConversionWorkers() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under mutex_: a thread that has just found nothing to wake for holds it until it
        // sleeps, so the notice below reaches it.
        quit_.store(true);
        generation_.fetch_add(1);
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void ConversionWorkers::Source::MoreJobs(std::size_t jobs) {
    if (ConversionWorkers* const workers = offeredTo_.load())
        workers->Wake(jobs);
}

void ConversionWorkers::Add(Source& source, bool first) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        StartThreads();
        sources_.insert(first ? sources_.begin() : sources_.end(), &source);
        source.offeredTo_ = this;
    }
    Wake();
}

void ConversionWorkers::Serve(const std::atomic<bool>& stop) {
    serving_.fetch_add(1);
    Work(&stop);
    serving_.fetch_sub(1);
}

void ConversionWorkers::StopServing() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        generation_.fetch_add(1);
    }
    changed_.notify_all();
}

void ConversionWorkers::Remove(Source& source) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Off the list first, so no thread picks it anew. The wait releases mutex_, which threads
    // leaving RunOne need to count themselves out; a job removing its own source would wait for
    // itself forever.
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
    source.offeredTo_ = nullptr;
    source.removing_ = true;
    changed_.wait(lock, [&] { return source.users_ == 0; });
    source.removing_ = false;
}

void ConversionWorkers::Wake(std::size_t jobs) {
    generation_.fetch_add(1);
    // A thread going to sleep raises sleepers_ before it checks the generation, and here the order
    // is reversed, so one of the two sees the other. Taking the mutex below lets that thread
    // finish falling asleep before it is notified.
    if (jobs == 0 || sleepers_.load() == 0)
        return;
    { const std::lock_guard<std::mutex> lock(mutex_); }
    if (jobs >= Threads()) {
        changed_.notify_all();
        return;
    }
    for (std::size_t k = 0; k < jobs; ++k)
        changed_.notify_one();
}

unsigned ConversionWorkers::BesideTheCaller(unsigned workers) {
    const unsigned usable = platform::UsableProcessors();
    // With 8 usable processors, 0 gives 7 threads, 3 gives 2 and 1 gives none.
    const unsigned all = workers == 0 ? usable : std::min(workers, usable);
    return all > 1 ? all - 1 : 0;
}

bool ConversionWorkers::RunSomething() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (std::size_t k = 0; k < sources_.size(); ++k) {
        Source* const source = sources_[k];
        // Counted before the mutex is let go, so that a Remove meanwhile waits for this job.
        ++source->users_;
        lock.unlock();
        const bool ran = source->RunOne();
        lock.lock();
        // (Only a Remove waits for that: the threads asleep on the same signal are left alone.)
        if (--source->users_ == 0 && source->removing_)
            changed_.notify_all();
        if (ran)
            return true;
    }
    return false;
}

void ConversionWorkers::Work(const std::atomic<bool>* stop) {
    const auto over = [&] { return quit_.load() || (stop && stop->load()); };
    for (;;) {
        // The generation is read before the sources are looked at: work offered meanwhile moves it.
        const std::uint64_t seen = generation_.load();
        if (over())
            return;
        // The next look starts at the first source again, so sources near the front go ahead of
        // later ones.
        if (RunSomething())
            continue;
        for (int spin = 0; spin < SpinsBeforeSleep && generation_.load(std::memory_order_relaxed) == seen;
             ++spin)
            Pause();
        if (generation_.load() != seen)
            continue;
        std::unique_lock<std::mutex> lock(mutex_);
        sleepers_.fetch_add(1);
        changed_.wait(lock, [&] { return over() || generation_.load() != seen; });
        sleepers_.fetch_sub(1);
    }
}

void WakeSignal::Notify() {
    count_.fetch_add(1);
    if (sleepers_.load() > 0) {
        { const std::lock_guard<std::mutex> lock(mutex_); }
        changed_.notify_all();
    }
}

// Take `seen` from Count() before checking the awaited condition: if it was 5 and a Notify made it
// 6, this returns at once. A timeout returns the same way, so check the condition again
// afterwards.
void WakeSignal::WaitPast(std::uint64_t seen, std::chrono::milliseconds longest) {
    for (int spin = 0; spin < SpinsBeforeSleep; ++spin) {
        if (count_.load(std::memory_order_relaxed) != seen)
            return;
        Pause();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    sleepers_.fetch_add(1);
    changed_.wait_for(lock, longest, [&] { return count_.load() != seen; });
    sleepers_.fetch_sub(1);
}

} // namespace genioconv
