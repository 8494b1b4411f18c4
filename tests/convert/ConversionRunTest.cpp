#include "convert/ConversionRun.h"

#include "ScratchFolder.h"
#include "convert/FakeUserInterface.h"
#include "convert/FileIO.h"
#include "convert/SeveralFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace genioconv;
using genioconv::testing::FakeUserInterface;
using Events = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

class ConversionRunTest : public genioconv::testing::ScratchFolder {
protected:
    ConversionRunTest() : ScratchFolder("genioconv-run-") {}
};

const char* const TwoModels =
    "model \"Kerbs\"\n{\n string 3d {\n  name kerb\n  data {\n   1 2 3\n  }\n }\n}\n"
    "model \"Roads\"\n{\n string alignment {\n  name mc\n  hipdata {\n  }\n  vipdata {\n  }\n }\n}\n";

const char* const Trailer = "999\r\nFINISH  \r\n";

// The bytes a small temporary folder has taken (see AFullTemporaryFolderConvertsStraightIntoTheFileNamed).
std::size_t SmallFolderTaken = 0;

} // namespace

// The rows of the run's failure table, each with the boxes it shows, in order.
TEST_F(ConversionRunTest, EmptyFileSaysSoThenTheCallersBox) {
    FakeUserInterface ui;
    RunSettings settings{Write("empty.12da", ""), false, ""};
    EXPECT_FALSE(ConvertRequested(settings, ui));
    EXPECT_EQ(ui.Events,
              (Events{"Exception: Exception empty.12da: The file is empty: it holds no 12d ASCII text",
                      "Error: Error processing file (" + settings.InputFileName + ")"}));
}

// A file that is wrong as a whole (not what its name says, an archive cut short or damaged) ends the
// run before the selection: the first box says what is wrong with which file, the second is the
// caller's. Nothing is saved.
TEST_F(ConversionRunTest, AFileWrongAsAWholeIsNamedInItsBox) {
    const std::string archive = Read(GENIOCONV_E2E_DIR "/modern.12daz");
    std::string damaged = archive;
    for (std::size_t at = 60; at < 70; ++at) // inside the deflated text of the one member
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    const std::string notAnArchive = "The file is named as a 12d archive (.12daz) but is not a ZIP archive: ";
    for (const auto& [name, bytes, message] : {
             std::tuple<std::string, std::string, std::string>{
                 "renamed.12daz", TwoModels,
                 notAnArchive + "it holds plain text. If it is a 12d ASCII file, name it .12da"},
             {"noise.12daz", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
              notAnArchive + "it does not begin as one. It may be damaged, or be another kind of file"},
             {"cut.12daz", archive.substr(0, archive.size() / 2),
              "The archive is cut short: it ends before the list of its contents that closes every ZIP "
              "archive "
              "(a copy or a download broken off, or an archive still being written)"},
             {"damaged.12daz", damaged,
              "The archive is damaged: the member \"modern.12da\" does not unpack to its size: its packed "
              "data "
              "is corrupt"},
         }) {
        SCOPED_TRACE(name);
        FakeUserInterface ui;
        ui.SelectionAnswers = {{{0}, true, false}};
        ui.SaveAnswers = {PathOf("out.mos")};
        RunSettings settings{Write(name, bytes), false, ""};
        EXPECT_FALSE(ConvertRequested(settings, ui));
        EXPECT_EQ(ui.Events, (Events{"Exception: Exception " + name + ": " + message,
                                     "Error: Error processing file (" + settings.InputFileName + ")"}));
        ASSERT_EQ(ui.Failures.size(), 1u);
        EXPECT_EQ(ui.Failures[0].File, settings.InputFileName);
        EXPECT_FALSE(fs::exists(PathOf("out.mos")));
    }
}

// A file cut short, or with a NUL byte, is not offered for selection: the run ends at once with
// its line, and nothing is saved.
TEST_F(ConversionRunTest, AFileThatIsNotWholeEndsTheRunBeforeTheSelection) {
    const std::string cut = "model \"Kerbs\"\n{\n string 3d {\n  name kerb\n  data {\n   1 2 3\n   4 5 6.";
    const std::string nul = std::string(TwoModels) + std::string(1, '\0') + TwoModels;
    for (const auto& [name, text, line] :
         {std::tuple{"cut.12da", cut, 7L}, std::tuple{"nul-byte.12da", nul, 20L}}) {
        SCOPED_TRACE(name);
        FakeUserInterface ui;
        RunSettings settings{Write(name, text), false, ""};
        EXPECT_FALSE(ConvertRequested(settings, ui));
        ASSERT_EQ(ui.Events.size(), 2u);
        EXPECT_EQ(ui.Events[1], "Error: Error processing file (" + settings.InputFileName + ")");
        ASSERT_EQ(ui.Failures.size(), 1u);
        EXPECT_EQ(ui.Failures[0].Line, line);
    }
}

