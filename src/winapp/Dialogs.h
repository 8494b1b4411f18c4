// What every window of the program shares: modal runs of its dialogs, the message boxes with their
// texts, and the journal of what the user was shown, which the tests read.
#pragma once

#include "winapp/WinHeaders.h"

#include <string>

namespace genioconv {

// The program's instance and its name as it titles its plain boxes.
HINSTANCE ProgramInstance();
inline constexpr const wchar_t* ProgramTitle = L"genioconv-gui";

// Shows `dialog` (made hidden) modally over `owner`, which is disabled meanwhile, and returns the
// code given to EndModal. Keys go through `accelerators` first when given, then the dialog's own
// keyboard handling (Tab, Enter, Esc, Alt keys).
INT_PTR RunModal(HWND dialog, HWND owner, HACCEL accelerators = nullptr);
// Ends the modal run of `dialog` with `result`; the caller destroys the dialog.
void EndModal(HWND dialog, INT_PTR result);

// The object of a dialog made with the object as WM_INITDIALOG's lParam: kept with the dialog on
// that message, found there on every later one (nullptr before it).
template <typename Window> Window* DialogObject(HWND dialog, UINT message, LPARAM lParam) {
    if (message != WM_INITDIALOG)
        return reinterpret_cast<Window*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    return reinterpret_cast<Window*>(lParam);
}

// A message box of the program: `title` "Error", "Information", "Confirm" or the program's title.
int ShowBox(HWND owner, const std::wstring& title, const std::wstring& text, UINT type);

// When the environment names a journal file (GENIOCONV_GUI_JOURNAL), each box, dialog and summary
// shown is appended to it as one UTF-8 line: "what|title|text", line breaks in the text written as
// " / ". Tests read it to check what the user was told, whatever the box looks like.
void Journal(const std::string& what, const std::wstring& title, const std::wstring& text);

// The place of a window in its monitor's work area, centred over `owner` or, without one, on the
// monitor under the cursor.
void CentreWindow(HWND window, HWND owner);

} // namespace genioconv
