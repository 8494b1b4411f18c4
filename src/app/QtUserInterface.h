// The conversion run's dialogs and message boxes as Qt widgets.
#pragma once

#include "convert/UserInterface.h"

#include <memory>
#include <string>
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
    void SetBusy(bool busy) override;

    void CreateModelSelection() override;
    void AddModel(const std::string& name, std::uint32_t colour) override;
    bool ShowModelSelection() override;
    std::size_t TickedCount() override;
    bool IsTicked(std::size_t item) override;
    void ReleaseModelSelection() override;

    std::optional<std::string> AskSaveFileName(const std::string& defaultName) override;
    std::optional<std::string> AskOutputFileName(const std::string& fileName) override;

    std::optional<bool> AskMergeFiles(std::size_t fileCount) override;
    std::optional<std::string> AskOutputFolder(const std::string& folder) override;
    bool ConfirmReplace(const std::string& fileName) override;
    void ShowSummary(const std::string& text, const std::string& details) override;

    void RequestTerminate() override;
    void ShowProgress(std::size_t done, std::size_t total) override;

    // The texts of the error boxes shown so far, in order.
    const std::vector<std::string>& ErrorsShown() const { return Errors; }
    bool TerminateRequested() const { return Terminate; }
    // The progress dialog of the conversion under way, or null when none is.
    QProgressDialog* ProgressDialog() const { return Progress.get(); }

private:
    // Dialogs belong to the main window while it is on the screen; on a command-line run, where
    // it never is, they are windows of their own.
    QWidget* DialogParent() const;

    TConvertForm& Form;
    std::unique_ptr<TSelectModelsForm> SelectModelsForm;
    std::unique_ptr<QProgressDialog> Progress;
    std::vector<std::string> Errors;
    int BusyDepth = 0;
    bool Terminate = false;
};

} // namespace genioconv
