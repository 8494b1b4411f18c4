// The conversion run's dialogs and message boxes as Qt widgets: what both desktop programs share
// comes from the desktop layer (DesktopInterface); this gives it Qt's windows.
#pragma once

#include "desktop/DesktopInterface.h"

#include <QMessageBox>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QProgressDialog;
class QWidget;

namespace genioconv {

class TConvertForm;
class TSelectModelsForm;

class QtUserInterface : public DesktopInterface {
public:
    explicit QtUserInterface(TConvertForm& form);
    ~QtUserInterface() override;

    void ShowError(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    void ShowException(const std::string& message, long line) override;
    void ShowFailure(const RunFailure& failure) override;
    void SetBusy(bool busy) override;

    std::optional<std::string> AskOutputFileName(const std::string& fileName) override;
    std::optional<bool> AskMergeFiles(std::size_t fileCount) override;
    std::optional<std::string> AskOutputFolder(const std::string& folder) override;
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
    std::string FileKey(const std::string& file) const override;
    std::string AbsoluteFolderOf(const std::string& file) const override;

private:
    // The progress dialog with `label`, made when first needed; the events wait meanwhile.
    void Report(const QString& label, std::size_t done, std::size_t total);
    // Dialogs belong to the main window while it is on the screen; on a command-line run, where
    // it never is, they are windows of their own.
    QWidget* DialogParent() const;
    // " – site2.12da (2 of 3)" of the second of three files, for the progress dialog's title.
    QString OfSeveral() const;

    TConvertForm& Form;
    std::unique_ptr<TSelectModelsForm> SelectModelsForm;
    std::unique_ptr<QProgressDialog> Progress;
    int BusyDepth = 0;
    bool Terminate = false;
    bool CancelPressed = false;
};

} // namespace genioconv
