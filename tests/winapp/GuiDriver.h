// Drives genioconv-gui.exe from outside, as a user at the keyboard would: starts it, finds its
// windows by title among those of its process, types into whatever has the focus, reads the
// journal of the boxes it showed, and waits for it to end.
#pragma once

// clang-format off
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// clang-format on

#include <filesystem>
#include <string>
#include <vector>

namespace genioconv::testing {

class GuiProgram {
public:
    // Starts the program with `arguments` (each quoted), its settings under `appData` and its
    // journal in `journal`; `extraEnvironment` holds more NAME=VALUE entries.
    GuiProgram(const std::vector<std::wstring>& arguments, const std::filesystem::path& appData,
               const std::filesystem::path& journal, const std::vector<std::wstring>& extraEnvironment = {});
    ~GuiProgram();

    // The visible top-level window of the program titled `title`; nullptr once the watchdog's
    // minute has passed without one.
    HWND WaitForWindow(const std::wstring& title) const;
    // True when the program shows no window so titled (after a moment for it to go).
    bool WindowGone(const std::wstring& title) const;
    // Waits for the program to end; its exit status, or -1 when it had not ended within a minute.
    int WaitForExit();

    DWORD ProcessId() const { return Process.dwProcessId; }

private:
    PROCESS_INFORMATION Process{};
};

// Brings `window` to the front and gives it the keyboard.
void Activate(HWND window);
// Types `text` as the keyboard would, letter by letter, in any alphabet.
void Type(const std::wstring& text);
// Presses and releases a key, with Alt or Ctrl held when asked.
void Press(WORD key, bool alt = false, bool control = false);
// Clicks the left mouse button at the point (x, y) of the window's client area.
void Click(HWND window, int x, int y);
// The text of a window or control.
std::wstring TextOf(HWND window);
// The child control of `parent` with that identifier and class, found among all its descendants.
HWND ChildWithText(HWND parent, const std::wstring& className, const std::wstring& text);
// The lines of the journal file.
std::vector<std::string> JournalLines(const std::filesystem::path& journal);
// Waits until the journal holds a line containing `text`; false after the watchdog's minute.
bool WaitForJournal(const std::filesystem::path& journal, const std::string& text);
// A file's bytes.
std::string Bytes(const std::filesystem::path& file);
// UTF-8 of a wide string.
std::string Utf8(const std::wstring& text);

} // namespace genioconv::testing
