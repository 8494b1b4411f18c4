// A conversion on several workers (strings converted side by side, each into records of its own,
// written in file order by the calling thread; a large block of points shared in pieces) gives what
// one worker gives: the same bytes, the same warnings in the same order, the same plan, the same
// first failure. The call keeps its contract meanwhile: every callback on the calling thread, one
// at a time; the threads of a call never more than it may use.
#include "TestFiles.h"
#include "convert/Conversion.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

using namespace genioconv;
namespace fs = std::filesystem;

namespace {

const fs::path Source = GENIOCONV_SOURCE_DIR;

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `count` point lines; `odd` returns, for a line number, a line to put in its place (or "").
template <class Odd> std::string PointLines(int count, Odd odd) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        const std::string special = odd(k);
        text += special.empty() ? "      " + std::to_string(1000 + k) + ".25 " +
                                      std::to_string(2000 + k % 97) + ".5 " + std::to_string(k % 13) + ".125"
                                : special;
        text += '\n';
    }
    return text;
}

std::string Plain(int count) {
    return PointLines(count, [](int) { return std::string(); });
}

// Strings of every point kind, named and unnamed, names repeated (shared labels), blocks from a
// few lines to several rounds of the split, with lines that warn in both halves of a block.
std::string ManyKinds() {
    std::string text = "model \"Survey\"\n{\n";
    const auto string = [&](const std::string& head, const std::string& block, const std::string& lines) {
        text += "  string " + head + "\n    " + block + " {\n" + lines + "    }\n  }\n";
    };
    string("3d {\n    name \"Kerb\"", "data", Plain(500));
    string("3d {", "data", Plain(300)); // unnamed: Auto1
    string("2d {\n    name \"Kerbline\"\n    z 12.5", "data", Plain(1000));
    string("super {\n    name \"Edge\"", "data_3d", Plain(20000));
    string("3d {\n    name \"Warned\"", "data", PointLines(900, [](int k) {
               return k == 10 || k == 700   ? std::string("      0 0 5")
                      : k == 20 || k == 800 ? std::string("      12.5")
                                            : std::string();
           }));
    string("interface {\n    name \"Cut\"", "data", Plain(257));
    // Lines of other shapes among the usual ones, read the general way: blank lines, a word for a
    // missing level, an exponent, a sign, tabs, a value with more digits than a double holds.
    string("3d {\n    name \"Mixed\"", "data", PointLines(700, [](int k) {
               switch (k % 100) {
               case 13: return std::string("      ");
               case 21: return std::string("      1000.5 2000.25 null");
               case 34: return std::string("      1.0005e3 2000.25 7");
               case 55: return std::string("      +1000.5 -2000.25 7");
               case 71: return std::string("\t1000.5 2000.25\t");
               case 89: return std::string("      1000.123456789012345678 2000.25 7");
               default: return std::string();
               }
           }));
    string("3d {", "data", Plain(129));                  // Auto2
    string("3d {\n    name \"Kerb\"", "data", Plain(3)); // too small to split
    text += "}\n";
    return text;
}

// One string whose block holds unreadable numbers at the given lines of the block.
std::string Unreadable(int count, std::vector<int> bad) {
    return "model \"M\"\n{\n  string 3d {\n    name \"S\"\n    data {\n" +
           PointLines(count,
                      [&](int k) {
                          for (const int b : bad)
                              if (k == b)
                                  return std::string("      10 20 3,5");
                          return std::string();
                      }) +
           "    }\n  }\n}\n";
}

struct Result {
    int Status;
    std::string Output;
    std::string Plan;
    std::vector<std::string> Warnings;
    std::string Failure;
};

Result ConvertWith(unsigned workers, const fs::path& input, const fs::path& folder, bool plot) {
    ConversionOptions options;
    options.Inputs = {input.string()};
    options.Output = (folder / ("out" + std::to_string(workers) + ".mos")).string();
    if (plot)
        options.Plot = (folder / ("plan" + std::to_string(workers) + ".svg")).string();
    options.Workers = workers;
    options.Force = true;
    const ConversionReport report = Convert(options);
    Result outcome{report.ExitStatus, ReadWhole(options.Output), plot ? ReadWhole(options.Plot) : "", {}, ""};
    for (const InputReport& in : report.Inputs) {
        for (const StringWarning& w : in.Summary.Warnings)
            outcome.Warnings.push_back(w.Name + ":" + std::to_string(w.Line) + ": " + w.Text);
        outcome.Failure += in.Failure.Message + " at " + std::to_string(in.Failure.Line);
    }
    return outcome;
}

} // namespace

