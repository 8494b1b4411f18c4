// The plan preview's own work on a file: the time from the model selection dialog opening (the
// file loaded and its models listed) to the plan's first drawing, as the desktop program does it
// (every listed model converted for the plan without GENIO text, then the drawing built for the
// dialog's plan). Prints the load and the preview times in seconds:
//   preview FILE.12da
#include "convert/FileIO.h"
#include "convert/FilePlan.h"
#include "plan/PlanDrawing.h"
#include "reader/Scanning.h"

#include <atomic>
#include <chrono>
#include <cstdio>

using namespace genioconv;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: preview FILE.12da\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point from) {
        return std::chrono::duration<double>(Clock::now() - from).count();
    };
    const Clock::time_point start = Clock::now();
    const InputLines lines = LoadInputLines(argv[1]);
    const std::size_t models = ListModels(lines).size();
    const double load = seconds(start);

    const Clock::time_point open = Clock::now();
    const std::atomic<bool> stop{false};
    const FilePlan plan = CollectFilePlan(lines, stop);
    PlanView view;
    view.Width = 420; // the plan's size in the dialog as it opens
    view.Height = 346;
    view.PanelWidth = 147;
    const PlanDrawing drawing = BuildPlanDrawing(plan.Strings, view);
    const double preview = seconds(open);
    std::size_t points = 0;
    for (const PlanPolyline& line : drawing.Polylines)
        points += line.Points.size();
    std::printf("load %.3f preview %.3f models %zu strings %zu drawn points %zu\n", load, preview, models,
                plan.Strings.size(), points);
    return 0;
}
