/*
 * Drives the program's main window and the start of the program. Creating the window makes the
 * dialog, whose WM_INITDIALOG records the icons, the opening sizes and each control's place, from
 * which later resizing starts. Browsing, the recent menu and dropped files end in SetFileNames,
 * and ConvertBtnClick takes its input from the edit's text alone. Running is set for the length of
 * a conversion and holds off a second run, dropped files and closing. StartProgram either converts
 * the file named on the command line directly or enters the message loop in Run.
 */
#include "winapp/ConvertWindow.h"

#include "convert/ConversionRun.h"
#include "convert/FileIO.h"
#include "convert/SeveralFiles.h"
#include "winapp/Dialogs.h"
#include "winapp/Resources.h"
#include "winapp/Settings.h"
#include "winapp/WinText.h"
#include "winapp/WinUserInterface.h"

#include <algorithm>

namespace genioconv {

namespace {

// Compares the tail without regard to case, so "ROAD.12DA" ends with ".12da". The size test comes
// first because the subtraction would wrap round for a text shorter than the ending.
bool EndsWith(const std::wstring& text, const wchar_t* end) {
    const std::size_t length = std::wcslen(end);
    return text.size() >= length &&
           ::CompareStringOrdinal(text.c_str() + text.size() - length, static_cast<int>(length), end,
                                  static_cast<int>(length), TRUE) == CSTR_EQUAL;
}

// The icon is not loaded as a shared one, so the caller owns it; the destructor destroys both.
HICON LoadProgramIcon(int size) {
    return static_cast<HICON>(
        ::LoadImageW(ProgramInstance(), MAKEINTRESOURCEW(IDI_GENIOCONV), IMAGE_ICON, size, size, 0));
}

} // namespace

ConvertWindow::ConvertWindow() {
    // WM_INITDIALOG is handled inside this call, with the object arriving as its lParam, so the
    // controls are measured by the time it returns.
    Dialog = ::CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_CONVERT), nullptr, &Procedure,
                                  reinterpret_cast<LPARAM>(this));
}

ConvertWindow::~ConvertWindow() {
    // WM_CLOSE destroys the dialog but leaves the handle in place, hence the IsWindow check. The
    // icons go after the window, which uses them until then.
    if (Dialog && ::IsWindow(Dialog))
        ::DestroyWindow(Dialog);
    if (BigIcon)
        ::DestroyIcon(BigIcon);
    if (SmallIcon)
        ::DestroyIcon(SmallIcon);
}

std::vector<std::wstring> ConvertWindow::FileNames(const std::wstring& text) {
    std::vector<std::wstring> names;
    for (const std::string& name : SplitFileNames(Narrow(text)))
        names.push_back(Widen(name));
    return names;
}

void ConvertWindow::SetFileNames(const std::vector<std::wstring>& files) {
    std::vector<std::string> names;
    for (const std::wstring& file : files)
        names.push_back(Narrow(file));
    ::SetDlgItemTextW(Dialog, IDC_FILE_NAME, Widen(JoinFileNames(names)).c_str());
}

void ConvertWindow::BrowseBtnClick() {
    // Several files may be chosen together: they are converted in one go. The buffer holds the
    // folder and then each name, when several are chosen.
    std::vector<wchar_t> buffer(64 * 1024, L'\0');
    const std::wstring folder = Widen(ProgramSettings().LastFolder("open"));
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Dialog;
    dialog.lpstrFilter = L"12d Model Files (*.12da, *.12daz)\0*.12da;*.12daz\0All files (*.*)\0*.*\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrDefExt = L"12da";
    // Where the last file was chosen.
    if (!folder.empty() && ::GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES)
        dialog.lpstrInitialDir = folder.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT |
                   OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    Journal("window", L"Open", L"");
    if (!::GetOpenFileNameW(&dialog))
        return; // cancelled: the edit keeps its text
    std::vector<std::wstring> parts;
    // The names lie one after another, each ended by a null, and an empty one ends the list.
    // "C:\jobs", "a.12da", "b.12da" gives three parts and the files "C:\jobs\a.12da" and
    // "C:\jobs\b.12da"; a single part is already a full path.
    for (const wchar_t* part = buffer.data(); *part; part += std::wcslen(part) + 1)
        parts.emplace_back(part);
    std::vector<std::wstring> files;
    if (parts.size() == 1) {
        files = parts;
    } else {
        for (std::size_t k = 1; k < parts.size(); ++k)
            files.push_back(parts[0] + (parts[0].back() == L'\\' ? L"" : L"\\") + parts[k]);
    }
    if (files.empty())
        return;
    SetFileNames(files);
    ProgramSettings().RememberFolder("open", Narrow(FolderPart(files.front())));
}

