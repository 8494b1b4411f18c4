// A conversion on two cores (part of each large block of points on a second thread) gives what
// one core gives: the same bytes, the same warnings in the same order, the same plan, the same
// first failure.
#include "TestFiles.h"
#include "convert/Conversion.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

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

TEST(BothCores, GiveWhatOneCoreGives) {
    const fs::path folder = genioconv::testing::FreshFolder("both-cores");
    const struct {
        const char* What;
        std::string Text; // "" for a file of the source tree
        fs::path File;
        int Status;
        long FailureLine; // point line k of Unreadable is file line 6 + k
    } cases[] = {
        {"every point kind, warnings in both halves", ManyKinds(), {}, ExitWritten, -1},
        {"an unreadable number in the later half", Unreadable(600, {450}), {}, ExitFailed, 456},
        {"unreadable numbers in both halves: the first", Unreadable(600, {500, 100}), {}, ExitFailed, 106},
        {"an unreadable number in a later round", Unreadable(30000, {20000}), {}, ExitFailed, 20006},
        {"unreadable numbers in two chunks near the end of a round: the first",
         Unreadable(4000, {3900, 3000}),
         {},
         ExitFailed,
         3006},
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
        const Result two = ConvertWith(2, input, folder, c.Status == ExitWritten);
        EXPECT_EQ(one.Status, c.Status) << one.Failure;
        EXPECT_EQ(two.Status, one.Status);
        EXPECT_TRUE(two.Output == one.Output); // (megabytes: not printed)
        EXPECT_TRUE(two.Plan == one.Plan);
        EXPECT_EQ(two.Warnings, one.Warnings);
        EXPECT_EQ(two.Failure, one.Failure);
        if (c.FailureLine > 0) {
            EXPECT_NE(two.Failure.find(" at " + std::to_string(c.FailureLine)), std::string::npos)
                << two.Failure;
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
