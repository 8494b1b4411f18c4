// On Windows: an output that would replace its own input is refused, with or without --force,
// however the two names are spelled there (back slashes, drive letters, letter case, hard links);
// the input is left exactly as it was.
#include "TestFiles.h"
#include "cli/CommandLineRun.h"

#include <algorithm>
#include <cctype>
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

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Forward(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

} // namespace

TEST(OutputReplacesInputOnWindows, RefusedForEverySpellingWithOrWithoutForce) {
    const fs::path folder = genioconv::testing::FreshFolder("cli-same-file-windows");
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "site.12da", std::ios::binary) << Kerb;
    std::ofstream(folder / "site.mos", std::ios::binary) << Kerb;
    fs::create_hard_link(folder / "site.12da", folder / "hard.12da");
    const std::string dir = folder.string();
    std::string smallDrive = dir;
    smallDrive[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(dir[0])));
    struct Case {
        const char* what;
        std::string input;
        std::string output; // empty: no -o, the output beside the input
    } cases[] = {
        {"the same name", dir + "\\site.12da", dir + "\\site.12da"},
        {"forward and back slashes", dir + "\\site.12da", Forward(dir) + "/site.12da"},
        {"through .. and .", dir + "\\site.12da", dir + "\\sub\\..\\.\\site.12da"},
        {"in capitals", dir + "\\site.12da", Upper(dir) + "\\SITE.12DA"},
        {"the drive letter in small", dir + "\\site.12da", smallDrive + "\\site.12da"},
        {"through a hard link", dir + "\\site.12da", dir + "\\hard.12da"},
        {"an input named .mos and no output name", dir + "\\site.mos", ""},
        {"an input in capitals named .MOS and no output name", Upper(dir) + "\\SITE.MOS", ""},
    };
    const std::vector<std::string> before = NamesIn(folder);
    for (const Case& c : cases) {
        for (const bool force : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (force ? ", --force" : ""));
            std::vector<std::string> words = {"genioconv"};
            if (force)
                words.push_back("--force");
            if (!c.output.empty())
                words.insert(words.end(), {"-o", c.output});
            words.push_back(c.input);
            const RunResult run = RunGenioconv(words);
            EXPECT_EQ(run.Status, ExitUsage);
            // Without -o the output is the input with its extension replaced by ".mos".
            const std::string shownOutput =
                c.output.empty() ? c.input.substr(0, c.input.rfind('.')) + ".mos" : c.output;
            EXPECT_EQ(run.Err, "genioconv: " + shownOutput + ": the output would replace the input file " +
                                   c.input + "; choose another output file\n");
            EXPECT_EQ(ReadWhole(folder / "site.12da"), Kerb);
            EXPECT_EQ(ReadWhole(folder / "site.mos"), Kerb);
            EXPECT_EQ(NamesIn(folder), before);
        }
    }
    // Another file that is no 12d ASCII file is another file: --force replaces it. A copy of the
    // input is a 12d ASCII file, never written over.
    std::ofstream(folder / "other.mos", std::ios::binary) << "an earlier conversion";
    const RunResult forced =
        RunGenioconv({"genioconv", "-q", "--force", "-o", dir + "\\other.mos", dir + "\\site.12da"});
    EXPECT_EQ(forced.Status, ExitWritten) << forced.Err;
    EXPECT_EQ(ReadWhole(folder / "other.mos").rfind("GENIO   SITE\r\n", 0), 0u);
    fs::copy_file(folder / "site.12da", folder / "copy.12da");
    const RunResult refused =
        RunGenioconv({"genioconv", "-q", "--force", "-o", dir + "\\copy.12da", dir + "\\site.12da"});
    EXPECT_EQ(refused.Status, ExitUsage) << refused.Err;
    EXPECT_EQ(ReadWhole(folder / "copy.12da"), Kerb);
    EXPECT_EQ(ReadWhole(folder / "site.12da"), Kerb);
    fs::remove_all(folder);
}

// A device named as an input (the null device, in either of its names) is refused before anything
// is read: a device could be read without end, and nothing converts from it.
TEST(InputOnWindows, ADeviceIsRefused) {
    for (const char* device : {"NUL", "\\\\.\\NUL"}) {
        SCOPED_TRACE(device);
        const RunResult run = RunGenioconv({"genioconv", "-o", "out.mos", device});
        EXPECT_EQ(run.Status, ExitUsage);
        EXPECT_NE(run.Err.find("not a plain file"), std::string::npos) << run.Err;
    }
}
