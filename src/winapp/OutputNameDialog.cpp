/*
 * Asks in a modal dialog for a bare file name and makes the full output path from it. Show passes
 * its object to the dialog, WM_INITDIALOG splits FileName into Parts and offers the middle one,
 * and OK runs Accept, which writes FileName only after every check has passed. Cancel or a refused
 * name leaves FileName as it was.
 */
#include "winapp/OutputNameDialog.h"

#include "convert/FileIO.h"
#include "winapp/Dialogs.h"
#include "winapp/Resources.h"
#include "winapp/WinText.h"

namespace genioconv {

bool AskOverwrite(HWND owner, const std::string& fileName) {
    // The question names the file; Enter keeps it.
    return ShowBox(owner, L"Confirm", Widen(fileName) + L" already exists. Overwrite file?",
                   MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
}

bool OutputNameDialog::Show(HWND owner) {
    HWND dialog = ::CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_OUTPUT_NAME), owner,
                                       &Procedure, reinterpret_cast<LPARAM>(this));
    if (!dialog)
        return false;
    CentreWindow(dialog, owner);
    // CreateDialogParamW has already run WM_INITDIALOG, so Parts is filled by now.
    Journal("window", L"Specify output file name", Widen(Parts.Name));
    const bool accepted = RunModal(dialog, owner) == IDOK;
    ::DestroyWindow(dialog);
    return accepted;
}

bool OutputNameDialog::Accept(HWND dialog) {
    HWND edit = ::GetDlgItem(dialog, IDC_OUTPUT_NAME);
    // The text as typed, without trimming.
    const std::string typed = Narrow(WindowText(edit));
    if (const char* refusal = OutputNameRefusal(typed)) {
        ShowBox(dialog, L"Error", Widen(refusal), MB_OK | MB_ICONERROR);
        ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
        return false;
    }
    // Plain joining: Folder must bring its closing separator and Extension its dot, as in
    // "C:\out\" + "road" + ".mos".
    const std::string name = Parts.Folder + typed + Parts.Extension;
    // A name that may never be saved under is refused before anyone is asked to replace it.
    if (const std::string why = WhyNotSavedAs(name, Inputs); !why.empty()) {
        ShowBox(dialog, L"Error", Widen(why), MB_OK | MB_ICONERROR);
        ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
        return false;
    }
    // An empty ConfirmReplace falls back to the window's own box. Saying no returns to the dialog
    // with the typed text intact.
    if (FileExists(name) && !(ConfirmReplace ? ConfirmReplace(name) : AskOverwrite(dialog, name)))
        return false;
    FileName = name;
    return true;
}

INT_PTR CALLBACK OutputNameDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG stores it; the messages that come earlier, such as WM_SETFONT, take
    // the default branch and do not touch it.
    auto* self = reinterpret_cast<OutputNameDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        self = reinterpret_cast<OutputNameDialog*>(lParam);
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        self->Parts = SplitFileName(self->FileName);
        HWND edit = ::GetDlgItem(dialog, IDC_OUTPUT_NAME);
        ::SetWindowTextW(edit, Widen(self->Parts.Name).c_str());
        // As the user starts typing, the name is replaced.
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        ::SetFocus(edit);
        // FALSE keeps the focus set here; TRUE would let the dialog manager choose the focus
        // itself.
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            if (self->Accept(dialog))
                EndModal(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndModal(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace genioconv
