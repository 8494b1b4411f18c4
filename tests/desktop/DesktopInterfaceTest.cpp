// The run of the desktop programs through their shared layer, with a scripted stand-in for the
// windows: the ticks a file starts with, one choice serving several files, the replace question and
// its answers for all, where the save dialog opens, and the summary's content.
#include "desktop/DesktopInterface.h"

#include "ScratchFolder.h"
#include "convert/ConversionRun.h"
#include "convert/SeveralFiles.h"

#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace genioconv;
namespace fs = std::filesystem;

namespace {

class MapStore : public SettingsStore {
public:
    std::map<std::string, std::string> Values;
    std::string Value(const std::string& key) const override {
        const auto found = Values.find(key);
        return found == Values.end() ? std::string() : found->second;
    }
    void SetValue(const std::string& key, const std::string& value) override { Values[key] = value; }
};

// The windows, answered from a script; what they were shown is written down.
class ScriptedWindows : public DesktopInterface {
public:
    explicit ScriptedWindows(SettingsStore& store) : DesktopInterface(store, false) {}

    // Per showing of the model selection: the models to tick (none: as it opened), the "same models
    // for the other files" box, OK or Cancel.
    struct Selection {
        std::optional<std::vector<std::size_t>> Tick;
        bool SameForOthers = false;
        bool Ok = true;
    };
    std::deque<Selection> Selections;
    std::deque<ReplaceAnswer> ReplaceAnswers;
    std::deque<std::optional<std::string>> SaveAnswers;
    std::size_t SaveType = 0; // the type selected in the save dialog
    std::optional<bool> Merge = false;
    std::optional<std::string> Folder;

    std::vector<std::string> Seen;                                // titles, questions and boxes in order
    std::vector<std::vector<std::string>> TicksShown;             // the ticks each selection opened with
    std::vector<std::pair<std::string, std::string>> SaveDialogs; // folder, name
    std::vector<SummaryContent> Summaries;

    void ShowError(const std::string& text) override { Seen.push_back("Error: " + text); }
    void ShowInformation(const std::string& text) override { Seen.push_back("Information: " + text); }
    void ShowException(const std::string& message, long) override { Seen.push_back("Exception " + message); }
    void SetBusy(bool) override {}
    // The output file name window: OK on the name given, asking as its OK handling does.
    std::deque<std::string> OutputNames;
    std::optional<std::string> AskOutputFileName(const std::string&) override {
        while (!OutputNames.empty()) {
            const std::string name = OutputNames.front();
            OutputNames.pop_front();
            if (!fs::exists(name) || ConfirmReplaceFromOutputNameWindow(name))
                return name;
        }
        return std::nullopt;
    }
    std::optional<bool> AskMergeFiles(std::size_t) override { return Merge; }
    std::optional<std::string> AskOutputFolder(const std::string&) override { return Folder; }

protected:
    void MakeModelWindow() override {}
    bool RunModelWindow() override {
        Seen.push_back(SelectionTitle());
        TicksShown.push_back(Choice.TickedKeys());
        if (Selections.empty())
            return false;
        const Selection answer = Selections.front();
        Selections.pop_front();
        if (answer.Tick) {
            for (std::size_t k = 0; k < Choice.Count(); ++k)
                Choice.SetTicked(k, false);
            for (const std::size_t k : *answer.Tick)
                Choice.SetTicked(k, true);
        }
        SameForOthers = answer.SameForOthers;
        return answer.Ok;
    }
    void DestroyModelWindow() override {}
    void DeliverPlan(std::shared_ptr<const std::vector<PlanString>>, std::vector<FilePlanStop>) override {}
    ReplaceAnswer AskReplace(const std::string& file, bool offerAll, bool outputNameWindow) override {
        Seen.push_back((outputNameWindow ? "Overwrite " : "Replace ") + fs::path(file).filename().string() +
                       (offerAll ? " (all)" : ""));
        if (ReplaceAnswers.empty())
            return ReplaceAnswer::No;
        const ReplaceAnswer answer = ReplaceAnswers.front();
        ReplaceAnswers.pop_front();
        return answer;
    }
    std::optional<SaveChoice> AskSaveFile(const std::string& folder, const std::string& name) override {
        SaveDialogs.emplace_back(folder, name);
        if (SaveAnswers.empty())
            return std::nullopt;
        const auto answer = SaveAnswers.front();
        SaveAnswers.pop_front();
        if (!answer)
            return std::nullopt;
        return SaveChoice{*answer, SaveType};
    }
    void PresentSummary(const SummaryContent& summary) override {
        Seen.push_back(std::string(summary.Title()) + ": " + summary.Headline);
        Summaries.push_back(summary);
    }
    std::string FileKey(const std::string& file) const override { return fs::absolute(file).string(); }
    std::string AbsoluteFolderOf(const std::string& file) const override {
        return fs::absolute(file).parent_path().string();
    }
};

const char* const TwoModels =
    "model \"Kerbs\"\n{\n string 3d {\n  name kerb\n  data {\n   1 2 3\n   4 5 6\n  }\n }\n}\n"
    "model \"Edges\"\n{\n string 3d {\n  name edge\n  data {\n   7 8 9\n   1 1 1\n  }\n }\n}\n";

class DesktopInterfaceTest : public genioconv::testing::ScratchFolder {
protected:
    DesktopInterfaceTest() : ScratchFolder("genioconv-desktop-") {}
    MapStore Store;
};

} // namespace

