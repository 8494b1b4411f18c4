/*
 * Runs dialogs modally with a message loop of the program's own, and puts up, journals and centres
 * its windows. RunModal enters a record for its dialog in a shared map and pumps messages until
 * EndModal finds that record and marks it done. Keyed by window, the records let one modal run sit
 * inside another. ShowBox writes its journal line before the box opens, so the entry exists while
 * the box still waits.
 */
#include "winapp/Dialogs.h"

#include "winapp/WinText.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace genioconv {

namespace {

struct ModalRun {
    bool Done = false;
    // What RunModal returns when the loop ends without EndModal, on WM_QUIT or an error.
    INT_PTR Result = IDCANCEL;
};

std::map<HWND, ModalRun*>& ModalRuns() {
    static std::map<HWND, ModalRun*> runs;
    return runs;
}

} // namespace

HINSTANCE ProgramInstance() {
    return ::GetModuleHandleW(nullptr);
}

INT_PTR RunModal(HWND dialog, HWND owner, HACCEL accelerators) {
    ModalRun run;
    ModalRuns()[dialog] = &run;
    // An owner that was disabled already, by another modal run for instance, must stay so
    // afterwards.
    const bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
    if (ownerWasEnabled)
        ::EnableWindow(owner, FALSE);
    ::ShowWindow(dialog, SW_SHOW);
    ::SetForegroundWindow(dialog);
    MSG message;
    while (!run.Done) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT: passed on to the loop outside once this dialog is done.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got < 0)
            break;
        if (accelerators && ::TranslateAcceleratorW(dialog, accelerators, &message))
            continue;
        if (::IsDialogMessageW(dialog, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    // The owner comes back before the dialog goes, so that the activation returns to it.
    if (ownerWasEnabled)
        ::EnableWindow(owner, TRUE);
    ::ShowWindow(dialog, SW_HIDE);
    // The record is a local of this call, so its pointer must leave the map before the return.
    ModalRuns().erase(dialog);
    return run.Result;
}

void EndModal(HWND dialog, INT_PTR result) {
    const auto found = ModalRuns().find(dialog);
    // No run is under way for this dialog, so there is nothing to end.
    if (found == ModalRuns().end())
        return;
    found->second->Done = true;
    found->second->Result = result;
    // Wakes the loop should no message be waiting.
    ::PostMessageW(dialog, WM_NULL, 0, 0);
}

void Journal(const std::string& what, const std::wstring& title, const std::wstring& text) {
    wchar_t file[MAX_PATH * 2];
    const DWORD length = ::GetEnvironmentVariableW(L"GENIOCONV_GUI_JOURNAL", file, MAX_PATH * 2);
    // 0 means the variable is unset or empty; for a value too long for the buffer the call returns
    // the size needed instead. Either way nothing is journalled.
    if (length == 0 || length >= MAX_PATH * 2)
        return;
    std::wstring flat;
    for (const wchar_t c : text) {
        if (c == L'\r')
            continue;
        if (c == L'\n')
            flat += L" / ";
        else
            flat.push_back(c);
    }
    std::ofstream out(std::filesystem::path(std::wstring(file, length)), std::ios::binary | std::ios::app);
    out << what << '|' << Narrow(title) << '|' << Narrow(flat) << '\n';
}

int ShowBox(HWND owner, const std::wstring& title, const std::wstring& text, UINT type) {
    Journal("box", title, text);
    return ::MessageBoxW(owner, text.c_str(), title.c_str(),
                         type | MB_SETFOREGROUND | (owner ? 0 : MB_TASKMODAL));
}

void CentreWindow(HWND window, HWND owner) {
    RECT frame{};
    ::GetWindowRect(window, &frame);
    RECT around{};
    HMONITOR monitor = nullptr;
    if (owner && ::IsWindowVisible(owner)) {
        ::GetWindowRect(owner, &around);
        monitor = ::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST);
    } else {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        monitor = ::MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST);
    }
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ::GetMonitorInfoW(monitor, &info);
    if (!owner || !::IsWindowVisible(owner))
        around = info.rcWork;
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    int left = around.left + (around.right - around.left - width) / 2;
    int top = around.top + (around.bottom - around.top - height) / 2;
    // Whole on the monitor where it fits.
    left = std::max<int>(info.rcWork.left, std::min<int>(left, info.rcWork.right - width));
    // The minimum is taken first, so a window too tall for the work area keeps its top edge in
    // view: with an area from 0 to 1040 and a height of 1200, the minimum gives at most -160 and
    // the maximum brings it back to 0.
    top = std::max<int>(info.rcWork.top, std::min<int>(top, info.rcWork.bottom - height));
    ::SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace genioconv
