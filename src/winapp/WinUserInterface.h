// The conversion run's user interface on Windows: message boxes, the model selection window, the
// save and folder dialogs, the output file name window, progress with Cancel and the summary.
#pragma once

#include "convert/UserInterface.h"
#include "winapp/WinHeaders.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace genioconv {

class ConvertWindow;
class ModelDialog;
class ProgressWindow;

class WinUserInterface : public UserInterface {
public:
    explicit WinUserInterface(ConvertWindow& window);
    ~WinUserInterface() override;

    void ShowError(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    void ShowException(const std::string& message, long line) override;
    void ShowFailure(const RunFailure& failure) override;
    void SetBusy(bool busy) override;
    void BeginRun(const std::string& inputFileName) override;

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
    bool AskAgainAfterFailedSave() override { return true; }
    std::optional<std::string> AskOutputFileName(const std::string& fileName) override;
    std::optional<bool> AskMergeFiles(std::size_t fileCount) override;
    std::optional<std::string> AskOutputFolder(const std::string& folder) override;
    bool ConfirmReplace(const std::string& fileName) override;
    void ShowSummary(const std::string& text, const std::string& details) override;
    void RequestTerminate() override {}

    void ShowProgress(std::size_t done, std::size_t total) override;
    void ShowSaveProgress(std::size_t written, std::size_t total) override;
    bool CancelRequested() override { return CancelPressed; }

private:
    // Dialogs belong to the main window while it is on the screen; on a command-line run, where
    // it never is, they are windows of their own.
    HWND DialogOwner() const;
    // The progress window with `label`, made when the run has taken a while; pumps the messages.
    void Report(const wchar_t* label, std::size_t done, std::size_t total);
    void CloseProgress();
    void StopFilePlan();

    ConvertWindow& Window;
    std::unique_ptr<ModelDialog> Models;
    std::unique_ptr<ProgressWindow> Progress;
    std::string Input; // of the run under way
    bool SelectionShown = false;
    int BusyDepth = 0;
    bool CancelPressed = false;
    // The plan of the file whose models are being chosen, converted on a thread of its own.
    std::thread PlanThread;
    std::atomic<bool> StopPlan{false};
};

} // namespace genioconv
