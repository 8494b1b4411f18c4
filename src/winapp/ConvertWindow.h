// The main window: the user names a 12d ASCII file (typed, browsed, recent or dropped) and starts
// a conversion run; several files named together are converted in one go.
#pragma once

#include "convert/ConversionRun.h"
#include "winapp/OutputNameDialog.h"
#include "winapp/WinHeaders.h"

#include <string>
#include <vector>

namespace genioconv {

class ConvertWindow {
public:
    ConvertWindow();
    ~ConvertWindow();
    ConvertWindow(const ConvertWindow&) = delete;
    ConvertWindow& operator=(const ConvertWindow&) = delete;

    bool BatchMode = false;            // the run was started from the command line
    std::string CommandLineOutputName; // second command-line argument

    HWND Window() const { return Dialog; }
    OutputNameDialog& OutputName() { return OutputNameForm; }
    RunOutcome LastRunOutcome() const { return Outcome; }

    // The file names in the edit's text: several names each in double quotes, or one name exactly
    // as typed.
    static std::vector<std::wstring> FileNames(const std::wstring& text);
    // Puts one file name, or several in double quotes, into the edit.
    void SetFileNames(const std::vector<std::wstring>& files);

    void BrowseBtnClick();
    void ConvertBtnClick();
    // Shows the window and runs the program's message loop until it is closed.
    int Run();

private:
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void ShowRecentMenu();
    void TakeDroppedFiles(HDROP drop);
    void Layout();

    HWND Dialog = nullptr;
    HICON BigIcon = nullptr;
    HICON SmallIcon = nullptr;
    OutputNameDialog OutputNameForm;
    RunOutcome Outcome = RunOutcome::NotRun;
    bool Running = false; // a run is under way (ConvertBtnClick)
    std::vector<std::wstring> Recent;
    SIZE Design{};
    SIZE MinimumFrame{};
    std::vector<std::pair<HWND, RECT>> Places;
};

// The program: without arguments (or when the first names no existing file) the main window;
// with a file, its conversion at once, and the exit status of how it ended.
int StartProgram(const std::vector<std::string>& arguments);

} // namespace genioconv
