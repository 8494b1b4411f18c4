// Several files converted in one go from the desktop program, through its dialogs (scripted here).
#include "convert/SeveralFiles.h"

#include "ScratchFolder.h"
#include "convert/FakeUserInterface.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace genioconv;
using genioconv::testing::FakeUserInterface;
using Events = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

const char* const Kerbs = "model \"Kerbs\"\n{\n string 3d {\n  name kerb\n  data {\n   1 2 3\n  }\n }\n}\n";
const char* const Fences =
    "model \"Fences\"\n{\n string 3d {\n  name fence\n  data {\n   4 5 6\n  }\n }\n}\n";

class SeveralFiles : public genioconv::testing::ScratchFolder {
protected:
    SeveralFiles() : ScratchFolder("genioconv-several-") {}
    void SetUp() override {
        ScratchFolder::SetUp();
        std::filesystem::create_directories(folder_ / "out");
        kerbs_ = Write("kerbs.12da", Kerbs);
        fences_ = Write("fences.12da", Fences);
    }

    std::string kerbs_, fences_;
};

} // namespace

TEST_F(SeveralFiles, EachIntoTheChosenFolderThenOneSummary) {
    FakeUserInterface ui;
    ui.FolderAnswer = PathOf("out");
    ui.SelectionAnswers = {{{0}, true, false}, {{0}, true, false}};
    const std::vector<FileOutcome> outcomes = ConvertSeveralRequested({kerbs_, fences_}, ui);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(ui.Events,
              (Events{"Merge question: 2 files", "Folder dialog: " + folder_.string(), "Selection created",
                      "Selection shown", "Selection released", "Selection created", "Selection shown",
                      "Selection released", "Summary: File processing completed"}));
    // Each file as a run on it alone writes it, named after itself.
    EXPECT_EQ(Read(PathOf("out/kerbs.mos")).substr(0, 15), "GENIO   KERBS\r\n");
    EXPECT_NE(Read(PathOf("out/fences.mos")).find("080,fenc,"), std::string::npos);
    // Each named with one kind of separator, the system's.
    const std::string out = (folder_ / "out").string();
    const std::string separator(1, static_cast<char>(fs::path::preferred_separator));
    EXPECT_EQ(ui.SummaryDetails, "kerbs.12da: wrote 1 design string to " + out + separator + "kerbs.mos\n" +
                                     "fences.12da: wrote 1 design string to " + out + separator + "fences.mos\n");
}

TEST_F(SeveralFiles, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
    std::ofstream(folder_ / "out" / "kerbs.mos") << "keep me";
    FakeUserInterface ui;
    ui.FolderAnswer = PathOf("out");
    ui.ReplaceAnswer = false;
    ui.SelectionAnswers = {{{0}, true, false}, {{0}, true, false}};
    const std::vector<FileOutcome> outcomes = ConvertSeveralRequested({kerbs_, fences_}, ui);
    EXPECT_EQ(Read(PathOf("out/kerbs.mos")), "keep me");
    EXPECT_FALSE(outcomes[0].Report.Saved());
    EXPECT_TRUE(outcomes[1].Report.Saved());
    EXPECT_NE(std::find(ui.Events.begin(), ui.Events.end(),
                        "Replace question: " + (folder_ / "out" / "kerbs.mos").string()),
              ui.Events.end());
    EXPECT_EQ(ui.SummaryDetails.substr(0, 36), "kerbs.12da: 1 design string, not sav");
}

TEST_F(SeveralFiles, MergedIntoOneFileNamedInTheSaveDialog) {
    FakeUserInterface ui;
    ui.MergeAnswer = true;
    ui.SelectionAnswers = {{{0}, true, false}, {{0}, true, false}};
    ui.SaveAnswers = {PathOf("set.mos")};
    ConvertSeveralRequested({kerbs_, fences_}, ui);
    const std::string text = Read(PathOf("set.mos"));
    // One header named after the file, the kerb then the fence, one names table.
    EXPECT_EQ(text.rfind("GENIO   SET\r\n017,RADI\r\n001FORMAT(3D23.17)\r\n", 0), 0u);
    EXPECT_LT(text.find("080,kerb,"), text.find("080,fenc,"));
    EXPECT_EQ(text.find("000 PLOV.STRING_NAMES"), text.rfind("000 PLOV.STRING_NAMES"));
    EXPECT_NE(text.find("000 Index=1 Type=Design Name=fence"), std::string::npos);
    // Both 3D strings share one format declaration, as in one file.
    EXPECT_EQ(text.find("001FORMAT(3D23.17)"), text.rfind("001FORMAT(3D23.17)"));
}