TEST_F(ConversionRunTest, NoSuitableModels) {
    FakeUserInterface ui;
    RunSettings settings{Write("text.12da", "model a\n{\n string text {\n }\n string 4d {\n }\n}\n"), false,
                         ""};
    bool cancelled = false;
    EXPECT_FALSE(ProcessFile(settings, ui, cancelled));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(
        ui.Events,
        (Events{"Selection created",
                "Error: No 12d models containing suitable string data could be located in the selected file",
                "Selection released"}));
}

TEST_F(ConversionRunTest, NothingTickedAsksAgainThenCancelEndsSilently) {
    FakeUserInterface ui;
    // All, then None, then OK: nothing ticked; then Cancel.
    ui.SelectionAnswers = {{{}, true, true}, {{}, false, false}};
    RunSettings settings{Write("two.12da", TwoModels), false, ""};
    EXPECT_FALSE(ConvertRequested(settings, ui));
    EXPECT_EQ(ui.Events,
              (Events{"Selection created", "Selection shown", "Error: No 12d models have been selected",
                      "Selection shown", "Selection released"}));
    ASSERT_EQ(ui.Items.size(), 2u);
    EXPECT_EQ(ui.Items[0], (std::pair<std::string, std::uint32_t>{"Kerbs", ModelColourPlain}));
    EXPECT_EQ(ui.Items[1], (std::pair<std::string, std::uint32_t>{"Roads", ModelColourAlignment}));
    EXPECT_EQ(ui.BusyDepth, 0);
    EXPECT_EQ(ui.SelectionsEnded, 1); // the dialog let go of the lines when cancelled
}

TEST_F(ConversionRunTest, TicksStayWhenAskedAgain) {
    FakeUserInterface ui;
    ui.SelectionAnswers = {{{}, true, false}, {{0}, true, false}};
    RunSettings settings{Write("two.12da", TwoModels), false, ""};
    ui.SaveAnswers = {PathOf("out.mos")};
    EXPECT_TRUE(ConvertRequested(settings, ui));
    EXPECT_EQ(ui.Events,
              (Events{"Selection created", "Selection shown", "Error: No 12d models have been selected",
                      "Selection shown", "Save dialog: two.mos", "Summary: File processing completed",
                      "Selection released"}));
    EXPECT_NE(Read(PathOf("out.mos")).find("080,kerb,"), std::string::npos);
    // The lines were offered for the plan once, and let go of once, before the conversion.
    EXPECT_NE(ui.OfferedLines, nullptr);
    EXPECT_EQ(ui.SelectionsEnded, 1);
}

