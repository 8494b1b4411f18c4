#include "convert/FilePlan.h"

#include "base/Basics.h"
#include "convert/Assembly.h"

#include <new>
#include <string>

namespace genioconv {

FilePlan CollectFilePlan(const InputLines& lines, const std::atomic<bool>& stop) {
    const std::vector<ModelEntry> models = ListModels(lines);
    // The preview may be zoomed in: it keeps every point.
    PlanCollector collector(PlanCollector::EveryPoint{});
    FilePlan plan;
    OutputAssembly assembly({false, &collector, &stop, false, {}}, std::nullopt, OutputLines::Discarding());
    // The models from `first` on; after a model that stops early, the ones after it.
    std::size_t first = 0;
    while (first < models.size()) {
        ModelSelection selection;
        for (std::size_t k = first; k < models.size(); ++k)
            selection.Select(models[k].HeaderLine);
        FilePlanStop stopped;
        try {
            assembly.Add(lines, selection);
            break;
        } catch (const RunError& error) {
            // What converted before the unreadable value is still worth seeing.
            stopped.Message =
                (error.Line() > 0 ? "line " + std::to_string(error.Line()) + ": " : std::string()) +
                error.what();
            // The model that holds the line (header lines count from 0, error lines from 1); a
            // failure without a line, or before every model, ends the plan.
            std::size_t holder = models.size();
            for (std::size_t k = first; k < models.size() && error.Line() > 0; ++k) {
                if (models[k].HeaderLine < static_cast<std::size_t>(error.Line()))
                    holder = k;
            }
            if (holder < models.size() && !lines.BytesLost()) {
                stopped.Model = models[holder].Name;
                first = holder + 1;
            } else {
                first = models.size();
            }
        } catch (const std::bad_alloc&) {
            stopped.Message = "Out of memory";
            first = models.size();
        }
        if (plan.Failure.empty())
            plan.Failure = stopped.Message;
        plan.Stops.push_back(std::move(stopped));
    }
    plan.Strings = collector.Take();
    return plan;
}

} // namespace genioconv
