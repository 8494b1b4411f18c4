// The output file name window of "genioconv-gui INPUT OUT.mos": the user may change the bare file
// name; the folder and the extension of the given name stay as they were.
#pragma once

#include "convert/OutputName.h"
#include "winapp/WinHeaders.h"

#include <functional>
#include <string>
#include <vector>

namespace genioconv {

// The question of the output file name window before an existing file is replaced: "... already
// exists. Overwrite file?", OK and Cancel, Cancel the default; true on OK.
bool AskOverwrite(HWND owner, const std::string& fileName);

class OutputNameDialog {
public:
    // In: the proposed name (UTF-8). Out, after OK: the full name to save to.
    std::string FileName;
    // The files being converted, which the output may never replace.
    std::vector<std::string> Inputs;
    // The question before an existing file is replaced: the run's own, when the run shows the
    // window; else the window's own box.
    std::function<bool(const std::string&)> ConfirmReplace;

    // Shows the window modally; true when it was closed by OK with a name that may be written.
    bool Show(HWND owner);

private:
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // Puts folder and extension back around the edit's text; refuses an empty name, a folder
    // separator and a name that may never be saved under (an input, a 12d file), then asks, naming
    // it, before an existing file is replaced. False keeps the window open.
    bool Accept(HWND dialog);

    FileNameParts Parts;
};

} // namespace genioconv
