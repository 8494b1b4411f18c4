// The plan of a whole file while the user is still choosing its models: every string that its
// convertible models write, made by the same conversion as a run, in the background.
#pragma once

#include "plan/Plan.h"
#include "reader/InputLines.h"

#include <atomic>
#include <string>
#include <vector>

namespace genioconv {

// A model whose strings end early in the plan, and why.
struct FilePlanStop {
    // The model's name as the converter has it (Windows-1252); empty when the whole plan ends there
    // (the file changed while it was read, memory ran out).
    std::string Model;
    // The message of the value that could not be read, with its line ("line 7: '1,5' is not a
    // valid floating point value").
    std::string Message;
};

struct FilePlan {
    // In the order a run that ticked every model would write them, each under its model's name.
    std::vector<PlanString> Strings;
    // Why the strings end early: the message of the first stop; empty when every model converted.
    std::string Failure;
    // Every model that stopped early, in file order. A run that ticks such a model ends at its
    // unreadable value; a run that leaves it unticked converts the others, so the plan goes on
    // with the models after it.
    std::vector<FilePlanStop> Stops;
};

// Converts every model that the model selection lists, keeping the strings for the plan drawing;
// no GENIO text is kept (nor its numbers formatted). Safe on a thread of its own while other threads read the
// same lines. Throws RunCancelled soon after `stop` turns true (between strings, and every
// ProgressMeter::ReportStep lines within a long one).
FilePlan CollectFilePlan(const InputLines& lines, const std::atomic<bool>& stop);

} // namespace genioconv
