// How far the conversion of a large file has come, told now and then, and the wish to stop it.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <limits>

namespace genioconv {

// Thrown where the run notices that it is to stop (the user's Cancel, a stop flag); the run ends
// without saving and without a box. Not a std::exception, so that no handler of failures takes it
// for one.
struct RunCancelled {};

// How a conversion tells of its progress and hears of a wish to stop it; each part may be empty.
struct ProgressHooks {
    // `done` of `total` input lines of the input being converted: now and then while it is
    // converted (never per line, and not at all for a small input), and once more with
    // done == total when it is over.
    std::function<void(std::size_t done, std::size_t total)> Report;
    // True once the run is to stop: the run then throws RunCancelled.
    std::function<bool()> Cancelled;
};

// Counts the input lines that the conversion has passed and reports every ReportStep lines:
// often enough for a window to stay responsive and a figure to move, never per line. A file
// shorter than one step is converted without a word. The wish to stop is heard at the same steps
// and between strings.
class ProgressMeter {
public:
    static constexpr std::size_t ReportStep = std::size_t{1} << 16;

    ProgressMeter() = default;
    ProgressMeter(const ProgressHooks* hooks, std::size_t lineCount, const std::atomic<bool>* stop = nullptr)
        : hooks_(hooks && (hooks->Report || hooks->Cancelled) ? hooks : nullptr), stop_(stop),
          total_(lineCount), next_((hooks_ || stop) && lineCount > ReportStep ? ReportStep : Never) {}

    // The conversion has reached input line `line` (0-based).
    void AtLine(std::size_t line) {
        if (line >= next_)
            Report(line);
    }

    // Between strings: ends the run when it is to stop.
    void CheckCancel() const {
        if ((stop_ && stop_->load(std::memory_order_relaxed)) ||
            (hooks_ && hooks_->Cancelled && hooks_->Cancelled()))
            throw RunCancelled{};
    }

    // The conversion is over: a meter that said anything says that all is done.
    void Finish() {
        if (reported_)
            hooks_->Report(total_, total_);
        reported_ = false;
        next_ = Never;
    }

private:
    static constexpr std::size_t Never = std::numeric_limits<std::size_t>::max();

    void Report(std::size_t line) {
        if (hooks_ && hooks_->Report) {
            reported_ = true;
            hooks_->Report(line, total_);
        }
        next_ = line + ReportStep;
        CheckCancel();
    }

    const ProgressHooks* hooks_ = nullptr;
    const std::atomic<bool>* stop_ = nullptr;
    std::size_t total_ = 0;
    std::size_t next_ = Never;
    bool reported_ = false;
};

} // namespace genioconv
