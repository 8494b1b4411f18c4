/*
 * Shows a modeless dialog with a bar on the same thread as the work it measures, so it moves only
 * when that work calls Report. Report creates the dialog once the delay has passed, sets the bar
 * and the percentage, then empties the message queue through Pump. A press of Cancel reaches
 * Procedure while messages are being dispatched and only sets a flag; the caller has to look at
 * Cancelled after each Report and stop by itself. Destroying the object takes the dialog down and
 * gives the owner back to the user.
 */
#include "winapp/ProgressWindow.h"

#include "winapp/Dialogs.h"
#include "winapp/Resources.h"

#include <cstdlib>
#include <string>

namespace genioconv {

namespace {

// With no buffer the call returns the size it would need, terminator included, so zero means the
// variable is not set.
bool HoldAtFirstShowing() {
    return ::GetEnvironmentVariableW(L"GENIOCONV_GUI_HOLD_PROGRESS", nullptr, 0) > 0;
}

} // namespace

std::chrono::milliseconds ProgressWindow::Delay() {
    wchar_t value[32];
    const DWORD length = ::GetEnvironmentVariableW(L"GENIOCONV_GUI_PROGRESS_DELAY", value, 32);
    // A length of 32 or more means the value did not fit, and the default applies. Text that is no
    // number reads as 0, which shows the window at the first report.
    if (length > 0 && length < 32)
        return std::chrono::milliseconds(std::wcstol(value, nullptr, 10));
    return std::chrono::milliseconds(1000);
}

ProgressWindow::ProgressWindow(HWND owner, const wchar_t* label)
    : Owner(owner), Text(label), Started(std::chrono::steady_clock::now()) {}

ProgressWindow::~ProgressWindow() {
    // The owner is enabled before the dialog goes; otherwise Windows would find it disabled and
    // could activate another program's window.
    if (OwnerDisabled)
        ::EnableWindow(Owner, TRUE);
    if (Dialog)
        ::DestroyWindow(Dialog);
}

void ProgressWindow::Report(std::size_t done, std::size_t total) {
    // Taken before the dialog can be made, so the hold below happens only in the call that makes
    // it.
    const bool first = !Dialog;
    if (!Dialog && std::chrono::steady_clock::now() - Started >= Delay()) {
        Dialog = ::CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_PROGRESS), Owner, &Procedure,
                                      reinterpret_cast<LPARAM>(this));
        ::SetDlgItemTextW(Dialog, IDC_PROGRESS_TEXT, Text.c_str());
        ::SendDlgItemMessageW(Dialog, IDC_PROGRESS_BAR, PBM_SETRANGE32, 0, 1000);
        CentreWindow(Dialog, Owner);
        // Modal: nothing else can start a second run inside this one.
        if (Owner && ::IsWindowEnabled(Owner)) {
            ::EnableWindow(Owner, FALSE);
            OwnerDisabled = true;
        }
        ::ShowWindow(Dialog, SW_SHOW);
        ::SetForegroundWindow(Dialog);
        Journal("window", L"Progress", Text);
    }
    if (Dialog && total > 0) {
        // For example 37 of 200 gives 185 thousandths on the bar and, cut to whole percent, 18 in
        // the text.
        const std::size_t thousandths = done * 1000 / total;
        ::SendDlgItemMessageW(Dialog, IDC_PROGRESS_BAR, PBM_SETPOS, static_cast<WPARAM>(thousandths), 0);
        // What is under way and how far it has come, in whole percent.
        const int percent = static_cast<int>(thousandths / 10);
        // The text is set only when the percentage changes; Shown starts at -1, so 0 % is written
        // too.
        if (percent != Shown) {
            Shown = percent;
            ::SetDlgItemTextW(Dialog, IDC_PROGRESS_TEXT,
                              (Text + L"  " + std::to_wstring(percent) + L" %").c_str());
        }
    }
    Pump();
    if (Dialog && first && HoldAtFirstShowing()) {
        MSG message;
        while (!CancelPressed && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (!::IsDialogMessageW(Dialog, &message)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
    }
}

void ProgressWindow::Pump() {
    MSG message;
    // Before the window shows, the user's input waits; repainting and the like go on.
    const UINT filter = Dialog ? PM_REMOVE : PM_REMOVE | PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;
    while (::PeekMessageW(&message, nullptr, 0, 0, filter)) {
        // The quit message has been taken off the queue, so it is posted again for the outer
        // message loop. Without the break this loop would fetch it again without end.
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        // Gives the modeless dialog its Tab, Enter and Esc keys; a message handled here must not
        // be dispatched a second time.
        if (Dialog && ::IsDialogMessageW(Dialog, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

INT_PTR CALLBACK ProgressWindow::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the pointer, as some messages arrive before it; hence
    // the checks of self below.
    auto* self = reinterpret_cast<ProgressWindow*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL && self) {
            // Cancel, Esc and the title bar's close all stop the run: nothing is saved.
            self->CancelPressed = true;
            ::EnableWindow(::GetDlgItem(dialog, IDCANCEL), FALSE);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        if (self)
            self->CancelPressed = true;
        // Handled without closing: the dialog stays until the ProgressWindow is destroyed.
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace genioconv
