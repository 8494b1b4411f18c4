// An output that would replace its own input is refused, with or without --force, however the two
// names are spelled; the input is left exactly as it was.
#include "TestFiles.h"
#include "cli/CommandLineRun.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace genioconv;
using namespace genioconv::testing;
namespace fs = std::filesystem;

namespace {

const std::string Kerb =
    "model \"k\"\n{\n string 3d {\n  name kerb\n  data {\n   1 2 3\n   4 5 6\n  }\n }\n}\n";

// A scratch folder holding site.12da, its links, an input named .mos and an archive.
class OutputReplacesInput : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = FreshFolder(std::string("cli-same-file-") +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_ / "sub");
        std::ofstream(folder_ / "site.12da", std::ios::binary) << Kerb;
        std::ofstream(folder_ / "site.mos", std::ios::binary) << Kerb;
        fs::create_symlink(folder_ / "site.12da", folder_ / "link.12da");
        fs::create_hard_link(folder_ / "site.12da", folder_ / "hard.12da");
        fs::copy_file(GENIOCONV_E2E_DIR "/modern.12daz", folder_ / "modern.12daz");
        previous_ = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    fs::path folder_;
    fs::path previous_;
};

} // namespace

TEST_F(OutputReplacesInput, RefusedForEverySpellingWithOrWithoutForce) {
    const std::string dir = folder_.string();
    const std::string archiveBytes = ReadWhole(folder_ / "modern.12daz");
    struct Case {
        const char* what;
        std::string input;
        std::string output; // empty: no -o, the output beside the input
    } cases[] = {
        {"the same name", dir + "/site.12da", dir + "/site.12da"},
        {"through ./", dir + "/site.12da", dir + "/./site.12da"},
        {"through ..", dir + "/site.12da", dir + "/sub/../site.12da"},
        {"through a symbolic link", dir + "/site.12da", dir + "/link.12da"},
        {"the symbolic link as input", dir + "/link.12da", dir + "/site.12da"},
        {"through a hard link", dir + "/site.12da", dir + "/hard.12da"},
        {"relative names", "site.12da", "./sub/../site.12da"},
        {"an input named .mos and no output name", dir + "/site.mos", ""},
        {"an archive and its own name", dir + "/modern.12daz", dir + "/./modern.12daz"},
    };
    const std::vector<std::string> before = NamesIn(folder_);
    for (const Case& c : cases) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (force ? ", --force" : ""));
            fs::current_path(folder_);
            std::vector<std::string> words = {"genioconv"};
            if (force)
                words.push_back("--force");
            if (!c.output.empty())
                words.insert(words.end(), {"-o", c.output});
            words.push_back(c.input);
            const RunResult run = RunGenioconv(words);
            fs::current_path(previous_);

            EXPECT_EQ(run.Status, ExitUsage);
            const std::string shownOutput = c.output.empty() ? c.input : c.output;
            EXPECT_EQ(run.Err, "genioconv: " + shownOutput + ": the output would replace the input file " +
                                   c.input + "; choose another output file\n");
            EXPECT_EQ(ReadWhole(folder_ / "site.12da"), Kerb);
            EXPECT_EQ(ReadWhole(folder_ / "site.mos"), Kerb);
            EXPECT_EQ(ReadWhole(folder_ / "modern.12daz"), archiveBytes);
            EXPECT_TRUE(fs::is_symlink(folder_ / "link.12da"));
            EXPECT_EQ(fs::hard_link_count(folder_ / "site.12da"), 2u);
            EXPECT_EQ(NamesIn(folder_), before);
        }
    }
}

TEST_F(OutputReplacesInput, AnotherFileIsWrittenAsBefore) {
    // A file that is not the input and not a 12d ASCII file: --force replaces it.
    const fs::path other = folder_ / "other.mos";
    std::ofstream(other, std::ios::binary) << "an earlier conversion";
    const RunResult forced =
        RunGenioconv({"genioconv", "-q", "--force", "-o", other.string(), (folder_ / "site.12da").string()});
    EXPECT_EQ(forced.Status, ExitWritten) << forced.Err;
    EXPECT_EQ(ReadWhole(other).rfind("GENIO   SITE\r\n", 0), 0u);
    EXPECT_EQ(ReadWhole(folder_ / "site.12da"), Kerb);

    // Without --force an existing output that is not the input keeps its own message.
    const RunResult existing =
        RunGenioconv({"genioconv", "-o", other.string(), (folder_ / "site.12da").string()});
    EXPECT_EQ(existing.Status, ExitUsage);
    EXPECT_EQ(existing.Err,
              "genioconv: " + other.string() + ": the output file exists; use --force to replace it\n");

    // A copy of the input holds the same bytes but is another file: as a 12d ASCII file it is never
    // written over, --force or not (another export named by mistake would be lost).
    const fs::path copy = folder_ / "copy.12da";
    fs::copy_file(folder_ / "site.12da", copy);
    for (const bool force : {true, false}) {
        std::vector<std::string> words = {"genioconv", "-o", copy.string(), (folder_ / "site.12da").string()};
        if (force)
            words.push_back("--force");
        const RunResult refused = RunGenioconv(words);
        EXPECT_EQ(refused.Status, ExitUsage);
        EXPECT_EQ(refused.Err,
                  "genioconv: " + copy.string() +
                      ": a 12d ASCII file; the output file is never written over one or named as one\n");
        EXPECT_EQ(ReadWhole(copy), Kerb);
    }
}