// A merged file saved under an .xml name is one LandXML document, its project named after it, and
// the summary counts what it holds.
TEST_F(SeveralFiles, MergedIntoLandXmlWhenTheNameSaysSo) {
    FakeUserInterface ui;
    ui.MergeAnswer = true;
    ui.SelectionAnswers = {{{0}, true, false}, {{0}, true, false}};
    ui.SaveAnswers = {PathOf("set.xml")};
    const std::vector<FileOutcome> outcomes = ConvertSeveralRequested({kerbs_, fences_}, ui);
    const std::string text = Read(PathOf("set.xml"));
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0u);
    EXPECT_NE(text.find("<Project name=\"set\"/>"), std::string::npos);
    // Each string of one point a CgPoint of its model, the kerb before the fence.
    const std::size_t kerb = text.find("<CgPoints name=\"Kerbs\">\n    <CgPoint name=\"kerb\">2 1 3</CgPoint>");
    const std::size_t fence = text.find("<CgPoints name=\"Fences\">\n    <CgPoint name=\"fence\">5 4 6</CgPoint>");
    EXPECT_NE(kerb, std::string::npos) << text;
    EXPECT_NE(fence, std::string::npos) << text;
    EXPECT_LT(kerb, fence);
    EXPECT_FALSE(fs::exists(PathOf("set.mos")));
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_TRUE(outcomes[0].Report.Saved());
}

TEST_F(SeveralFiles, MergedIsAllOrNothing) {
    const std::string bad =
        Write("bad.12da", "model \"k\"\n{\n string 3d {\n  data {\n   1 two 3\n  }\n }\n}\n");
    FakeUserInterface ui;
    ui.MergeAnswer = true;
    ui.SelectionAnswers = {{{0}, true, false}, {{0}, true, false}, {{0}, true, false}};
    ui.SaveAnswers = {PathOf("set.mos")};
    const std::vector<FileOutcome> outcomes = ConvertSeveralRequested({kerbs_, bad, fences_}, ui);
    EXPECT_FALSE(fs::exists(PathOf("set.mos")));
    EXPECT_TRUE(outcomes[1].Report.Failed());
    EXPECT_NE(std::find(ui.Events.begin(), ui.Events.end(),
                        "Exception: Exception 'two' is not a valid floating point value"),
              ui.Events.end());
    // Every file's models are chosen before any is converted; the summary says which file kept the
    // merge from being saved, and why (its fifth line, "1 two 3"), and what the others would have
    // written.
    EXPECT_EQ(std::count(ui.Events.begin(), ui.Events.end(), "Selection shown"), 3);
    EXPECT_EQ(ui.SummaryDetails, "kerbs.12da: 1 design string, not saved\n"
                                 "bad.12da: failed: 'two' is not a valid floating point value (line 5)\n"
                                 "fences.12da: 1 design string, not saved\n");
    EXPECT_EQ(std::count(ui.Events.begin(), ui.Events.end(), "Save dialog: kerbs.mos"), 0);
    // Cancelling the question converts nothing.
    FakeUserInterface cancel;
    cancel.MergeAnswer = std::nullopt;
    EXPECT_TRUE(ConvertSeveralRequested({kerbs_, fences_}, cancel).empty());
    EXPECT_EQ(cancel.Events, (Events{"Merge question: 2 files"}));
}

