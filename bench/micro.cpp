// Micro-benchmarks of the hot functions: the number form, the number reader, fields, line
// preparation and the position query on a long alignment.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "genio/Records.h"
#include "geometry/HorizontalAlignment.h"
#include "reader/LineWords.h"
#include "reader/TextPrimitives.h"

using namespace genioconv;

namespace {

// The engine's seed is fixed, so each run formats the same 4096 numbers and its timings can be
// compared with earlier ones.
std::vector<double> Values() {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> coordinate(-1e7, 1e7);
    std::vector<double> values(4096);
    for (double& v : values)
        v = coordinate(rng);
    return values;
}

void FormatGenioRealBench(benchmark::State& state) {
    const std::vector<double> values = Values();
    char out[GenioRealWidth];
    std::size_t k = 0;
    for (auto _ : state) {
        // The mask takes the index back to 0 after 4095, which works only because Values() returns
        // 4096 numbers, a power of two.
        FormatGenioReal(values[k++ & 4095], out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(FormatGenioRealBench);

void ReadNumberBench(benchmark::State& state) {
    const char* texts[] = {"301234.567", "6201234.125", "123.456", "-0.25", "1.5E3"};
    std::size_t k = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadNumber(texts[k++ % 5]));
}
BENCHMARK(ReadNumberBench);

void NextFieldBench(benchmark::State& state) {
    std::string storage;
    for (auto _ : state) {
        // Set again in every pass, so the three calls start from the whole text whatever they do
        // to the view.
        std::string_view line = "      301234.567 6201234.125 123.456";
        for (int f = 0; f < 3; ++f)
            benchmark::DoNotOptimize(NextField(line, ' ', storage));
    }
}
BENCHMARK(NextFieldBench);

void LinePreparationBench(benchmark::State& state) {
    LineWords words;
    const std::string line = "      string super_alignment {   ";
    for (auto _ : state) {
        words.Split(line);
        benchmark::DoNotOptimize(words.HeaderWords());
    }
}
BENCHMARK(LinePreparationBench);

// A long alignment of straights and arcs, queried at chainages spread over it.
void PointAtBench(benchmark::State& state) {
    TIPList ips;
    // N legs need N + 1 points: Arg(100) gives 101, the 99 inner ones with arcs. A leg is
    // sqrt(400^2 + 150^2) = 427.2 long and an arc's tangent takes 300 * 150 / 400 = 112.5 of it,
    // so a straight of 202.2 is left between two arcs.
    for (int k = 0; k <= state.range(0); ++k) {
        TIPElement ip;
        ip.X = k * 400.0;
        ip.Y = (k % 2) ? 150.0 : 0.0;
        if (k > 0 && k < state.range(0)) {
            ip.Kind = ipArc;
            ip.Radius = 300;
        }
        ips.push_back(ip);
    }
    THorizontalAlignment h;
    h.BuildFromIPs(ips, 0);
    const double end = h.Elements.back().EndChainage;
    double ch = 0, x, y;
    for (auto _ : state) {
        ch += 7.3;
        // Wrapped before the query, so the chainage asked for stays below the alignment's end.
        if (ch >= end)
            ch = 0;
        h.PointAt(x, y, ch);
        benchmark::DoNotOptimize(x);
    }
    state.counters["elements"] = static_cast<double>(h.Elements.size());
}
BENCHMARK(PointAtBench)->Arg(100)->Arg(1000)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
