// genioconv as a library: the one conversion call and the listing of a file's models, used the way a
// program of its own would, with nothing of the command line or the desktop program linked.
#include "TestFiles.h"
#include "convert/Conversion.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace genioconv;

namespace {

const std::filesystem::path Source = GENIOCONV_SOURCE_DIR;

// A folder of the test's own, emptied first.
std::filesystem::path Scratch(const std::string& name) {
    return genioconv::testing::FreshFolder("library-" + name);
}

std::size_t Written(const AssemblySummary& summary, const std::string& type) {
    const auto found = summary.StringsByType.find(type);
    return found == summary.StringsByType.end() ? 0 : found->second;
}

} // namespace

TEST(Library, ConvertsTheExampleAndReportsWhatItWrote) {
    const std::filesystem::path folder = Scratch("example");
    ConversionOptions options;
    options.Inputs = {(Source / "examples" / "demo.12da").string()};
    options.Output = (folder / "demo.mos").string();
    const ConversionReport report = Convert(options);

    EXPECT_EQ(report.ExitStatus, ExitWritten);
    EXPECT_EQ(report.End, Outcome::Saved);
    ASSERT_EQ(report.Inputs.size(), 1u);
    const InputReport& input = report.Inputs[0];
    EXPECT_EQ(input.Output, options.Output);
    // SURVEY KERBS: two 2d strings and a 3d one (the text string is no point string); DESIGN SUPERS:
    // two super strings, an unnamed 3d string, and as interface cuts the super string named "IA cut
    // line" and the interface string; ROADS: an alignment and a super alignment, each written as a
    // 12D geometry and a master alignment string. The TIN model holds nothing convertible.
    EXPECT_EQ(Written(input.Summary, "3D"), 6u);
    EXPECT_EQ(Written(input.Summary, "5D"), 2u);
    EXPECT_EQ(Written(input.Summary, "12D"), 2u);
    EXPECT_EQ(Written(input.Summary, "6D"), 2u);
    EXPECT_EQ(input.Summary.ModelsWalked, 3u);
    EXPECT_TRUE(input.Summary.Dropped.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "demo.mos"));
}

TEST(Library, ReportsEachDroppedStringWithItsReasonAndLine) {
    const std::filesystem::path folder = Scratch("dropped");
    std::filesystem::copy_file(Source / "tests" / "e2e" / "dropped.12da", folder / "dropped.12da");
    ConversionOptions options;
    options.Inputs = {(folder / "dropped.12da").string()};
    const ConversionReport report = Convert(options);

    // The output goes beside the input under its name; the kerb is written, both roads are not.
    EXPECT_EQ(report.ExitStatus, ExitWritten);
    const InputReport& input = report.Inputs.at(0);
    EXPECT_EQ(input.Output, (folder / "dropped.mos").string());
    EXPECT_EQ(Written(input.Summary, "3D"), 1u);
    ASSERT_EQ(input.Summary.Dropped.size(), 2u);
    EXPECT_EQ(input.Summary.Dropped[0].Model, "Roads");
    EXPECT_EQ(input.Summary.Dropped[0].Name, "Lonely");
    EXPECT_EQ(input.Summary.Dropped[0].Line, 3u);
    EXPECT_EQ(input.Summary.Dropped[0].Reason,
              "it has fewer than two distinct horizontal intersection points");
    EXPECT_EQ(input.Summary.Dropped[1].Name, "Flat");
    EXPECT_EQ(input.Summary.Dropped[1].Line, 12u);
    EXPECT_EQ(input.Summary.Dropped[1].Reason, "it has no vertical intersection points");
}

TEST(Library, OutcomesAndExitStatusesOfTheCall) {
    const std::filesystem::path folder = Scratch("outcomes");
    const std::string e2e = (Source / "tests" / "e2e").string();
    const auto convert = [&](std::vector<std::string> inputs, const std::string& output, bool merge = false) {
        ConversionOptions options;
        options.Inputs = std::move(inputs);
        options.Output = output;
        options.Merge = merge;
        return Convert(options);
    };
    // A value that cannot be read: failed, with the file and the line; nothing written.
    const ConversionReport bad = convert({e2e + "/bad-number.12da"}, (folder / "bad.mos").string());
    EXPECT_EQ(bad.ExitStatus, ExitFailed);
    EXPECT_EQ(bad.Inputs.at(0).End, Outcome::Failed);
    EXPECT_EQ(bad.Inputs.at(0).Failure.Line, 7);
    EXPECT_EQ(bad.Inputs.at(0).Failure.Message, "'1,5' is not a valid floating point value");
    EXPECT_FALSE(std::filesystem::exists(folder / "bad.mos"));
    // No convertible model: nothing to convert.
    const ConversionReport none = convert({e2e + "/no-models.12da"}, (folder / "none.mos").string());
    EXPECT_EQ(none.ExitStatus, ExitNothingToConvert);
    EXPECT_EQ(none.Inputs.at(0).End, Outcome::NothingToSave);
    // A merge is all or nothing: one input fails, the file is not written and the call says so.
    const ConversionReport merged =
        convert({e2e + "/points.12da", e2e + "/bad-number.12da"}, (folder / "all.mos").string(), true);
    EXPECT_EQ(merged.ExitStatus, ExitFailed);
    EXPECT_EQ(merged.Failure.File, (folder / "all.mos").string());
    EXPECT_FALSE(std::filesystem::exists(folder / "all.mos"));
    // An input is never replaced.
    const ConversionReport replace = convert({e2e + "/points.12da"}, e2e + "/points.12da");
    EXPECT_EQ(replace.ExitStatus, ExitUsage);
    // The models of a file and what each holds.
    const ModelsReport listed = ListFileModels(e2e + "/super.12da");
    EXPECT_EQ(listed.ExitStatus, ExitWritten);
    ASSERT_EQ(listed.Models.size(), 2u);
    EXPECT_EQ(listed.Models[0].Name, "Roads");
    EXPECT_TRUE(listed.Models[0].HasAlignment);
    EXPECT_EQ(listed.Models[0].Contents, "1 super alignment");
    EXPECT_EQ(listed.Models[1].Contents, "1 point string");
}

