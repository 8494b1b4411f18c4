// The threads of one conversion beside the one that calls it, and how that thread waits for them.
//
// The calling thread writes the output in order; the threads here take work from sources that it
// offers them: the pieces of a large block of points it is converting, and the strings ahead of
// the one it writes. A thread with nothing to take looks again for a while, then sleeps until a
// source says there is more.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace genioconv {

class ConversionWorkers {
public:
    // Somewhere the threads take work from.
    class Source {
    public:
        virtual ~Source() = default;
        // Runs one job and returns true, or returns false when there is none to take now. Keeps
        // its own failures: nothing may leave it.
        virtual bool RunOne() noexcept = 0;

    protected:
        // Tells the threads it is offered to that it has `jobs` more (nothing while it is not
        // offered). From any thread while those threads are there.
        void MoreJobs(std::size_t jobs);

    private:
        friend class ConversionWorkers;
        int users_ = 0;         // threads in RunOne, under the workers' mutex
        bool removing_ = false; // a Remove waits for its last user, under the workers' mutex
        std::atomic<ConversionWorkers*> offeredTo_{nullptr};
    };

    // `threads` threads of their own (fewer when the system gives fewer), started when work is
    // first offered; any number of others may serve besides (Serve).
    explicit ConversionWorkers(unsigned threads);
    // Ends the threads once each has left the job it runs.
    ~ConversionWorkers();
    ConversionWorkers(const ConversionWorkers&) = delete;
    ConversionWorkers& operator=(const ConversionWorkers&) = delete;

    // The threads that take work: those of their own, started or to be, and those serving now.
    unsigned Threads() const { return planned_.load() + serving_.load(); }

    // Offers `source` to the threads; `first`: before those offered already.
    void Add(Source& source, bool first = false);
    // Takes `source` away; returns once no thread runs a job of it.
    void Remove(Source& source);
    // A source has work again, `jobs` of them: the threads that look for work look again, and as
    // many as there are jobs of those asleep wake (the others would only find nothing and sleep).
    void Wake(std::size_t jobs = static_cast<std::size_t>(-1));

    // The calling thread takes work as the threads here do, until `stop` is true and StopServing
    // was called after it turned so.
    void Serve(const std::atomic<bool>& stop);
    void StopServing();

    // The threads that a conversion held to `workers` threads in all (0: as many as the program
    // may use processors) starts beside the calling one: never more than the processors the
    // program may use give room for, none where it may use one.
    static unsigned BesideTheCaller(unsigned workers);

private:
    void StartThreads();
    // Takes work until the workers end, or `stop` (when given) is true.
    void Work(const std::atomic<bool>* stop);
    // Runs one job of the first source that has one; false when none had.
    bool RunSomething();

    std::mutex mutex_;
    std::condition_variable changed_; // the generation moved, or a source being removed lost its last user
    std::vector<Source*> sources_;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<int> sleepers_{0};
    std::atomic<bool> quit_{false};
    std::atomic<unsigned> planned_;    // threads of their own
    std::atomic<unsigned> serving_{0}; // threads serving from outside
    bool started_ = false;             // under mutex_
    std::vector<std::thread> threads_;
};

// Tells one waiting thread that something it waits for may have changed: it looks again for a
// while before it sleeps, so that work of tens of microseconds is not slowed by sleeps and wake-ups.
class WakeSignal {
public:
    // How many times Notify was called: what a wait takes as seen.
    std::uint64_t Count() const { return count_.load(std::memory_order_acquire); }
    void Notify();
    // Returns once Notify was called after `seen` was counted, or after about `longest`.
    void WaitPast(std::uint64_t seen, std::chrono::milliseconds longest);

private:
    std::atomic<std::uint64_t> count_{0};
    std::atomic<int> sleepers_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
};

} // namespace genioconv
