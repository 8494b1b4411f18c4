// The progress of a large file while it converts or saves, with Cancel. The conversion runs on the
// window's thread: each report lets the windows repaint and, once this window shows, handles the
// user's keys and clicks (its Cancel) too.
#pragma once

#include "winapp/WinHeaders.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace genioconv {

class ProgressWindow {
public:
    // `owner` is disabled while the window shows. `label` says what is under way.
    ProgressWindow(HWND owner, const wchar_t* label);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    const std::wstring& Label() const { return Text; }
    // `done` of `total`; shows the window once the work has taken longer than the delay.
    void Report(std::size_t done, std::size_t total);
    // Cancel, Esc or the title bar's close.
    bool Cancelled() const { return CancelPressed; }

    // How long a run goes before the window shows: one second, or the milliseconds that
    // GENIOCONV_GUI_PROGRESS_DELAY names. With GENIOCONV_GUI_HOLD_PROGRESS set, the run waits at the
    // window's first showing until the user cancels it (the tests' way to press Cancel in time).
    static std::chrono::milliseconds Delay();

private:
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void Pump();

    HWND Owner;
    HWND Dialog = nullptr;
    std::wstring Text;
    std::chrono::steady_clock::time_point Started;
    bool CancelPressed = false;
    bool OwnerDisabled = false;
    int Shown = -1; // the percentage shown
};

} // namespace genioconv
