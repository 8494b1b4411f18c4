// A quick measure of the plan drawing on survey-sized input (not a test; built with
// GENIOCONV_BUILD_BENCH): strings of 500 points wandering over a 5 km site, about 4 million
// points in all, as bench/generate.py writes them, plus a few alignments; and one string of 4
// million points. Prints the time of each step, the points kept and the SVG's size.
//   plan_bench [OUTPUT.svg]
#include "plan/Svg.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace genioconv;

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

PlanString Road(int k, std::mt19937& rng) {
    // A road of straights joined by arcs, a station every 5 units, a tangent point at each change.
    std::uniform_real_distribution<double> turn(-0.8, 0.8);
    PlanString s;
    s.Model = "Roads";
    s.Name = "MC0" + std::to_string(k);
    s.Kind = PlanStringKind::Alignment;
    double x = 300500 + 800.0 * k;
    double y = 6200300;
    double heading = 0.3 + 0.2 * k;
    double chainage = 0;
    for (int element = 0; element < 16; ++element) {
        const bool arc = element % 2 == 1;
        const double length = arc ? 150 : 250;
        const double curvature = arc ? turn(rng) / length : 0;
        s.TangentPoints.push_back({x, y, chainage, arc ? "PC  " : (element == 0 ? "    " : "PT  ")});
        for (double run = 0; run < length; run += 5) {
            s.Points.push_back({x, y});
            s.Chainages.push_back(chainage);
            x += 5 * std::sin(heading + 2.5 * curvature);
            y += 5 * std::cos(heading + 2.5 * curvature);
            heading += 5 * curvature;
            chainage += 5;
        }
    }
    s.Points.push_back({x, y});
    s.Chainages.push_back(chainage);
    return s;
}

void Measure(const char* what, std::vector<PlanString> strings, const char* svgPath) {
    std::size_t points = 0;
    for (const PlanString& s : strings)
        points += s.Points.size();
    auto start = Clock::now();
    PlanCollector collector;
    for (PlanString& s : strings)
        collector.Add(std::move(s));
    const double collect = Milliseconds(start);
    start = Clock::now();
    const PlanDrawing drawing = BuildPlanDrawing(collector.Strings());
    const double build = Milliseconds(start);
    start = Clock::now();
    const std::string svg = WriteSvg(drawing);
    const double write = Milliseconds(start);
    start = Clock::now();
    const auto pick = PolylineAt(drawing, {500, 400});
    const double picking = Milliseconds(start);
    std::size_t kept = 0;
    for (const PlanPolyline& line : drawing.Polylines)
        kept += line.Points.size();
    std::printf("%s: %zu strings, %zu points\n  collect %.1f ms, build %.1f ms, SVG %.1f ms, pick %.2f ms%s\n"
                "  %zu points kept, SVG %.2f MB\n",
                what, collector.Strings().size(), points, collect, build, write, picking,
                pick ? "" : " (none)", kept, svg.size() / 1e6);
    if (svgPath)
        std::ofstream(svgPath, std::ios::binary) << svg;
}

} // namespace

int main(int argc, char** argv) {
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> site(0, 5000);
    std::uniform_real_distribution<double> step(-2, 2);

    std::vector<PlanString> survey;
    for (int model = 1; model <= 40; ++model) {
        for (int s = 0; s < 200; ++s) {
            PlanString string;
            string.Model = "Survey " + std::to_string(model);
            string.Name = "S" + std::to_string(model);
            string.Name += '-';
            string.Name += std::to_string(s);
            string.Kind = s % 10 == 9 ? PlanStringKind::InterfaceCut : PlanStringKind::Design;
            double x = 300000 + site(rng);
            double y = 6200000 + site(rng);
            string.Points.reserve(500);
            for (int i = 0; i < 500; ++i) {
                x += step(rng);
                y += step(rng);
                string.Points.push_back({x, y});
            }
            survey.push_back(std::move(string));
        }
    }
    for (int k = 0; k < 3; ++k)
        survey.push_back(Road(k, rng));
    Measure("survey", std::move(survey), argc > 1 ? argv[1] : nullptr);

    PlanString walk;
    walk.Model = "Survey";
    walk.Name = "one long string";
    double x = 302500;
    double y = 6202500;
    walk.Points.reserve(4'000'000);
    for (int i = 0; i < 4'000'000; ++i) {
        x += step(rng);
        y += step(rng);
        walk.Points.push_back({x, y});
    }
    std::vector<PlanString> one;
    one.push_back(std::move(walk));
    Measure("one string", std::move(one), nullptr);

    // A survey run back and forth over the site as one string: 1000 lines 5 apart, a point every
    // 5 along each, under a pixel apart in the picture.
    PlanString sweeps;
    sweeps.Model = "Survey";
    sweeps.Name = "sweeps";
    for (int line = 0; line < 1000; ++line) {
        for (int i = 0; i < 1000; ++i) {
            const int along = line % 2 == 0 ? i : 999 - i;
            sweeps.Points.push_back({300000 + 5.0 * along, 6200000 + 5.0 * line});
        }
    }
    std::vector<PlanString> swept;
    swept.push_back(std::move(sweeps));
    Measure("sweeps", std::move(swept), nullptr);
}