// A file of points of more than a few megabytes: its strings go to the workers from the first on.
std::string LargeSurvey() {
    std::string text;
    for (int m = 0; m < 4; ++m) {
        text += "model \"Survey " + std::to_string(m) + "\"\n{\n";
        for (int s = 0; s < 40; ++s)
            text += "  string 3d {\n    name \"P" + std::to_string(m) + "-" + std::to_string(s) +
                    "\"\n    data {\n" + Plain(300 + 37 * s) + "    }\n  }\n";
        text += "}\n";
    }
    return text;
}

TEST(SeveralWorkers, GiveWhatOneWorkerGives) {
    const fs::path folder = genioconv::testing::FreshFolder("several-workers");
    const struct {
        const char* What;
        std::string Text; // "" for a file of the source tree
        fs::path File;
        int Status;
        long FailureLine; // point line k of Unreadable is file line 6 + k
    } cases[] = {
        {"every point kind, warnings in both halves", ManyKinds(), {}, ExitWritten, -1},
        {"a large input", LargeSurvey(), {}, ExitWritten, -1},
        {"an unreadable number in the later half", Unreadable(600, {450}), {}, ExitFailed, 456},
        {"unreadable numbers in both halves: the first", Unreadable(600, {500, 100}), {}, ExitFailed, 106},
        {"an unreadable number in a later round", Unreadable(30000, {20000}), {}, ExitFailed, 20006},
        {"unreadable numbers in two chunks near the end of a round: the first",
         Unreadable(4000, {3900, 3000}),
         {},
         ExitFailed,
         3006},
        {"an unreadable number in a late piece of a large block",
         Unreadable(40000, {33000}),
         {},
         ExitFailed,
         33006},
        {"the example", "", Source / "examples" / "demo.12da", ExitWritten, -1},
        {"a current export", "", Source / "tests" / "e2e" / "modern.12da", ExitWritten, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        fs::path input = c.File;
        if (input.empty()) {
            input = folder / "site.12da";
            std::ofstream(input, std::ios::binary) << c.Text;
        }
        const Result one = ConvertWith(1, input, folder, c.Status == ExitWritten);
        EXPECT_EQ(one.Status, c.Status) << one.Failure;
        if (c.FailureLine > 0) {
            EXPECT_NE(one.Failure.find(" at " + std::to_string(c.FailureLine)), std::string::npos)
                << one.Failure;
        }
        for (const unsigned workers : {2u, 4u}) {
            SCOPED_TRACE(workers);
            const Result several = ConvertWith(workers, input, folder, c.Status == ExitWritten);
            EXPECT_EQ(several.Status, one.Status);
            EXPECT_TRUE(several.Output == one.Output); // (megabytes: not printed)
            EXPECT_TRUE(several.Plan == one.Plan);
            EXPECT_EQ(several.Warnings, one.Warnings);
            EXPECT_EQ(several.Failure, one.Failure);
        }
    }
    // The file of every kind: the four lines that warn (two in each half of their block), in order.
    std::ofstream(folder / "site.12da", std::ios::binary) << ManyKinds();
    const Result kinds = ConvertWith(2, folder / "site.12da", folder, false);
    std::vector<std::string> warned;
    for (const std::string& warning : kinds.Warnings)
        if (warning.rfind("Warned:", 0) == 0)
            warned.push_back(warning);
    ASSERT_EQ(warned.size(), 4u);
    EXPECT_NE(warned[0].find("x = 0, y = 0"), std::string::npos);
    EXPECT_NE(warned[1].find("needs x and y"), std::string::npos);
    EXPECT_NE(warned[2].find("x = 0, y = 0"), std::string::npos);
    EXPECT_NE(warned[3].find("needs x and y"), std::string::npos);
    fs::remove_all(folder);
}

namespace {

// The threads of this process now; 0 where the system does not say.
std::size_t ThreadsNow() {
#if defined(__linux__)
    std::error_code error;
    std::size_t count = 0;
    for (fs::directory_iterator at("/proc/self/task", error), end; !error && at != end; at.increment(error))
        ++count;
    return error ? 0 : count;
#else
    return 0;
#endif
}

// The threads of this process once they are settled: a thread is started and joined first, so
// that a runtime keeping a thread of its own once there are several (the thread sanitizer's) has
// it running, and the count is taken once the joined thread has left the system's list.
std::size_t SettledThreads() {
    std::thread([] {}).join();
    std::size_t count = ThreadsNow();
    for (int tries = 0; tries < 100; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::size_t again = ThreadsNow();
        if (again == count)
            break;
        count = again;
    }
    return count;
}

// A call with every callback, each of which checks that it runs on the calling thread and alone,
// and counts the threads of the process while it runs.
struct Watched {
    std::atomic<int> Inside{0};
    bool OnCaller = true;
    bool Alone = true;
    std::size_t MostThreads = 0;
    std::size_t Progresses = 0;
    std::size_t Notices = 0;
    bool ProgressGrows = true;
    std::uint64_t LastDone = 0;
    int CancelAfterProgresses = -1; // a wish to stop once this many progresses were told

    ConversionReport Run(ConversionOptions options) {
        const std::thread::id caller = std::this_thread::get_id();
        const auto enter = [this, caller] {
            OnCaller = OnCaller && std::this_thread::get_id() == caller;
            Alone = Alone && Inside.fetch_add(1) == 0;
            MostThreads = std::max(MostThreads, ThreadsNow());
        };
        const auto leave = [this] { Inside.fetch_sub(1); };
        options.Progress = [=, this](const ConversionProgress& progress) {
            enter();
            ++Progresses;
            ProgressGrows = ProgressGrows && progress.BytesDone >= LastDone;
            LastDone = progress.BytesDone;
            leave();
        };
        options.NoticeFound = [=, this](const std::string&, const Notice&) {
            enter();
            ++Notices;
            leave();
        };
        options.Cancelled = [=, this] {
            enter();
            leave();
            return CancelAfterProgresses >= 0 &&
                   Progresses >= static_cast<std::size_t>(CancelAfterProgresses);
        };
        options.InputDone = [=, this](const InputReport&) {
            enter();
            leave();
        };
        return Convert(options);
    }
};

} // namespace

TEST(SeveralWorkers, EveryCallbackOnTheCallingThreadAndTheThreadsBounded) {
    const fs::path folder = genioconv::testing::FreshFolder("several-workers-calls");
    std::ofstream(folder / "large.12da", std::ios::binary) << LargeSurvey();
    std::ofstream(folder / "kinds.12da", std::ios::binary) << ManyKinds();
    std::ofstream(folder / "warned.12da", std::ios::binary) << Unreadable(3000, {});
    const std::size_t before = SettledThreads();
    const struct {
        const char* What;
        std::vector<std::string> Inputs;
        bool Merge;
        unsigned Workers;
    } cases[] = {
        {"one input, two workers", {"large.12da"}, false, 2},
        {"one input, four workers", {"large.12da"}, false, 4},
        {"three inputs side by side, four workers", {"large.12da", "kinds.12da", "warned.12da"}, false, 4},
        {"three inputs merged, three workers", {"large.12da", "kinds.12da", "warned.12da"}, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        ConversionOptions options;
        for (const std::string& input : c.Inputs)
            options.Inputs.push_back((folder / input).string());
        options.Output = c.Merge ? (folder / "merged.mos").string() : (folder / "out").string();
        fs::create_directories(folder / "out");
        options.Merge = c.Merge;
        options.Force = true;
        options.Workers = c.Workers;
        Watched watched;
        const ConversionReport report = watched.Run(options);
        EXPECT_EQ(report.ExitStatus, ExitWritten) << report.Failure.Message;
        EXPECT_TRUE(watched.OnCaller);
        EXPECT_TRUE(watched.Alone);
        EXPECT_GT(watched.Progresses, 1u);
        EXPECT_TRUE(watched.ProgressGrows || c.Inputs.size() > 1);
        EXPECT_GT(watched.Notices, 0u);
        if (before > 0) {
            // One input: the calling thread and the workers beside it; side by side the calling
            // thread only tells how far they have come, beside the workers.
            const std::size_t most = before + c.Workers - (c.Inputs.size() == 1 || c.Merge ? 1 : 0);
            EXPECT_LE(watched.MostThreads, most);
        }
    }
    fs::remove_all(folder);
}

TEST(SeveralWorkers, InputsSideBySideGiveWhatOneWorkerGives) {
    // The threads of inputs done help those still converting: the outputs and each input's notices,
    // in order, are those of one worker.
    const fs::path folder = genioconv::testing::FreshFolder("several-workers-side-by-side");
    std::ofstream(folder / "large.12da", std::ios::binary) << LargeSurvey();
    std::ofstream(folder / "kinds.12da", std::ios::binary) << ManyKinds();
    std::ofstream(folder / "warned.12da", std::ios::binary) << Unreadable(3000, {});
    std::ofstream(folder / "failing.12da", std::ios::binary) << Unreadable(30000, {20000});
    const std::vector<std::string> names = {"large", "kinds", "warned", "failing"};
    struct Run {
        std::vector<std::string> Outputs;
        std::vector<std::string> Notices;
        std::vector<int> Statuses;
    };
    const auto run = [&](unsigned workers) {
        const fs::path into = folder / ("out" + std::to_string(workers));
        fs::create_directories(into);
        ConversionOptions options;
        for (const std::string& name : names)
            options.Inputs.push_back((folder / (name + ".12da")).string());
        options.Output = into.string();
        options.Force = true;
        options.Workers = workers;
        Run result;
        options.NoticeFound = [&](const std::string& input, const Notice& notice) {
            result.Notices.push_back(fs::path(input).filename().string() + ": " +
                                     (notice.Warning
                                          ? notice.Warning->Text + " " + std::to_string(notice.Warning->Line)
                                          : notice.Dropped->Reason));
        };
        const ConversionReport report = Convert(options);
        for (const InputReport& input : report.Inputs)
            result.Statuses.push_back(input.ExitStatus);
        for (const std::string& name : names)
            result.Outputs.push_back(ReadWhole(into / (name + ".mos")));
        return result;
    };
    const Run one = run(1);
    EXPECT_EQ(one.Statuses, (std::vector<int>{ExitWritten, ExitWritten, ExitWritten, ExitFailed}));
    EXPECT_TRUE(one.Outputs.back().empty()); // nothing saved of the failing input
    for (const unsigned workers : {2u, 3u, 8u}) {
        SCOPED_TRACE(workers);
        const Run several = run(workers);
        EXPECT_EQ(several.Statuses, one.Statuses);
        EXPECT_TRUE(several.Outputs == one.Outputs);
        EXPECT_EQ(several.Notices, one.Notices);
    }
    fs::remove_all(folder);
}

TEST(SeveralWorkers, AWishToStopIsHeardAndNothingIsSaved) {
    const fs::path folder = genioconv::testing::FreshFolder("several-workers-stop");
    std::ofstream(folder / "large.12da", std::ios::binary) << LargeSurvey();
    for (const unsigned workers : {1u, 4u}) {
        SCOPED_TRACE(workers);
        ConversionOptions options;
        options.Inputs = {(folder / "large.12da").string()};
        options.Output = (folder / "stopped.mos").string();
        options.Workers = workers;
        Watched watched;
        watched.CancelAfterProgresses = 1;
        const ConversionReport report = watched.Run(options);
        EXPECT_EQ(report.Inputs.at(0).End, Outcome::Cancelled);
        EXPECT_FALSE(fs::exists(folder / "stopped.mos"));
        EXPECT_TRUE(watched.OnCaller);
        // Stopped soon after the wish: long before the whole file was told of.
        EXPECT_LT(watched.Progresses, 6u);
    }
    fs::remove_all(folder);
}

#if defined(__linux__)

TEST(SeveralWorkers, OnOneAllowedProcessorNothingIsStartedBesideTheCaller) {
    const fs::path folder = genioconv::testing::FreshFolder("several-workers-one");
    std::ofstream(folder / "large.12da", std::ios::binary) << LargeSurvey();
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    // The mask is this thread's, and the test's alone: it is put back however the test ends.
    struct Restore {
        const cpu_set_t& mask;
        ~Restore() { sched_setaffinity(0, sizeof mask, &mask); }
    } restore{before};
    int first = 0;
    while (!CPU_ISSET(first, &before))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const std::size_t threads = SettledThreads();
    for (const unsigned workers : {0u, 8u}) {
        SCOPED_TRACE(workers);
        ConversionOptions options;
        options.Inputs = {(folder / "large.12da").string()};
        options.Output = (folder / "one.mos").string();
        options.Force = true;
        options.Workers = workers;
        Watched watched;
        EXPECT_EQ(watched.Run(options).ExitStatus, ExitWritten);
        EXPECT_EQ(watched.MostThreads, threads);
    }
    fs::remove_all(folder);
}

#endif