// Two files of one name would overwrite each other in the chosen folder: refused before anything is
// asked or written.
TEST_F(SeveralFiles, TwoFilesOfOneNameAreRefusedEachOnItsOwn) {
    fs::create_directories(folder_ / "stage2");
    const std::string again = Write("stage2/kerbs.12da", Fences);
    const std::string archive = Write("kerbs.12daz", Fences);
    for (const std::string& second : {again, archive}) {
        SCOPED_TRACE(second);
        FakeUserInterface ui;
        ui.FolderAnswer = PathOf("out");
        EXPECT_TRUE(ConvertSeveralRequested({kerbs_, second}, ui).empty());
        EXPECT_EQ(ui.Events,
                  (Events{"Merge question: 2 files",
                          "Error: kerbs.12da and " + fs::path(second).filename().string() +
                              " would both be saved as kerbs.mos; convert them one at a time, or merge "
                              "them"}));
        EXPECT_TRUE(fs::is_empty(folder_ / "out"));
    }
}

// The summary of several files lists, file by file, the strings that wrote nothing and the warnings;
// a merge that meets a file with nothing to convert stops there without calling it cancelled.
TEST_F(SeveralFiles, SummaryListsWarningsAndWhatStoppedAMerge) {
    const std::string origin =
        Write("origin.12da",
              "model \"Spots\"\n{\n string 3d {\n  name spot\n  data {\n   0 0 5\n   1 1 5\n  }\n }\n}\n");
    FakeUserInterface ui;
    ui.FolderAnswer = PathOf("out");
    ui.SelectionAnswers = {{{0}, true, false}, {{0}, true, false}};
    ConvertSeveralRequested({kerbs_, origin}, ui);
    const std::string& details = ui.SummaryDetails;
    EXPECT_NE(details.find("\norigin.12da: 1 warning:\nmodel \"Spots\", string \"spot\", line 6: "),
              std::string::npos)
        << details;

    const std::string notes = Write("notes.12da", "model \"Notes\"\n{\n string text {\n  name n\n }\n}\n");
    FakeUserInterface merge;
    merge.MergeAnswer = true;
    merge.SelectionAnswers = {{{0}, true, false}};
    merge.SaveAnswers = {PathOf("set.mos")};
    const std::vector<FileOutcome> outcomes = ConvertSeveralRequested({kerbs_, notes, fences_}, merge);
    EXPECT_FALSE(fs::exists(PathOf("set.mos")));
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[1].Report.End, RunEnd::NothingSaved);
    // The merge stops at the file before anything is converted.
    EXPECT_EQ(merge.SummaryDetails, "kerbs.12da: not converted (the run stopped before it)\n"
                                    "notes.12da: nothing written\n"
                                    "fences.12da: not converted (the run stopped before it)\n");
}

// The summary's first line says what needs a look, and then it is a warning; a run in which every
// file was saved and nothing was dropped keeps "File processing completed".
TEST_F(SeveralFiles, SummarySaysWhenNothingWasSavedOrStringsWroteNothing) {
    const std::string dropping =
        Write("roads.12da",
              "model \"Roads\"\n{\n string alignment {\n  name mc\n  hipdata {\n  }\n  vipdata {\n  }\n }\n"
              " string 3d {\n  name kerb\n  data {\n   1 2 3\n  }\n }\n}\n");
    struct Case {
        const char* Name;
        std::vector<FakeUserInterface::SelectionAnswer> Answers;
        bool WithDropping;
        std::string Summary;
    };
    const Case cases[] = {
        {"all saved", {{{0}, true, false}, {{0}, true, false}}, false, "Summary: File processing completed"},
        {"none saved", {{{}, false, false}, {{}, false, false}}, false, "Warning summary: Nothing was saved"},
        {"one of two saved",
         {{{0}, true, false}, {{}, false, false}},
         false,
         "Warning summary: 1 of 2 files saved"},
        {"a string wrote nothing",
         {{{0}, true, false}, {{0}, true, false}},
         true,
         "Warning summary: File processing completed; 1 string wrote nothing"},
    };
    for (const Case& c : cases) {
        FakeUserInterface ui;
        ui.FolderAnswer = PathOf("out");
        ui.SelectionAnswers = {c.Answers.begin(), c.Answers.end()};
        ConvertSeveralRequested({kerbs_, c.WithDropping ? dropping : fences_}, ui);
        EXPECT_EQ(ui.Events.back(), c.Summary) << c.Name;
    }
}
