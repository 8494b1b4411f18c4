/*
 * Presents the result of a run in a dialog and serves its two extra buttons. ShowSummaryWindow
 * creates the dialog and hands it a pointer to the summary; Procedure fills the controls from it
 * once, then answers the buttons until RunModal returns. One button opens Explorer at the last
 * file saved, the other asks for a name and writes the summary's text there. The summary is
 * borrowed, not copied, so it has to stay alive until the dialog is destroyed.
 */
#include "winapp/SummaryWindow.h"

#include "desktop/Texts.h"
#include "winapp/Dialogs.h"
#include "winapp/Resources.h"
#include "winapp/WinText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <shlobj.h>
#include <vector>

namespace genioconv {

namespace {

struct Summary {
    // Not owned: it points at the caller's summary, which outlives the modal loop.
    const SummaryContent* Content;
};

// Opens the file's folder in Explorer with the file selected.
void OpenFolderOf(const std::string& file) {
    const std::wstring path = FullPath(Widen(file));
    Journal("open", L"Folder", path);
    PIDLIST_ABSOLUTE item = ::ILCreateFromPathW(path.c_str());
    // Null when the path cannot be resolved, for instance when the file has been moved since;
    // Explorer's command line is then tried instead.
    if (item) {
        const HRESULT opened = ::SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
        ::ILFree(item);
        if (SUCCEEDED(opened))
            return;
    }
    // The quotes keep a path with spaces in one argument.
    const std::wstring arguments = L"/select,\"" + path + L"\"";
    ::ShellExecuteW(nullptr, L"open", L"explorer.exe", arguments.c_str(), nullptr, SW_SHOWNORMAL);
}

// Asks where the details go, proposing them beside the file saved, and writes them there (UTF-8).
void SaveDetails(HWND owner, const SummaryContent& summary) {
    // Holds the proposed name going in and the chosen path coming out. The zero fill ends the
    // name, of which at most all but the last character of the buffer is copied.
    std::vector<wchar_t> buffer(32 * 1024, L'\0');
    const std::wstring proposed = Widen(summary.DetailsFileName());
    const std::wstring name =
        proposed.substr(FolderPart(proposed).size() + (FolderPart(proposed).empty() ? 0 : 1));
    std::copy(name.begin(), name.begin() + std::min(name.size(), buffer.size() - 1), buffer.begin());
    const std::wstring folder = FolderPart(proposed);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrTitle = L"Save the Details";
    // Pairs of label and pattern, each ended by a NUL; the literal's own terminator gives the
    // second NUL that closes the list.
    dialog.lpstrFilter = L"Text files (*.txt)\0*.txt\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrDefExt = L"txt";
    if (!folder.empty())
        dialog.lpstrInitialDir = folder.c_str();
    // The dialog itself asks before a file is replaced, so the stream below may truncate it.
    // OFN_NOCHANGEDIR keeps the current folder, against which FullPath resolves relative names.
    dialog.Flags =
        OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
    Journal("window", L"Save the Details", folder + L"|" + name);
    // False for Cancel and for a dialog that failed alike; nothing is written in either case.
    if (!::GetSaveFileNameW(&dialog))
        return;
    std::ofstream out(std::filesystem::path(std::wstring(buffer.data())), std::ios::binary | std::ios::trunc);
    out << summary.Text();
    // Also true when the file could not be opened, as writing to a stream that is not open fails.
    if (!out)
        ShowBox(owner, L"Error", std::wstring(buffer.data()) + L" could not be written",
                MB_OK | MB_ICONERROR);
}

INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = DialogObject<Summary>(dialog, message, lParam);
    switch (message) {
    case WM_INITDIALOG: {
        const SummaryContent& content = *self->Content;
        ::SetWindowTextW(dialog, Widen(content.Title()).c_str());
        const HICON icon =
            ::LoadIconW(nullptr, content.Kind == SummaryKind::Information ? IDI_INFORMATION : IDI_WARNING);
        ::SendDlgItemMessageW(dialog, IDC_SUMMARY_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        ::SetDlgItemTextW(dialog, IDC_SUMMARY_HEADLINE, DisplayText(content.Headline).c_str());
        ::SetDlgItemTextW(dialog, IDC_SUMMARY_DETAILS, WithCrLf(DisplayText(content.Details)).c_str());
        ::EnableWindow(::GetDlgItem(dialog, IDC_OPEN_FOLDER), !content.Saved.empty());
        ::SetFocus(::GetDlgItem(dialog, IDOK));
        // The focus was set by hand to OK; TRUE would let the system move it to its own first
        // choice.
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            // Esc and the title bar's close end the window as OK does, since there is nothing to
            // refuse.
            EndModal(dialog, IDOK);
            return TRUE;
        case IDC_OPEN_FOLDER:
            // Of several files saved, the last one is selected.
            if (!self->Content->Saved.empty())
                OpenFolderOf(self->Content->Saved.back());
            return TRUE;
        case IDC_SAVE_DETAILS:
            SaveDetails(dialog, *self->Content);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

} // namespace

void ShowSummaryWindow(HWND owner, const SummaryContent& summary) {
    Summary self{&summary};
    HWND dialog = ::CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_SUMMARY), owner, &Procedure,
                                       reinterpret_cast<LPARAM>(&self));
    // Without the dialog a plain message box still tells the user how the run ended.
    if (!dialog) {
        ::MessageBoxW(
            owner,
            (DisplayText(summary.Headline) + L"\r\n\r\n" + WithCrLf(DisplayText(summary.Details))).c_str(),
            Widen(summary.Title()).c_str(), MB_OK);
        return;
    }
    CentreWindow(dialog, owner);
    RunModal(dialog, owner);
    ::DestroyWindow(dialog);
}

} // namespace genioconv
