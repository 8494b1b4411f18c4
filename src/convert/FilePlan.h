// The plan of a whole file while the user is still choosing its models: every string that its
// convertible models write, made by the same conversion as a run, in the background.
#pragma once

#include "plan/Plan.h"
#include "reader/InputLines.h"

#include <atomic>
#include <string>
#include <vector>

namespace genioconv {

struct FilePlan {
    // In the order a run that ticked every model would write them, each under its model's name.
    std::vector<PlanString> Strings;
    // Why the strings end early: the message of a value that could not be read, with its line
    // ("line 7: '1,5' is not a valid floating point value"); empty when every model converted.
    std::string Failure;
};

// Converts every model that the model selection lists, keeping the strings for the plan drawing;
// no GENIO text is kept (nor its numbers formatted). Safe on a thread of its own while other threads read the
// same lines. Throws RunCancelled soon after `stop` turns true (between strings, and every
// ProgressMeter::ReportStep lines within a long one).
FilePlan CollectFilePlan(const InputLines& lines, const std::atomic<bool>& stop);

} // namespace genioconv