// A file opens with the models ticked when it was converted last; a file never converted with none
// (it has two models).
TEST_F(DesktopInterfaceTest, AFileOpensWithItsTicksOfLastTime) {
    const std::string input = Write("site.12da", TwoModels);
    {
        ScriptedWindows ui(Store);
        ui.Selections = {{std::vector<std::size_t>{1}}};
        ui.SaveAnswers = {PathOf("site.mos")};
        EXPECT_TRUE(ConvertRequested(RunSettings{input}, ui));
        EXPECT_EQ(ui.TicksShown, (std::vector<std::vector<std::string>>{{}}));
    }
    ScriptedWindows ui(Store);
    ui.Selections = {{std::nullopt, false, false}};
    ConvertRequested(RunSettings{input}, ui);
    EXPECT_EQ(ui.TicksShown, (std::vector<std::vector<std::string>>{{"Edges"}}));
}

// Of three files, the first's choice with "same models for the other files" serves the files after it
// that hold those models, whose windows are not shown; a file without them shows its own.
TEST_F(DesktopInterfaceTest, OneChoiceServesTheOtherFiles) {
    const std::string a = Write("a.12da", TwoModels);
    const std::string b = Write("b.12da", TwoModels);
    const std::string c =
        Write("c.12da", "model \"Other\"\n{\n string 3d {\n  name o\n  data {\n   1 2 3\n  }\n }\n}\n");
    fs::create_directories(PathOf("out"));
    ScriptedWindows ui(Store);
    ui.Folder = PathOf("out");
    ui.Selections = {{std::vector<std::size_t>{1}, true}, {std::nullopt}};
    ConvertSeveralRequested({a, b, c}, ui);
    const std::string title = "Select the 12d Model Data to be Written to GENIO Road File \xE2\x80\x93 ";
    const std::vector<std::string> windows(ui.Seen.begin(), ui.Seen.begin() + 2);
    EXPECT_EQ(windows, (std::vector<std::string>{title + "a.12da (1 of 3)", title + "c.12da (3 of 3)"}));
    EXPECT_NE(Read(PathOf("out/b.mos")).find("edge"), std::string::npos);
    EXPECT_EQ(Read(PathOf("out/b.mos")).find("kerb"), std::string::npos);
    ASSERT_EQ(ui.Summaries.size(), 1u);
    EXPECT_EQ(ui.Summaries[0].Saved.size(), 3u);
}

// Several files into a folder that holds two of their GENIO files: "No to all" keeps both without a
// second question; "Yes to all" replaces both after one.
TEST_F(DesktopInterfaceTest, ReplaceAnswersForAllTheFiles) {
    const std::string a = Write("a.12da", TwoModels);
    const std::string b = Write("b.12da", TwoModels);
    const std::string c = Write("c.12da", TwoModels);
    for (const auto& [answer, kept] : {std::pair{ScriptedWindows::ReplaceAnswer::NoToAll, true},
                                       std::pair{ScriptedWindows::ReplaceAnswer::YesToAll, false}}) {
        fs::create_directories(PathOf("out"));
        Write("out/a.mos", "old a");
        Write("out/b.mos", "old b");
        ScriptedWindows ui(Store);
        ui.Folder = PathOf("out");
        ui.Selections = {{std::vector<std::size_t>{0}, true}};
        ui.ReplaceAnswers = {answer};
        ConvertSeveralRequested({a, b, c}, ui);
        EXPECT_EQ(std::count(ui.Seen.begin(), ui.Seen.end(), "Replace a.mos (all)"), 1);
        EXPECT_EQ(std::count_if(ui.Seen.begin(), ui.Seen.end(),
                                [](const std::string& s) { return s.rfind("Replace", 0) == 0; }),
                  1);
        EXPECT_EQ(Read(PathOf("out/a.mos")) == "old a", kept);
        EXPECT_EQ(Read(PathOf("out/b.mos")) == "old b", kept);
        EXPECT_NE(Read(PathOf("out/c.mos")).find("kerb"), std::string::npos);
        fs::remove_all(PathOf("out"));
    }
}