// A caller that lets someone tick models in a list chooses them by where they begin: two models of
// one name are then two choices, where a name would take both.
TEST(Library, ModelsChosenByWhereTheyBegin) {
    const std::filesystem::path folder = Scratch("models-at");
    const std::string input = (folder / "twice.12da").string();
    std::ofstream(input) << "model \"Kerbs\"\n{\n string 3d {\n  name west\n  data {\n   1 2 3\n  }\n }\n}\n"
                            "model \"Kerbs\"\n{\n string 3d {\n  name east\n  data {\n   4 5 6\n  }\n }\n}\n";
    const ModelsReport listed = ListFileModels(input);
    ASSERT_EQ(listed.Models.size(), 2u);
    EXPECT_EQ(listed.Models[1].HeaderLine, 9u); // 0-based: the tenth line
    const std::string output = (folder / "twice.mos").string();
    const auto read = [&] {
        std::ifstream file(output, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    ConversionOptions options;
    options.Inputs = {input};
    options.Output = output;
    options.Force = true;
    options.ModelsAt = {{listed.Models[1].HeaderLine}};
    ConversionReport report = Convert(options);
    ASSERT_EQ(report.ExitStatus, ExitWritten) << report.Inputs.at(0).Failure.Message;
    EXPECT_EQ(read().find("080,west,"), std::string::npos);
    EXPECT_NE(read().find("080,east,"), std::string::npos);
    // By name, both.
    options.ModelsAt.clear();
    options.Models = {"Kerbs"};
    report = Convert(options);
    ASSERT_EQ(report.ExitStatus, ExitWritten);
    EXPECT_NE(read().find("080,west,"), std::string::npos);
    EXPECT_NE(read().find("080,east,"), std::string::npos);

    // A line on which no model begins (any more): the file is not the one listed; nothing written.
    std::filesystem::remove(output);
    options.ModelsAt = {{listed.Models[1].HeaderLine + 1}};
    report = Convert(options);
    EXPECT_EQ(report.ExitStatus, ExitFailed);
    EXPECT_EQ(report.Inputs.at(0).Failure.Message, messages::FileChangedWhileRead);
    EXPECT_FALSE(std::filesystem::exists(output));
    // One list for each input, none empty.
    for (const std::vector<std::vector<std::size_t>>& lists :
         {std::vector<std::vector<std::size_t>>{{0}, {9}}, std::vector<std::vector<std::size_t>>{{}}}) {
        options.ModelsAt = lists;
        EXPECT_EQ(Convert(options).ExitStatus, ExitUsage);
    }
    EXPECT_FALSE(std::filesystem::exists(output));
}

// Two inputs of one name, from two folders into one: the second would replace the first. Refused
// before anything is written; beside themselves they are two files.
TEST(Library, TwoInputsThatWouldWriteOneFileAreRefused) {
    const std::filesystem::path folder = Scratch("clash");
    std::filesystem::create_directories(folder / "a");
    std::filesystem::create_directories(folder / "b");
    std::filesystem::create_directories(folder / "out");
    const char* const text = "model \"K\"\n{\n string 3d {\n  name kerb\n  data {\n   1 2 3\n  }\n }\n}\n";
    std::ofstream(folder / "a" / "site.12da") << text;
    std::ofstream(folder / "b" / "site.12da") << text;
    ConversionOptions options;
    options.Inputs = {(folder / "a" / "site.12da").string(), (folder / "b" / "site.12da").string()};
    options.Output = (folder / "out").string();
    const ConversionReport into = Convert(options);
    EXPECT_EQ(into.ExitStatus, ExitUsage);
    EXPECT_NE(into.Failure.Message.find(" would both be written to "), std::string::npos)
        << into.Failure.Message;
    EXPECT_TRUE(std::filesystem::is_empty(folder / "out"));
    options.Output.clear();
    EXPECT_EQ(Convert(options).ExitStatus, ExitWritten);
    EXPECT_TRUE(std::filesystem::exists(folder / "b" / "site.mos"));
}