void ConvertWindow::ConvertBtnClick() {
    // One run at a time: while a conversion lets the windows repaint, a click that slipped through
    // must not start a run inside the run.
    if (Running)
        return;
    Running = true;
    // Clears Running on every way out of this method, an exception included; left set, it would
    // block later runs and keep the window from closing.
    struct Finished {
        bool& Flag;
        ~Finished() { Flag = false; }
    } finished{Running};
    const std::wstring text = WindowText(::GetDlgItem(Dialog, IDC_FILE_NAME));
    ConvertButtonResult result;
    {
        WinUserInterface ui(*this);
        result = ConvertButton(Narrow(text), BatchMode, CommandLineOutputName,
                               ProgramSettings().UniqueLabels(), ui);
    }
    Outcome = result.Outcome;
    // Recent keeps the files that were converted; a run that failed or was cancelled would push
    // them out.
    for (const std::string& file : result.Saved)
        ProgramSettings().RememberRecentFile(Narrow(FullPath(Widen(file))), true);
}

void ConvertWindow::ShowRecentMenu() {
    // A copy taken now, because the menu's command numbers are positions in this list and must
    // still match it when the choice comes back.
    Recent.clear();
    for (const std::string& file : ProgramSettings().RecentFiles())
        Recent.push_back(Widen(file));
    HMENU menu = ::CreatePopupMenu();
    for (std::size_t k = 0; k < Recent.size(); ++k) {
        // An ampersand in a path is a letter of the path, not an Alt key.
        std::wstring label;
        for (const wchar_t c : Recent[k])
            label += c == L'&' ? std::wstring(L"&&") : std::wstring(1, c);
        ::AppendMenuW(menu, MF_STRING, IDM_RECENT_FIRST + k, label.c_str());
    }
    if (Recent.empty())
        ::AppendMenuW(menu, MF_STRING | MF_GRAYED, 0, L"No file converted yet");
    RECT button{};
    ::GetWindowRect(::GetDlgItem(Dialog, IDC_RECENT), &button);
    // TPM_RETURNCMD hands the chosen number back here instead of sending WM_COMMAND. A dismissed
    // menu gives 0; IDM_RECENT_FIRST + 2 picks Recent[2].
    const UINT chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, button.left,
                                         button.bottom, 0, Dialog, nullptr);
    ::DestroyMenu(menu);
    if (chosen >= IDM_RECENT_FIRST && chosen < IDM_RECENT_FIRST + Recent.size()) {
        SetFileNames({Recent[chosen - IDM_RECENT_FIRST]});
        ::SendMessageW(Dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(Dialog, IDC_FILE_NAME)),
                       TRUE);
    }
}

void ConvertWindow::TakeDroppedFiles(HDROP drop) {
    std::vector<std::wstring> files;
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT k = 0; k < count; ++k) {
        // The length leaves out the closing null, so the buffer has one character more for the
        // call to write it, and the resize drops it again.
        const UINT length = ::DragQueryFileW(drop, k, nullptr, 0);
        std::wstring file(length + 1, L'\0');
        ::DragQueryFileW(drop, k, file.data(), length + 1);
        file.resize(length);
        // The 12d files among what was dropped; folders and other files are passed over.
        if ((EndsWith(file, L".12da") || EndsWith(file, L".12daz")) && FileExists(Narrow(file)))
            files.push_back(file);
    }
    ::DragFinish(drop);
    // Tested after DragFinish, so the drop's memory is released even when nothing is taken from
    // it. During a run the edit keeps its text.
    if (files.empty() || Running)
        return;
    SetFileNames(files);
    ::SetForegroundWindow(Dialog);
}