// A name ending .xml saves LandXML: the strings converted again straight into it, the summary
// counting what it holds.
TEST_F(ConversionRunTest, ANameEndingXmlIsSavedAsLandXml) {
    FakeUserInterface ui;
    ui.SelectionAnswers = {{{0}, true, false}};
    RunSettings settings{Write("two.12da", TwoModels), false, ""};
    ui.SaveAnswers = {PathOf("out.xml")};
    RunReport report;
    bool cancelled = false;
    EXPECT_TRUE(ProcessFile(settings, ui, cancelled, &report));
    const std::string text = Read(PathOf("out.xml"));
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
    EXPECT_NE(text.find("<Project name=\"two\"/>"), std::string::npos);
    EXPECT_NE(text.find("<CgPoint name=\"kerb\">2 1 3</CgPoint>"), std::string::npos) << text;
    EXPECT_EQ(DescribeSavedRun(report).substr(0, 37), "Wrote 1 point string from 1 model to ");
    // Only the file named is left beside the input.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

TEST_F(ConversionRunTest, SaveDialogCancelledSavesAndShowsNothing) {
    FakeUserInterface ui;
    ui.SelectionAnswers = {{{0}, true, false}};
    RunSettings settings{Write("two.12da", TwoModels), false, ""};
    bool cancelled = true;
    EXPECT_TRUE(ProcessFile(settings, ui, cancelled));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(ui.Events,
              (Events{"Selection created", "Selection shown", "Save dialog: two.mos", "Selection released"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(ConversionRunTest, ExceptionShowsItsBoxAfterTheRunEndsThenTheCallersBox) {
    FakeUserInterface ui;
    ui.SelectionAnswers = {{{0}, true, false}};
    ui.SaveAnswers = {PathOf("out.mos")};
    RunSettings settings{
        Write("bad.12da", "model \"Kerbs\"\n{\n string 3d {\n  data {\n   1 two 3\n  }\n }\n}\n"), false, ""};
    EXPECT_FALSE(ConvertRequested(settings, ui));
    EXPECT_EQ(ui.Events, (Events{"Selection created", "Selection shown", "Selection released",
                                 "Exception: Exception 'two' is not a valid floating point value",
                                 "Error: Error processing file (" + settings.InputFileName + ")"}));
    EXPECT_FALSE(fs::exists(PathOf("out.mos")));
}

TEST_F(ConversionRunTest, CommandLineRunWithOutputName) {
    const std::string input = Write("two.12da", TwoModels);
    {
        FakeUserInterface ui;
        ui.SelectionAnswers = {{{0}, true, false}};
        ui.OutputNameAnswers = {PathOf("named.mos")};
        RunSettings settings{input, true, PathOf("proposed.mos")};
        EXPECT_TRUE(ConvertRequested(settings, ui));
        EXPECT_EQ(ui.Events, (Events{"Selection created", "Selection shown",
                                     "Output name dialog: " + PathOf("proposed.mos"), "Terminate"}));
        EXPECT_TRUE(fs::exists(PathOf("named.mos")));
    }
    {
        // Cancelling the output file name dialog saves nothing and shows nothing.
        FakeUserInterface ui;
        ui.SelectionAnswers = {{{0}, true, false}};
        RunSettings settings{input, true, PathOf("other.mos")};
        EXPECT_TRUE(ConvertRequested(settings, ui));
        EXPECT_EQ(ui.Events, (Events{"Selection created", "Selection shown",
                                     "Output name dialog: " + PathOf("other.mos"), "Terminate"}));
        EXPECT_FALSE(fs::exists(PathOf("other.mos")));
    }
    {
        // Without an output name the save dialog and the completion message are used.
        FakeUserInterface ui;
        ui.SelectionAnswers = {{{0}, true, false}};
        ui.SaveAnswers = {PathOf("saved.mos")};
        RunSettings settings{input, true, ""};
        EXPECT_TRUE(ConvertRequested(settings, ui));
        EXPECT_EQ(ui.Events, (Events{"Selection created", "Selection shown", "Save dialog: two.mos",
                                     "Summary: File processing completed", "Terminate"}));
    }
}

TEST_F(ConversionRunTest, ChecksBeforeTheRun) {
    FakeUserInterface ui;
    EXPECT_FALSE(ConvertRequested(RunSettings{"", false, ""}, ui));
    EXPECT_FALSE(ConvertRequested(RunSettings{PathOf("missing.12da"), false, ""}, ui));
    const std::string input = Write("two.12da", TwoModels);
    EXPECT_FALSE(ConvertRequested(RunSettings{" " + input, false, ""}, ui));      // looked up as typed
    EXPECT_FALSE(ConvertRequested(RunSettings{folder_.string(), false, ""}, ui)); // a folder is no file
    EXPECT_EQ(ui.Events, (Events{"Error: No 12d ASCII file selected for processing",
                                 "Error: Specified 12d ASCII file cannot be located",
                                 "Error: Specified 12d ASCII file cannot be located",
                                 "Error: " + std::string(messages::InputIsFolder)}));
}

// Two models of the same name are two choices: ticking the second converts only the second.
TEST_F(ConversionRunTest, ATickSelectsExactlyTheModelItStandsFor) {
    const std::string input = Write(
        "same.12da", "model \"Survey\"\n{\n string 3d {\n  name first\n  data {\n   1 2 3\n  }\n }\n}\n"
                     "model \"Survey\"\n{\n string 3d {\n  name second\n  data {\n   4 5 6\n  }\n }\n}\n");
    FakeUserInterface ui;
    ui.SelectionAnswers = {{{1}, true, false}};
    ui.SaveAnswers = {PathOf("out.mos")};
    EXPECT_TRUE(ConvertRequested(RunSettings{input, false, ""}, ui));
    const std::string text = Read(PathOf("out.mos"));
    EXPECT_EQ(text.find("080,firs"), std::string::npos);
    EXPECT_NE(text.find("080,seco"), std::string::npos);
}

TEST_F(ConversionRunTest, NoStringWrittenSavesNothing) {
    // Every string of the chosen model was dropped (and said why): a file holding no string is
    // not saved, the run says so, and no save dialog is shown.
    const std::string input =
        Write("Road 1.12da", "model \"Roads\"\n{\n string alignment {\n  name a\n }\n}\n");
    FakeUserInterface ui;
    ui.SelectionAnswers = {{{0}, true, false}};
    ui.SaveAnswers = {PathOf("out.mos")};
    EXPECT_FALSE(ConvertRequested(RunSettings{input, false, ""}, ui));
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.mos")));
    EXPECT_NE(
        std::find(ui.Events.begin(), ui.Events.end(), std::string("Error: ") + messages::NothingConverted),
        ui.Events.end());
    for (const std::string& event : ui.Events) {
        EXPECT_EQ(event.find("Save"), std::string::npos) << event;
        EXPECT_EQ(event.find("Error processing file"), std::string::npos) << event;
    }
    ASSERT_EQ(ui.Dropped.size(), 1u);
    EXPECT_EQ(ui.Dropped[0].Name, "a");
    EXPECT_EQ(ui.Dropped[0].Model, "Roads");
    EXPECT_EQ(ui.Dropped[0].Line, 3u);
}

TEST(DefaultOutputName, ReplacesTheLastExtension) {
    EXPECT_EQ(DefaultOutputName("/jobs/site.12da"), "site.mos");
    EXPECT_EQ(DefaultOutputName("/jobs/a.b.12da"), "a.b.mos");
    EXPECT_EQ(DefaultOutputName("/jobs.d/noext"), "noext.mos");
}

TEST_F(ConversionRunTest, TheSaveDialogCannotReplaceTheInput) {
    // Choosing the input itself (here through "..") is refused with a box, and the dialog asks again.
    const std::string text = "model \"Kerbs\"\n{\n string 3d {\n  name k\n  data {\n   1 2 3\n  }\n }\n}\n";
    const std::string input = Write("site.12da", text);
    std::filesystem::create_directories(PathOf("sub"));
    FakeUserInterface ui;
    ui.SelectionAnswers = {{{0}, true, false}};
    ui.SaveAnswers = {PathOf("sub/../site.12da"), PathOf("out.mos")};
    EXPECT_TRUE(ConvertRequested(RunSettings{input, false, ""}, ui));
    EXPECT_EQ(Read(input), text);
    EXPECT_NE(Read(PathOf("out.mos")).find("080,k,"), std::string::npos);
    const std::string refusal = "Error: " + PathOf("sub/../site.12da") +
                                ": the GENIO file cannot replace the 12d ASCII file it is converted from; "
                                "choose another name";
    EXPECT_NE(std::find(ui.Events.begin(), ui.Events.end(), refusal), ui.Events.end());
}

// A name that may never be saved under (the input, another 12d ASCII file by its extension or by
// what it holds) is refused at once in a box naming it, and never asked about replacing first; a
// GENIO file that is there is asked about, naming it: the run asks, whatever dialog gave the name.
TEST_F(ConversionRunTest, RefusedNamesAreNeverAskedAboutReplacing) {
    const std::string input = Write("site.12da", TwoModels);
    const std::string other = Write("other.12DAZ", "not even a zip");
    const std::string export_ = Write("export.mos", "\xEF\xBB\xBF\r\nModel \"Survey\"\n{\n}\n");
    const std::string zipped = Write("zipped.mos", std::string("PK\x03\x04rest", 8));
    const std::string old = Write("old.mos", "GENIO   OLD\r\n");
    FakeUserInterface ui;
    ui.SelectionAnswers = {{{0}, true, false}};
    ui.SaveAnswers = {input, other, export_, zipped, old};
    EXPECT_TRUE(ConvertRequested(RunSettings{input, false, ""}, ui));
    Events asked;
    for (const std::string& event : ui.Events)
        if (event.rfind("Error: ", 0) == 0 || event.rfind("Replace question: ", 0) == 0)
            asked.push_back(event);
    const auto twelveD = [](const std::string& file) {
        return "Error: " + file +
               " is a 12d ASCII file: the GENIO file is never saved over one; choose another name (.mos)";
    };
    const Events expected{
        "Error: " + input +
            ": the GENIO file cannot replace the 12d ASCII file it is converted from; choose "
            "another name",
        twelveD(other), twelveD(export_), twelveD(zipped), "Replace question: " + old};
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(Read(input), TwoModels);
    EXPECT_EQ(Read(other), "not even a zip");
    EXPECT_EQ(Read(zipped), std::string("PK\x03\x04rest", 8));
    EXPECT_EQ(Read(old).substr(0, 15), "GENIO   SITE\r\n0");
    EXPECT_EQ(ui.SavedNames, std::vector<std::string>{old});
}

// Every way a name comes to the run asks before an existing file is replaced: the save dialog, the
// output file name window and a merge's save dialog; a No keeps the file as it was.
TEST_F(ConversionRunTest, AnExistingFileIsNeverReplacedWithoutAYes) {
    const std::string input = Write("site.12da", TwoModels);
    const std::string old = Write("old.mos", "keep me");
    {
        FakeUserInterface ui;
        ui.ReplaceAnswer = false;
        ui.SelectionAnswers = {{{0}, true, false}};
        ui.SaveAnswers = {old};
        ConvertRequested(RunSettings{input, false, ""}, ui);
        EXPECT_EQ(std::count(ui.Events.begin(), ui.Events.end(), "Replace question: " + old), 1);
    }
    {
        FakeUserInterface ui;
        ui.ReplaceAnswer = false;
        ui.SelectionAnswers = {{{0}, true, false}};
        ui.OutputNameAnswers = {old};
        ConvertRequested(RunSettings{input, true, PathOf("given.mos")}, ui);
        EXPECT_EQ(std::count(ui.Events.begin(), ui.Events.end(), "Replace question: " + old), 1);
    }
    {
        const std::string second = Write("second.12da", TwoModels);
        FakeUserInterface ui;
        ui.ReplaceAnswer = false;
        ui.MergeAnswer = true;
        ui.SelectionAnswers = {{{0}, true, false}, {{0}, true, false}};
        ui.SaveAnswers = {old};
        ConvertSeveralRequested({input, second}, ui);
        EXPECT_EQ(std::count(ui.Events.begin(), ui.Events.end(), "Replace question: " + old), 1);
        EXPECT_EQ(std::count(ui.Events.begin(), ui.Events.end(), "Save dialog:  merged.mos"), 0);
    }
    EXPECT_EQ(Read(old), "keep me");
}

// The run asks before replacing, and a No asks for another name rather than ending the run.
TEST_F(ConversionRunTest, NoToReplacingAsksForAnotherName) {
    const std::string input = Write("site.12da", TwoModels);
    const std::string old = Write("old.mos", "keep me");
    FakeUserInterface ui;
    ui.ReplaceAnswer = false;
    ui.SelectionAnswers = {{{0}, true, false}};
    ui.SaveAnswers = {old, PathOf("new.mos")};
    RunReport report;
    EXPECT_TRUE(ConvertRequested(RunSettings{input, false, ""}, ui, &report));
    EXPECT_EQ(Read(old), "keep me");
    EXPECT_EQ(report.OutputFileName, PathOf("new.mos"));
    EXPECT_EQ(std::count(ui.Events.begin(), ui.Events.end(), "Save dialog: site.mos"), 2);
}

// Started with an output name, a run ends without the completion box; but strings that wrote
// nothing are said in a summary (as a warning) all the same, and a name that is a 12d ASCII file
// is refused before any model is chosen.
TEST_F(ConversionRunTest, CommandLineOutputNameSaysDroppedStringsAndRefuses12dFiles) {
    const std::string input = Write("two.12da", TwoModels);
    {
        FakeUserInterface ui;
        ui.SelectionAnswers = {{{0, 1}, true, false}};
        ui.OutputNameAnswers = {PathOf("job.mos")};
        RunReport report;
        EXPECT_TRUE(ConvertRequested(RunSettings{input, true, PathOf("job.mos")}, ui, &report));
        EXPECT_TRUE(report.Saved());
        EXPECT_NE(std::find(ui.Events.begin(), ui.Events.end(),
                            "Warning summary: File processing completed; 1 string wrote nothing"),
                  ui.Events.end());
        EXPECT_NE(ui.SummaryDetails.find("model \"Roads\", string \"mc\", line 12: "), std::string::npos);
    }
    {
        // Only the kerb: nothing to say, no box.
        FakeUserInterface ui;
        ui.SelectionAnswers = {{{0}, true, false}};
        ui.OutputNameAnswers = {PathOf("job.mos")};
        EXPECT_TRUE(ConvertRequested(RunSettings{input, true, PathOf("job.mos")}, ui));
        EXPECT_EQ(ui.Events.back(), "Terminate");
        EXPECT_EQ(std::count_if(ui.Events.begin(), ui.Events.end(),
                                [](const std::string& e) { return e.find("ummary") != std::string::npos; }),
                  0);
    }
    const std::string second = Write("b.12da", TwoModels);
    FakeUserInterface ui;
    ui.SelectionAnswers = {{{0}, true, false}};
    RunReport report;
    EXPECT_FALSE(ConvertRequested(RunSettings{input, true, second}, ui, &report));
    EXPECT_EQ(ui.Events, (Events{"Error: " + second +
                                     " is a 12d ASCII file: the GENIO file is never saved over one; choose "
                                     "another name (.mos)",
                                 "Terminate"}));
    EXPECT_EQ(report.End, RunEnd::Failed);
    EXPECT_EQ(Read(second), TwoModels);
}

// How a run ended, as both front ends read it: one row per ending.
TEST_F(ConversionRunTest, EachRunEndsInOneOfFourWays) {
    const std::string two = Write("two.12da", TwoModels);
    const std::string bad =
        Write("bad.12da", "model \"Kerbs\"\n{\n string 3d {\n  data {\n   1 2 3\n   1,5 2 3\n  }\n }\n}\n");
    const std::string text = Write("text.12da", "model a\n{\n string text {\n }\n}\n");
    const std::string empty = Write("empty.12da", "");
    const struct {
        std::string Input;
        std::vector<FakeUserInterface::SelectionAnswer> Selection;
        std::optional<std::string> SaveAs;
        RunEnd End;
        std::string Failure; // message, file and line when failed
    } rows[] = {
        {two, {{{0}, true, false}}, PathOf("a.mos"), RunEnd::Saved, ""},
        {two, {{{0}, false, false}}, PathOf("b.mos"), RunEnd::Cancelled, ""},          // selection
        {two, {{{0}, true, false}}, std::nullopt, RunEnd::Cancelled, ""},              // save dialog
        {text, {}, PathOf("c.mos"), RunEnd::NothingSaved, ""},                         // no model
        {Write("drop.12da", "model \"R\"\n{\n string alignment {\n  name a\n }\n}\n"), // all dropped
         {{{0}, true, false}},
         PathOf("d.mos"),
         RunEnd::NothingSaved,
         ""},
        {bad,
         {{{0}, true, false}},
         PathOf("e.mos"),
         RunEnd::Failed,
         "'1,5' is not a valid floating point value|" + bad + "|6"},
        {empty,
         {},
         PathOf("f.mos"),
         RunEnd::Failed,
         "The file is empty: it holds no 12d ASCII text|" + empty + "|-1"},
        {PathOf("missing.12da"),
         {},
         PathOf("g.mos"),
         RunEnd::Failed,
         "Specified 12d ASCII file cannot be located|" + PathOf("missing.12da") + "|-1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Input);
        FakeUserInterface ui;
        ui.SelectionAnswers.assign(row.Selection.begin(), row.Selection.end());
        ui.SaveAnswers = {row.SaveAs};
        RunReport report;
        ConvertRequested(RunSettings{row.Input, false, ""}, ui, &report);
        EXPECT_EQ(report.End, row.End);
        if (row.End == RunEnd::Failed) {
            EXPECT_EQ(report.Failure.Message + "|" + report.Failure.File + "|" +
                          std::to_string(report.Failure.Line),
                      row.Failure);
        }
        EXPECT_EQ(report.Saved(), row.SaveAs && fs::exists(*row.SaveAs));
    }
}

// A save that fails shows why, names the output and not the input, keeps the converted output and
// asks for another name.
TEST_F(ConversionRunTest, AFailedSaveIsShownAndAskedAgain) {
    const std::string input = Write("two.12da", TwoModels);
    fs::create_directories(folder_ / "taken.mos"); // a folder where the file should go
    FakeUserInterface ui;
    ui.AskAgain = true;
    ui.SelectionAnswers = {{{0}, true, false}};
    ui.SaveAnswers = {PathOf("taken.mos"), PathOf("out.mos")};
    RunReport report;
    EXPECT_TRUE(ConvertRequested(RunSettings{input, false, ""}, ui, &report));
    ASSERT_EQ(ui.Events.size(), 7u);
    EXPECT_EQ(ui.Events[2], "Save dialog: two.mos");
    EXPECT_EQ(
        ui.Events[3].rfind("Exception: Exception Cannot create file \"" + PathOf("taken.mos") + "\"", 0), 0u)
        << ui.Events[3];
    EXPECT_EQ(ui.Events[4], "Save dialog: two.mos");
    EXPECT_EQ(ui.Events[5], "Summary: File processing completed");
    EXPECT_EQ(ui.Events[6], "Selection released");
    ASSERT_EQ(ui.Failures.size(), 1u);
    EXPECT_EQ(ui.Failures[0].File, PathOf("taken.mos"));
    EXPECT_TRUE(ui.Failures[0].WhileSaving);
    EXPECT_EQ(report.End, RunEnd::Saved);
    EXPECT_NE(Read(PathOf("out.mos")).find("080,kerb,"), std::string::npos);

    // Where nobody is asked again (the command line), the failed save ends the run as failed,
    // without blaming the input.
    FakeUserInterface once;
    once.SelectionAnswers = {{{0}, true, false}};
    once.SaveAnswers = {PathOf("taken.mos")};
    EXPECT_FALSE(ConvertRequested(RunSettings{input, false, ""}, once, &report));
    EXPECT_EQ(report.End, RunEnd::Failed);
    EXPECT_EQ(report.Failure.File, PathOf("taken.mos"));
    for (const std::string& event : once.Events)
        EXPECT_EQ(event.find("Error processing file"), std::string::npos) << event;
}

// The completion box says where the output went, what was written and every string that wrote
// nothing.
TEST_F(ConversionRunTest, TheCompletionBoxSummarisesTheRun) {
    const std::string input = Write("two.12da", TwoModels);
    FakeUserInterface ui;
    ui.SelectionAnswers = {{{0, 1}, true, false}};
    ui.SaveAnswers = {PathOf("out.mos")};
    RunReport report;
    EXPECT_TRUE(ConvertRequested(RunSettings{input, false, ""}, ui, &report));
    ASSERT_EQ(report.Summary.Dropped.size(), 1u);
    EXPECT_EQ(ui.SummaryDetails,
              "Wrote 1 design string from 2 models to " + PathOf("out.mos") +
                  "\n\n1 string wrote nothing:\nmodel \"Roads\", string \"mc\", line 12: " +
                  report.Summary.Dropped[0].Reason + "\n");
    EXPECT_FALSE(report.Summary.Dropped[0].Reason.empty());
}

// Each model is offered with what it holds.
TEST_F(ConversionRunTest, TheSelectionSaysWhatEachModelHolds) {
    const std::string input =
        Write("mixed.12da",
              "model \"Survey\"\n{\n string 3d {\n  data {\n   1 2 3\n  }\n }\n string 2d {\n  data {\n   1 "
              "2\n  }\n }\n"
              " string text {\n }\n string interface {\n  data {\n   1 2 3 1\n  }\n }\n}\n"
              "model \"Roads\"\n{\n string alignment {\n  hipdata {\n  }\n }\n string alignment {\n }\n"
              " string super_alignment {\n }\n}\n");
    FakeUserInterface ui;
    bool cancelled = false;
    ProcessFile(RunSettings{input, false, ""}, ui, cancelled);
    EXPECT_EQ(ui.Contents, (std::vector<std::string>{"2 point strings, 1 interface string",
                                                     "2 alignments, 1 super alignment"}));
}

// Cancel while a large file converts ends the run at the next check: nothing saved, no box, no
// save dialog, the selection released.
TEST_F(ConversionRunTest, CancelWhileConvertingSavesNothing) {
    std::string text = "model \"Survey\"\n{\n string 3d {\n  name big\n  data {\n";
    for (int k = 0; k < 300'000; ++k)
        text += "   " + std::to_string(k) + " 2 3\n";
    text += "  }\n }\n}\n";
    const std::string input = Write("big.12da", text);
    FakeUserInterface ui;
    ui.SelectionAnswers = {{{0}, true, false}};
    ui.SaveAnswers = {PathOf("out.mos")};
    ui.CancelAfterReports = 1;
    RunReport report;
    EXPECT_FALSE(ConvertRequested(RunSettings{input, false, ""}, ui, &report));
    EXPECT_EQ(report.End, RunEnd::Cancelled);
    EXPECT_EQ(ui.Reports, 1); // stopped at the first report, inside the string's points
    EXPECT_EQ(ui.Events, (Events{"Selection created", "Selection shown", "Selection released"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// Cancel while a large output is saved: the temporary file goes, nothing is saved.
TEST_F(ConversionRunTest, CancelWhileSavingLeavesNoFile) {
    std::string text = "model \"Survey\"\n{\n string 3d {\n  name big\n  data {\n";
    for (int k = 0; k < 400'000; ++k)
        text += "   " + std::to_string(k) + ".125 2000000.5 300.25\n";
    text += "  }\n }\n}\n";
    const std::string input = Write("big.12da", text);
    FakeUserInterface ui;
    ui.SelectionAnswers = {{{0}, true, false}};
    ui.SaveAnswers = {PathOf("out.mos")};
    ui.CancelWhileSaving = true;
    RunReport report;
    EXPECT_FALSE(ConvertRequested(RunSettings{input, false, ""}, ui, &report));
    EXPECT_EQ(report.End, RunEnd::Cancelled);
    ASSERT_FALSE(ui.SaveReports.empty());
    EXPECT_EQ(ui.SaveReports.front().first, SaveStep);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

// Strings that share a label: without Unique labels the summary counts them as warnings and says
// how to mend them; with it, every label given a free one is said in the details and counted as no
// warning.
TEST_F(ConversionRunTest, TheSummaryCountsLabelsAsTheyWereWritten) {
    const std::string input = PathOf("labels.12da");
    fs::copy_file(fs::path(GENIOCONV_E2E_DIR) / "labels.12da", input);
    for (const bool unique : {false, true}) {
        FakeUserInterface ui;
        ui.SelectionAnswers = {{{0, 1}, true, false}};
        ui.SaveAnswers = {PathOf(unique ? "unique.mos" : "shared.mos")};
        RunSettings settings{input, false, ""};
        settings.UniqueLabels = unique;
        ASSERT_TRUE(ConvertRequested(settings, ui));
        const std::string& details = ui.SummaryDetails;
        const bool mentionsBox = details.find("tick Unique labels in the main window") != std::string::npos;
        const auto shown = [&ui](const std::string& summary) {
            return std::find(ui.Events.begin(), ui.Events.end(), summary) != ui.Events.end();
        };
        if (unique) {
            // "Kerb right" and "MC10 old" took free labels: nothing is left to look at.
            EXPECT_TRUE(shown("Summary: File processing completed")) << details;
            EXPECT_NE(details.find("\n2 labels given a free one (Unique labels):\n"), std::string::npos)
                << details;
            EXPECT_FALSE(mentionsBox) << details;
        } else {
            EXPECT_TRUE(shown("Warning summary: File processing completed; 2 warnings")) << details;
            EXPECT_NE(details.find("\n2 strings share their labels with another string"), std::string::npos)
                << details;
            EXPECT_TRUE(mentionsBox) << details;
        }
    }
}

// A merge proposes a name of its own: what its files' names begin with alike.
TEST(MergedOutputName, WhatTheNamesBeginWithAlike) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"/jobs/MC10.12da", "/jobs/MC20.12da", "/jobs/MC30.12daz"}, "MC merged.mos"},
        {{"site_a.12da", "site_b.12da"}, "site merged.mos"},
        {{"north.12da", "south.12da"}, "merged.mos"},
        {{"/x/road.12da", "/y/road.12da"}, "road merged.mos"},
    };
    for (const auto& [inputs, expected] : cases)
        EXPECT_EQ(MergedOutputName(inputs), expected);
}

TEST(InFolder, OneSeparatorOfTheSystemsOwn) {
#ifdef _WIN32
    EXPECT_EQ(InFolder("Z:\\data\\out", "MC20.mos"), "Z:\\data\\out\\MC20.mos");
    EXPECT_EQ(InFolder("Z:\\data\\out\\", "MC20.mos"), "Z:\\data\\out\\MC20.mos");
    EXPECT_EQ(InFolder("C:/data", "a.mos"), "C:/data/a.mos");
#else
    EXPECT_EQ(InFolder("/data/out", "MC20.mos"), "/data/out/MC20.mos");
    EXPECT_EQ(InFolder("/data/out/", "MC20.mos"), "/data/out/MC20.mos");
#endif
    EXPECT_EQ(InFolder("", "a.mos"), "a.mos");
}

// A temporary folder that cannot hold the converted file (full, too small, or not there): the run
// says nothing that is not so (no "the converted data is kept"), asks for the name as ever, and
// converts straight into the file named, which holds what a run with room would have saved. For one
// file and for a merge.
TEST_F(ConversionRunTest, AFullTemporaryFolderConvertsStraightIntoTheFileNamed) {
    const std::string input = Write("points.12da", Read(GENIOCONV_E2E_DIR "/points.12da"));
    const std::string second = Write("Site_A.12da", Read(GENIOCONV_E2E_DIR "/Site_A.12da"));
    // A folder that takes the first 1000 bytes of the file (about half of it) and no more, as a
    // small temporary folder would.
    const WriteFunction smallFolder = [](platform::File& file, const void* data, std::size_t size) {
        if (SmallFolderTaken >= 1000)
            return platform::IoResult{0, platform::ErrorDiskFull};
        const platform::IoResult written =
            file.Write(data, std::min<std::size_t>(size, 1000 - SmallFolderTaken));
        SmallFolderTaken += written.Bytes;
        return written;
    };
    // A full folder: every write fails, the first one too.
    const WriteFunction fullFolder = [](platform::File&, const void*, std::size_t) {
        return platform::IoResult{0, platform::ErrorDiskFull};
    };
    for (const WriteFunction writes : {smallFolder, fullFolder}) {
        SmallFolderTaken = 0;
        FakeUserInterface ui;
        ui.SelectionAnswers = {{{0, 1}, true, false}};
        const std::string saved = PathOf(writes == fullFolder ? "full.mos" : "small.mos");
        ui.SaveAnswers = {saved};
        RunSettings settings{input, false, ""};
        settings.ScratchWrites = writes;
        RunReport report;
        bool cancelled = false;
        ProcessFile(settings, ui, cancelled, &report);
        EXPECT_TRUE(report.Saved()) << report.Failure.Message;
        EXPECT_EQ(Read(saved), Read(GENIOCONV_E2E_DIR "/points.mos"));
        for (const std::string& event : ui.Events)
            EXPECT_EQ(event.find("kept"), std::string::npos) << event;
        EXPECT_EQ(std::count_if(ui.Events.begin(), ui.Events.end(),
                                [](const std::string& e) { return e.rfind("Save dialog", 0) == 0; }),
                  1);
    }
    // A merge, against the merge of a run with room.
    std::vector<std::string> merged;
    for (const WriteFunction writes : {WriteFunction(nullptr), fullFolder}) {
        FakeUserInterface ui;
        ui.SelectionAnswers = {{{0, 1}, true, false}, {{0}, true, false}};
        const std::string saved = PathOf(writes ? "merged-full.mos" : "merged.mos");
        ui.SaveAnswers = {saved};
        const std::vector<FileOutcome> outcomes = ConvertFilesMerged({input, second}, ui, false, writes);
        ASSERT_EQ(outcomes.size(), 2u);
        EXPECT_TRUE(outcomes[0].Report.Saved());
        merged.push_back(Read(saved));
    }
    EXPECT_FALSE(merged[0].empty());
    // Each header names its own file, the rest is the same.
    EXPECT_EQ(merged[1].substr(merged[1].find('\n')), merged[0].substr(merged[0].find('\n')));
}

// Without a temporary folder at all, a run saves all the same.
TEST_F(ConversionRunTest, NoTemporaryFolderConvertsStraightIntoTheFileNamed) {
    const std::string input = Write("points.12da", Read(GENIOCONV_E2E_DIR "/points.12da"));
#ifdef _WIN32
    const char* const variables[] = {"TMP", "TEMP"};
#else
    const char* const variables[] = {"TMPDIR"};
#endif
    std::vector<std::pair<std::string, std::optional<std::string>>> before;
    for (const char* name : variables) {
        const char* value = std::getenv(name);
        before.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
#ifdef _WIN32
        _putenv_s(name, PathOf("missing").c_str());
#else
        ::setenv(name, PathOf("missing").c_str(), 1);
#endif
    }
    FakeUserInterface ui;
    ui.SelectionAnswers = {{{0, 1}, true, false}};
    ui.SaveAnswers = {PathOf("points.mos")};
    RunReport report;
    bool cancelled = false;
    ProcessFile(RunSettings{input, false, ""}, ui, cancelled, &report);
    for (const auto& [name, value] : before) {
#ifdef _WIN32
        _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
#endif
    }
    EXPECT_TRUE(report.Saved()) << report.Failure.Message;
    EXPECT_EQ(Read(PathOf("points.mos")), Read(GENIOCONV_E2E_DIR "/points.mos"));
}
