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

// A file long enough for its conversion to report progress: one 3d string of many points.
fs::path LargeFile() {
    const fs::path folder = fs::temp_directory_path() / "genioconv-cli-progress";
    fs::create_directories(folder);
    const fs::path path = folder / "survey.12da";
    if (!fs::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        out << "model \"Survey\"\n{\n  string 3d {\n    name \"pts\"\n    data {\n";
        for (int k = 0; k < PointLines; ++k)
            out << "      " << 1000 + k << ".5 2000.25 50.125\n";
        out << "    }\n  }\n}\n";
    }
    return path;
}

RunResult Convert(bool errIsTerminal, std::vector<std::string> extra = {}) {
    const fs::path input = LargeFile();
    const std::string output = (input.parent_path() / "survey.mos").string();
    std::vector<std::string> words = {"genioconv", "-f", "-o", output, input.string()};
    words.insert(words.end(), extra.begin(), extra.end());
    return RunGenioconv(words, errIsTerminal);
}

} // namespace

TEST(CommandLineProgress, ATerminalSeesTheFigureGrowThenWipedBeforeTheSummary) {
    const RunResult run = Convert(true);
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
    EXPECT_EQ(run.Err.substr(wiped + wipe.size()), "genioconv: wrote 1 design string from 1 model to " +
                                                       (LargeFile().parent_path() / "survey.mos").string() +
                                                       "\n");
}

TEST(CommandLineProgress, NeverShownOffATerminalOrWhenQuiet) {
    const RunResult script = Convert(false);
    ASSERT_EQ(script.Status, 0);
    EXPECT_EQ(script.Err.find('\r'), std::string::npos) << script.Err;
    EXPECT_EQ(script.Err.rfind("genioconv: wrote ", 0), 0u);

    const RunResult quiet = Convert(true, {"--quiet"});
    ASSERT_EQ(quiet.Status, 0);
    EXPECT_EQ(quiet.Err, "");
}
