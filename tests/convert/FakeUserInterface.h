// A scripted stand-in for the desktop program's dialogs: it answers each dialog from a script and
// records every box, dialog and cursor change in order.
#pragma once

#include "convert/UserInterface.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace genioconv::testing {

class FakeUserInterface : public UserInterface {
public:
    // One answer per showing of the model selection dialog: the items to tick before closing,
    // and whether it is closed by OK.
    struct SelectionAnswer {
        std::vector<std::size_t> Tick;
        bool Ok = true;
        bool UntickAll = false;
    };

    std::deque<SelectionAnswer> SelectionAnswers;
    std::deque<std::optional<std::string>> SaveAnswers;       // the save dialog
    std::deque<std::optional<std::string>> OutputNameAnswers; // the output file name dialog
    std::optional<bool> MergeAnswer = false;                  // several files: merge them?
    std::optional<std::string> FolderAnswer;                  // several files: their folder
    bool ReplaceAnswer = true;                                // replace an existing file?
    std::string SummaryDetails;                               // the last summary's details

    std::vector<std::string> Events; // "Error: ...", "Information: ...", "Exception: ...", ...
    std::vector<std::pair<std::string, std::uint32_t>> Items;
    std::vector<bool> Ticks;
    std::vector<DroppedString> Dropped;
    int BusyDepth = 0;

    void ShowError(const std::string& text) override { Events.push_back("Error: " + text); }
    void ShowInformation(const std::string& text) override { Events.push_back("Information: " + text); }
    void ShowException(const std::string& message, long) override {
        Events.push_back("Exception: Exception " + message);
    }
    void SetBusy(bool busy) override { BusyDepth += busy ? 1 : -1; }

    void CreateModelSelection() override {
        Items.clear();
        Ticks.clear();
        Events.push_back("Selection created");
    }
    void AddModel(const std::string& name, std::uint32_t colour) override {
        Items.emplace_back(name, colour);
        Ticks.push_back(false);
    }
    bool ShowModelSelection() override {
        Events.push_back("Selection shown");
        if (SelectionAnswers.empty())
            return false;
        SelectionAnswer answer = SelectionAnswers.front();
        SelectionAnswers.pop_front();
        if (answer.UntickAll)
            Ticks.assign(Ticks.size(), false);
        for (std::size_t item : answer.Tick)
            Ticks.at(item) = true;
        return answer.Ok;
    }
    std::size_t TickedCount() override {
        std::size_t count = 0;
        for (bool t : Ticks)
            count += t ? 1 : 0;
        return count;
    }
    bool IsTicked(std::size_t item) override { return Ticks.at(item); }
    void ReleaseModelSelection() override { Events.push_back("Selection released"); }
    // The lines offered for the plan, and whether the dialog let go of them before its release.
    const InputLines* OfferedLines = nullptr;
    int SelectionsEnded = 0;
    void OfferFilePlan(const InputLines& lines) override { OfferedLines = &lines; }
    void EndModelSelection() override { ++SelectionsEnded; }

    std::optional<std::string> AskSaveFileName(const std::string& defaultName) override {
        Events.push_back("Save dialog: " + defaultName);
        if (SaveAnswers.empty())
            return std::nullopt;
        auto answer = SaveAnswers.front();
        SaveAnswers.pop_front();
        return answer;
    }
    std::optional<std::string> AskOutputFileName(const std::string& fileName) override {
        Events.push_back("Output name dialog: " + fileName);
        if (OutputNameAnswers.empty())
            return std::nullopt;
        auto answer = OutputNameAnswers.front();
        OutputNameAnswers.pop_front();
        return answer;
    }
    std::optional<bool> AskMergeFiles(std::size_t count) override {
        Events.push_back("Merge question: " + std::to_string(count) + " files");
        return MergeAnswer;
    }
    std::optional<std::string> AskOutputFolder(const std::string& folder) override {
        Events.push_back("Folder dialog: " + folder);
        return FolderAnswer;
    }
    bool ConfirmReplace(const std::string& fileName) override {
        Events.push_back("Replace question: " + fileName);
        return ReplaceAnswer;
    }
    void ShowSummary(const std::string& text, const std::string& details) override {
        Events.push_back("Summary: " + text);
        SummaryDetails = details;
    }
    void ShowWarningSummary(const std::string& text, const std::string& details) override {
        Events.push_back("Warning summary: " + text);
        SummaryDetails = details;
    }
    std::vector<std::string> SavedNames; // told after each save
    void SavedAs(const std::string& fileName) override { SavedNames.push_back(fileName); }
    void RequestTerminate() override { Events.push_back("Terminate"); }
    void ReportDroppedString(const DroppedString& dropped) override { Dropped.push_back(dropped); }

    // The failures shown, with their files and lines.
    std::vector<RunFailure> Failures;
    void ShowFailure(const RunFailure& failure) override {
        Failures.push_back(failure);
        ShowException(failure.Message, failure.Line);
    }
    // What each model holds, as the selection dialog is told.
    std::vector<std::string> Contents;
    void DescribeModel(std::size_t item, const std::string& contents) override {
        Contents.resize(std::max(Contents.size(), item + 1));
        Contents[item] = contents;
    }
    bool AskAgain = false; // ask for another name after a failed save
    bool AskAgainAfterFailedSave() override { return AskAgain; }
    // The user presses Cancel once this many reports of progress (conversion or saving) came.
    int CancelAfterReports = -1;
    int Reports = 0;
    std::vector<std::pair<std::size_t, std::size_t>> SaveReports;
    void ShowProgress(std::size_t done, std::size_t total) override {
        if (done < total)
            ++Reports;
    }
    void ShowSaveProgress(std::size_t written, std::size_t total) override {
        SaveReports.emplace_back(written, total);
        if (written < total)
            ++Reports;
    }
    bool CancelWhileSaving = false; // the user presses Cancel at the first piece saved
    bool CancelRequested() override {
        return (CancelAfterReports >= 0 && Reports >= CancelAfterReports) ||
               (CancelWhileSaving && !SaveReports.empty() &&
                SaveReports.back().first < SaveReports.back().second);
    }
};

} // namespace genioconv::testing
