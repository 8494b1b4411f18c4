#include "convert/FilePlan.h"

#include "base/Basics.h"
#include "convert/Assembly.h"

#include <new>

namespace genioconv {

FilePlan CollectFilePlan(const InputLines& lines, const std::atomic<bool>& stop) {
    ModelSelection everything;
    for (const ModelEntry& model : ListModels(lines))
        everything.Select(model.HeaderLine);
    PlanCollector collector;
    FilePlan plan;
    try {
        OutputAssembly assembly({false, &collector, &stop}, std::nullopt, OutputLines::Discarding());
        assembly.Add(lines, everything);
    } catch (const RunError& error) {
        // What converted before the unreadable value is still worth seeing.
        plan.Failure =
            (error.Line() > 0 ? "line " + std::to_string(error.Line()) + ": " : std::string()) + error.what();
    } catch (const std::bad_alloc&) {
        plan.Failure = "Out of memory";
    }
    plan.Strings = collector.Take();
    return plan;
}

} // namespace genioconv
