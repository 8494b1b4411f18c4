// The conversion run's dialogs and message boxes as Qt widgets.
#pragma once

#include "convert/UserInterface.h"

#include <QMessageBox>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QProgressDialog;
class QWidget;

namespace genioconv {

class TConvertForm;
class TSelectModelsForm;

class QtUserInterface : public UserInterface {
public:
    explicit QtUserInterface(TConvertForm& form);
    ~QtUserInterface() override;

    void ShowError(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    void ShowException(const std::string& message, long line) override;
    void ShowFailure(const RunFailure& failure) override;
    void SetBusy(bool busy) override;

    void BeginRun(const std::string& inputFileName) override;
    void BeginRunOf(const std::string& input, std::size_t index, std::size_t count) override;

    void CreateModelSelection() override;
    void AddModel(const std::string& name, std::uint32_t colour) override;
    void DescribeModel(std::size_t item, const std::string& contents) override;
    void OfferFilePlan(const InputLines& lines) override;
    void EndModelSelection() override;
    bool ShowModelSelection() override;
    std::size_t TickedCount() override;
    bool IsTicked(std::size_t item) override;
    void ReleaseModelSelection() override;

    std::optional<std::string> AskSaveFileName(const std::string& defaultName) override;
    std::optional<std::string> AskOutputFileName(const std::string& fileName) override;
    bool AskAgainAfterFailedSave() override { return true; }

    std::optional<bool> AskMergeFiles(std::size_t fileCount) override;
    std::optional<std::string> AskOutputFolder(const std::string& folder) override;
    bool ConfirmReplace(const std::string& fileName) override;
    void ShowSummary(const std::string& text, const std::string& details) override;
    void ShowWarningSummary(const std::string& text, const std::string& details) override;
    // A run started from the command line also writes these to stderr, for scripts and logs.
    void ReportDroppedString(const DroppedString& dropped) override;
    void ReportWarning(const StringWarning& warning) override;

    void RequestTerminate() override;
    void ShowProgress(std::size_t done, std::size_t total) override;
    void ShowSaveProgress(std::size_t written, std::size_t total) override;
    bool CancelRequested() override { return CancelPressed; }

    bool TerminateRequested() const { return Terminate; }
    // The progress dialog of the conversion or save under way, or null when none is.
    QProgressDialog* ProgressDialog() const { return Progress.get(); }

    // How long a conversion or save must look like taking before its progress dialog shows, in
    // milliseconds (tests make it show at once).
    static int ProgressDelay;

private:
    // The progress dialog with `label`, made when first needed; the events wait meanwhile.
    void Report(const QString& label, std::size_t done, std::size_t total);
    // Dialogs belong to the main window while it is on the screen; on a command-line run, where
    // it never is, they are windows of their own.
    QWidget* DialogParent() const;

    TConvertForm& Form;
    std::unique_ptr<TSelectModelsForm> SelectModelsForm;
    std::unique_ptr<QProgressDialog> Progress;
    std::string Input; // of the run under way
    // Which of several files the run under way converts.
    struct FileOfSeveral {
        std::string Input;
        std::size_t Index = 0;
        std::size_t Count = 0;
    } RunOf;
    // " – site2.12da (2 of 3)" for the second of three files; empty for a file on its own.
    QString OfSeveral() const;
    // Several files: the replace question's "Yes to all" or "No to all", once given.
    std::optional<bool> ReplaceAll;
    void Summary(QMessageBox::Icon icon, const std::string& text, const std::string& details);
    bool SelectionShown = false;
    int BusyDepth = 0;
    bool Terminate = false;
    bool CancelPressed = false;
    // The plan of the file whose models are being chosen, converted on a thread of its own.
    std::thread PlanThread;
    std::atomic<bool> StopPlan{false};
    void StopFilePlan();
};

} // namespace genioconv
