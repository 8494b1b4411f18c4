// The conversion run's user interface on Windows: what both desktop programs share comes from the
// desktop layer (DesktopInterface); this gives it the windows of Windows: message boxes, the model
// selection window, the save and folder dialogs, the output file name window, progress with Cancel
// and the summary.
#pragma once

#include "desktop/DesktopInterface.h"
#include "winapp/Settings.h"
#include "winapp/WinHeaders.h"

#include <memory>
#include <string>

namespace genioconv {

class ConvertWindow;
class ModelDialog;
class ProgressWindow;

class WinUserInterface : public DesktopInterface {
public:
    explicit WinUserInterface(ConvertWindow& window);
    ~WinUserInterface() override;

    void ShowError(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    void ShowException(const std::string& message, long line) override;
    void ShowFailure(const RunFailure& failure) override;
    void SetBusy(bool busy) override;

    std::optional<std::string> AskOutputFileName(const std::string& fileName) override;
    std::optional<bool> AskMergeFiles(std::size_t fileCount) override;
    std::optional<std::string> AskOutputFolder(const std::string& folder) override;
    void RequestTerminate() override {}

    void ShowProgress(std::size_t done, std::size_t total) override;
    void ShowSaveProgress(std::size_t written, std::size_t total) override;
    bool CancelRequested() override { return CancelPressed; }

protected:
    void MakeModelWindow() override;
    bool RunModelWindow() override;
    void ModelsChanged() override;
    void DestroyModelWindow() override;
    void DeliverPlan(std::shared_ptr<const std::vector<PlanString>> strings,
                     std::vector<FilePlanStop> stops) override;
    void PlanNoLongerNeeded() override;
    ReplaceAnswer AskReplace(const std::string& fileName, bool offerAll, bool outputNameWindow) override;
    std::optional<SaveChoice> AskSaveFile(const std::string& folder, const std::string& name) override;
    void PresentSummary(const SummaryContent& summary) override;
    std::string FileKey(const std::string& file) const override { return FileKeyOf(file); }
    std::string AbsoluteFolderOf(const std::string& file) const override;

private:
    // Dialogs belong to the main window while it is on the screen; on a command-line run, where
    // it never is, they are windows of their own.
    HWND DialogOwner() const;
    // The progress window with `label`, made when the run has taken a while; pumps the messages.
    void Report(const char* label, std::size_t done, std::size_t total);
    void CloseProgress();

    ConvertWindow& Window;
    std::unique_ptr<ModelDialog> Models;
    std::unique_ptr<ProgressWindow> Progress;
    int BusyDepth = 0;
    bool CancelPressed = false;
};

} // namespace genioconv
