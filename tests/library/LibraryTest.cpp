// genioconv as a library: the one conversion call and the listing of a file's models, used the way a
// program of its own would, with nothing of the command line or the desktop program linked.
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
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("genioconv-library-" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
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
    EXPECT_EQ(input.Summary.Dropped[0].Reason, "it has fewer than two distinct horizontal intersection points");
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
    const ConversionReport merged = convert({e2e + "/points.12da", e2e + "/bad-number.12da"},
                                            (folder / "all.mos").string(), true);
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