// Works from the places recorded at the start, not from where the controls stand now, so repeated
// resizing adds up no error. With a design width of 400 and a client width of 500, the edit gains
// 100 pixels, the browse button and the check box move right by 100, and Convert and Close move by
// 50.
void ConvertWindow::Layout() {
    RECT client{};
    ::GetClientRect(Dialog, &client);
    const int wider = std::max<int>(client.right - Design.cx, 0);
    HDWP moves = ::BeginDeferWindowPos(static_cast<int>(Places.size()));
    for (const auto& [control, place] : Places) {
        RECT r = place;
        switch (::GetDlgCtrlID(control)) {
        case IDC_FILE_NAME:
            r.right += wider;
            break;
        case IDC_BROWSE:
        case IDC_UNIQUE_LABELS:
            ::OffsetRect(&r, wider, 0);
            break;
        case IDC_CONVERT:
        case IDCANCEL:
            // Convert and Close stay in the middle.
            ::OffsetRect(&r, wider / 2, 0);
            break;
        default:
            break;
        }
        // Each call may return a different handle, and the next one must use it.
        moves = ::DeferWindowPos(moves, control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::EndDeferWindowPos(moves);
    ::InvalidateRect(Dialog, nullptr, TRUE);
}

int ConvertWindow::Run() {
    ::ShowWindow(Dialog, SW_SHOW);
    ::SetForegroundWindow(Dialog);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab, Enter, Esc and the Alt keys are turned into dialog actions here; a message used
        // that way must not be dispatched again.
        if (::IsDialogMessageW(Dialog, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

INT_PTR CALLBACK ConvertWindow::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    ConvertWindow* self = DialogObject<ConvertWindow>(dialog, message, lParam);
    // CreateDialogParamW has not returned yet at this point, so the constructor's own assignment
    // comes too late for Handle, which needs the window now.
    if (self && message == WM_INITDIALOG)
        self->Dialog = dialog;
    return self ? self->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR ConvertWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        BigIcon = LoadProgramIcon(::GetSystemMetrics(SM_CXICON));
        SmallIcon = LoadProgramIcon(::GetSystemMetrics(SM_CXSMICON));
        ::SendMessageW(Dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(BigIcon));
        ::SendMessageW(Dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(SmallIcon));
        ::SetDlgItemTextW(Dialog, IDC_RECENT, L"&Recent \u25BE");
        ::CheckDlgButton(Dialog, IDC_UNIQUE_LABELS,
                         ProgramSettings().UniqueLabels() ? BST_CHECKED : BST_UNCHECKED);
        RECT client{};
        ::GetClientRect(Dialog, &client);
        Design = {client.right, client.bottom};
        RECT frame{};
        ::GetWindowRect(Dialog, &frame);
        MinimumFrame = {frame.right - frame.left, frame.bottom - frame.top};
        for (HWND child = ::GetWindow(Dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            RECT r{};
            ::GetWindowRect(child, &r);
            ::MapWindowPoints(nullptr, Dialog, reinterpret_cast<POINT*>(&r), 2);
            Places.emplace_back(child, r);
        }
        ::DragAcceptFiles(Dialog, TRUE);
        // The edit starts with the focus.
        ::SetFocus(::GetDlgItem(Dialog, IDC_FILE_NAME));
        // FALSE tells the dialog manager that the focus has been set already; TRUE would let it
        // choose the control.
        return FALSE;
    }
    case WM_GETMINMAXINFO: {
        // Long paths: the window can be made wider (the edit grows with it), never narrower or taller.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        // Until the frame has been measured, the system's own limits stand. Equal minimum and
        // maximum heights then fix the height.
        if (MinimumFrame.cx > 0) {
            limits->ptMinTrackSize = {MinimumFrame.cx, MinimumFrame.cy};
            limits->ptMaxTrackSize.y = MinimumFrame.cy;
        }
        return TRUE;
    }
    case WM_SIZE:
        if (!Places.empty())
            Layout();
        return TRUE;
    case WM_DROPFILES:
        TakeDroppedFiles(reinterpret_cast<HDROP>(wParam));
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_BROWSE:
            BrowseBtnClick();
            return TRUE;
        case IDC_CONVERT:
        case IDOK:
            ConvertBtnClick();
            return TRUE;
        case IDC_RECENT:
            ShowRecentMenu();
            return TRUE;
        case IDC_UNIQUE_LABELS:
            if (HIWORD(wParam) == BN_CLICKED)
                ProgramSettings().SetUniqueLabels(::IsDlgButtonChecked(Dialog, IDC_UNIQUE_LABELS) ==
                                                  BST_CHECKED);
            return TRUE;
        case IDCANCEL:
            // Close, and Esc: the window closes, unless a run is under way.
            ::SendMessageW(Dialog, WM_CLOSE, 0, 0);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_CLOSE:
        // A conversion still on the call stack uses this window, so a request to close during a
        // run is dropped, not remembered.
        if (!Running)
            ::DestroyWindow(Dialog);
        return TRUE;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return TRUE;
    default:
        return FALSE;
    }
}

int StartProgram(const std::vector<std::string>& arguments) {
    ConvertWindow convertWindow;
    if (!arguments.empty() && FileExists(arguments[0])) {
        // The window is built but Run is not entered: the name goes through the edit, as a typed
        // one would, and ConvertBtnClick returns once the run is over.
        convertWindow.SetFileNames({Widen(arguments[0])});
        // ConvertBtnClick reads this flag and the output name, so both must be in place before it
        // is called. An empty second argument counts as none.
        convertWindow.BatchMode = true;
        if (arguments.size() > 1 && !arguments[1].empty())
            convertWindow.CommandLineOutputName = arguments[1];
        convertWindow.ConvertBtnClick();
        return DesktopExitStatus(convertWindow.LastRunOutcome());
    }
    // Interactive use; a first argument that names no file is dropped without a word.
    convertWindow.Run();
    return 0;
}

} // namespace genioconv
