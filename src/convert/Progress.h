// How far the conversion of a large file has come, told to the user now and then.
#pragma once

#include "convert/UserInterface.h"

#include <atomic>
#include <cstddef>
#include <limits>

namespace genioconv {

// Thrown where the run notices that the user asked to stop it; the run ends without saving and
// without a box. Not a std::exception, so that no handler of failures takes it for one.
struct RunCancelled {};

// Counts the input lines that the conversion has passed and tells the user interface every
// ReportStep lines: often enough for a window to stay responsive and a figure to move, never per
// line. A file shorter than one step is converted without a word. A run with a stop flag of its
// own (a conversion in the background) looks at it at the same steps and between strings.
class ProgressMeter {
public:
    static constexpr std::size_t ReportStep = std::size_t{1} << 16;

    ProgressMeter() = default;
    ProgressMeter(UserInterface* ui, std::size_t lineCount, const std::atomic<bool>* stop = nullptr)
        : ui_(ui), stop_(stop), total_(lineCount),
          next_((ui || stop) && lineCount > ReportStep ? ReportStep : Never) {}

    // The conversion has reached input line `line` (0-based).
    void AtLine(std::size_t line) {
        if (line >= next_)
            Report(line);
    }

    // Between strings: ends the run when the user asked to stop it, or its stop flag is set.
    void CheckCancel() const {
        if ((stop_ && stop_->load(std::memory_order_relaxed)) || (ui_ && ui_->CancelRequested()))
            throw RunCancelled{};
    }

    // The conversion is over: a meter that said anything says that all is done.
    void Finish() {
        if (reported_)
            ui_->ShowProgress(total_, total_);
        reported_ = false;
        next_ = Never;
    }

private:
    static constexpr std::size_t Never = std::numeric_limits<std::size_t>::max();

    void Report(std::size_t line) {
        if (ui_) {
            reported_ = true;
            ui_->ShowProgress(line, total_);
        }
        next_ = line + ReportStep;
        CheckCancel();
    }

    UserInterface* ui_ = nullptr;
    const std::atomic<bool>* stop_ = nullptr;
    std::size_t total_ = 0;
    std::size_t next_ = Never;
    bool reported_ = false;
};

} // namespace genioconv
