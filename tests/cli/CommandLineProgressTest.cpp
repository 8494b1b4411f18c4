#include "TestFiles.h"
#include "cli/CommandLineRun.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace genioconv;
using genioconv::testing::RunGenioconv;
using genioconv::testing::RunResult;
namespace fs = std::filesystem;

namespace {

constexpr int PointLines = 300'000;

// A file long enough for its conversion to report progress: one 3d string of many points. Made
// once in this program's folder and put there whole, so that no test reads it half-written.
const fs::path& LargeFile() {
    static const fs::path path = [] {
        const fs::path made = genioconv::testing::FreshFolder("cli-progress") / "survey.12da";
        std::ostringstream text;
        text << "model \"Survey\"\n{\n  string 3d {\n    name \"pts\"\n    data {\n";
        for (int k = 0; k < PointLines; ++k)
            text << "      " << 1000 + k << ".5 2000.25 50.125\n";
        text << "    }\n  }\n}\n";
        genioconv::testing::WriteWhole(made, text.str());
        return made;
    }();
    return path;
}

// Each run writes an output of its own name.
fs::path OutputOf(const std::string& run) {
    return LargeFile().parent_path() / (run + ".mos");
}

RunResult Convert(const std::string& run, bool errIsTerminal, std::vector<std::string> extra = {}) {
    std::vector<std::string> words = {"genioconv", "-f", "-o", OutputOf(run).string(), LargeFile().string()};
    words.insert(words.end(), extra.begin(), extra.end());
    return RunGenioconv(words, errIsTerminal);
}

} // namespace

TEST(CommandLineProgress, ATerminalSeesTheFigureGrowThenWipedBeforeTheSummary) {
    const RunResult run = Convert("terminal", true);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string prefix = "\rgenioconv: converting " + LargeFile().string() + ": ";
    std::vector<int> percents;
    for (std::size_t at = run.Err.find(prefix); at != std::string::npos; at = run.Err.find(prefix, at + 1))
        percents.push_back(std::stoi(run.Err.substr(at + prefix.size())));
    // Reports come every 65536 lines of the 300,000 or so: at least four, each figure larger.
    ASSERT_GE(percents.size(), 4u) << run.Err;
    for (std::size_t k = 1; k < percents.size(); ++k)
        EXPECT_GT(percents[k], percents[k - 1]);
    EXPECT_LT(percents.back(), 100);
    // The line is wiped once, and the summary starts on a clean line.
    const std::string wipe = "\r\033[K";
    const std::size_t wiped = run.Err.find(wipe);
    ASSERT_NE(wiped, std::string::npos);
    EXPECT_EQ(run.Err.find(wipe, wiped + 1), std::string::npos);
    EXPECT_EQ(run.Err.substr(wiped + wipe.size()),
              "genioconv: wrote 1 design string from 1 model to " + OutputOf("terminal").string() + "\n");
}

TEST(CommandLineProgress, NeverShownOffATerminalOrWhenQuiet) {
    const RunResult script = Convert("script", false);
    ASSERT_EQ(script.Status, 0);
    EXPECT_EQ(script.Err.find('\r'), std::string::npos) << script.Err;
    EXPECT_EQ(script.Err.rfind("genioconv: wrote ", 0), 0u);

    const RunResult quiet = Convert("quiet", true, {"--quiet"});
    ASSERT_EQ(quiet.Status, 0);
    EXPECT_EQ(quiet.Err, "");
}