// The save dialog opens beside the input with its name; after a save that failed, where the user
// chose, with the name chosen. A name typed without extension is saved with .mos.
TEST_F(DesktopInterfaceTest, TheSaveDialogOpensWhereTheUserChoseLast) {
    const std::string input = Write("site.12da", TwoModels);
    fs::create_directories(PathOf("out"));
    ScriptedWindows ui(Store);
    ui.Selections = {{std::vector<std::size_t>{0}}};
    ui.SaveAnswers = {PathOf("gone/job.mos"), PathOf("out/job")};
    RunReport report;
    EXPECT_TRUE(ConvertRequested(RunSettings{input}, ui, &report));
    ASSERT_EQ(ui.SaveDialogs.size(), 2u);
    EXPECT_EQ(ui.SaveDialogs[0],
              std::make_pair(fs::absolute(input).parent_path().string(), std::string("site.mos")));
    EXPECT_EQ(ui.SaveDialogs[1],
              std::make_pair(fs::absolute(PathOf("gone")).string(), std::string("job.mos")));
    EXPECT_EQ(report.OutputFileName, PathOf("out/job.mos"));
    EXPECT_TRUE(fs::exists(PathOf("out/job.mos")));
    ASSERT_EQ(ui.Summaries.size(), 1u);
    EXPECT_EQ(ui.Summaries[0].Saved, std::vector<std::string>{PathOf("out/job.mos")});
    EXPECT_EQ(ui.Summaries[0].Kind, SummaryKind::Information);
    EXPECT_EQ(ui.Summaries[0].DetailsFileName(), PathOf("out/job summary.txt"));
    const std::string text = ui.Summaries[0].Text();
    EXPECT_EQ(text.rfind("File processing completed\r\n\r\nWrote 1 design", 0), 0u) << text;
    EXPECT_EQ(text.find('\n', 0), text.find("\r\n", 0) + 1);
}

// A file already there is never replaced without a Yes, from the save dialog or a merge.
TEST_F(DesktopInterfaceTest, AnExistingFileIsReplacedOnlyOnYes) {
    const std::string a = Write("MC10.12da", TwoModels);
    const std::string b = Write("MC20.12da", TwoModels);
    const std::string old = Write("MC10.mos", "MC10 on its own");
    ScriptedWindows ui(Store);
    ui.Merge = true;
    ui.Selections = {{std::vector<std::size_t>{0}}, {std::vector<std::size_t>{1}}};
    ui.SaveAnswers = {old, PathOf("MC10.mos"), std::nullopt};
    ui.ReplaceAnswers = {ScriptedWindows::ReplaceAnswer::No, ScriptedWindows::ReplaceAnswer::No};
    ConvertSeveralRequested({a, b}, ui);
    EXPECT_EQ(Read(old), "MC10 on its own");
    EXPECT_EQ(std::count(ui.Seen.begin(), ui.Seen.end(), "Replace MC10.mos"), 2);
    // The merge proposes a name of its own, not the first file's conversion.
    ASSERT_FALSE(ui.SaveDialogs.empty());
    EXPECT_EQ(ui.SaveDialogs[0].second, "MC merged.mos");
}

// The output file name window asks before its name replaces a file, and stays open on a No; the run
// takes the window's Yes for that name and asks no second time.
TEST_F(DesktopInterfaceTest, TheOutputNameWindowsQuestionIsTheRunsOwn) {
    const std::string input = Write("site.12da", TwoModels);
    const std::string first = Write("first.mos", "first");
    const std::string second = Write("second.mos", "second");
    ScriptedWindows ui(Store);
    ui.Selections = {{std::vector<std::size_t>{0}}};
    ui.OutputNames = {first, second};
    ui.ReplaceAnswers = {ScriptedWindows::ReplaceAnswer::No, ScriptedWindows::ReplaceAnswer::Yes};
    EXPECT_TRUE(ConvertRequested(RunSettings{input, true, PathOf("given.mos")}, ui));
    EXPECT_EQ(std::count_if(ui.Seen.begin(), ui.Seen.end(),
                            [](const std::string& s) {
                                return s.rfind("Replace", 0) == 0 || s.rfind("Overwrite", 0) == 0;
                            }),
              2);
    EXPECT_NE(std::find(ui.Seen.begin(), ui.Seen.end(), "Overwrite first.mos"), ui.Seen.end());
    EXPECT_NE(std::find(ui.Seen.begin(), ui.Seen.end(), "Overwrite second.mos"), ui.Seen.end());
    EXPECT_EQ(Read(first), "first");
    EXPECT_NE(Read(second).find("kerb"), std::string::npos);
}
