/*
 * Starts a GUI program as a separate process, feeds it keyboard and mouse input, and watches its
 * windows, journal file and exit status. Waiting is done by polling: a function looks, sleeps
 * briefly and looks again until it succeeds or the watchdog runs out. Keystrokes go through the
 * system input queue to whichever window has the focus, so the caller must first wait for a window
 * and activate it before typing or pressing. Each input function ends with a short pause, so a
 * caller's next look comes after the program has had time to react.
 */
#include "GuiDriver.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace genioconv::testing {

namespace {

// How long the driver waits for a window or an end before it gives up: a watchdog, not a measure.
constexpr auto Watchdog = std::chrono::seconds(60);
constexpr auto Poll = std::chrono::milliseconds(50);

// Carries the criteria into the enumeration callback and the result back out. Title points at the
// caller's string, which must outlive the enumeration.
struct Search {
    DWORD Process;
    const std::wstring* Title;
    HWND Found = nullptr;
};

BOOL CALLBACK FindTopLevel(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    // The process test comes first because TextOf sends a message and blocks until the window's
    // owner answers; windows of other processes are thus never asked.
    if (process == search->Process && ::IsWindowVisible(window) && TextOf(window) == *search->Title) {
        search->Found = window;
        // FALSE stops the enumeration, so the first match wins when several windows share the
        // title.
        return FALSE;
    }
    return TRUE;
}

HWND FindOnce(DWORD process, const std::wstring& title) {
    Search search{process, &title};
    ::EnumWindows(&FindTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

std::wstring Quoted(const std::wstring& argument) {
    return L"\"" + argument + L"\"";
}

INPUT Key(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// Lets the program take in what was sent before the next step looks at it.
void Settle() {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

} // namespace

std::string Utf8(const std::wstring& text) {
    if (text.empty())
        return {};
    // The first call only measures. The length is passed explicitly, so no terminator is counted:
    // a lone é measures 2 bytes, and the second call fills exactly those. Empty text returned
    // earlier because the conversion rejects a length of 0.
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                             0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length,
                          nullptr, nullptr);
    return result;
}

GuiProgram::GuiProgram(const std::vector<std::wstring>& arguments, const std::filesystem::path& appData,
                       const std::filesystem::path& journal,
                       const std::vector<std::wstring>& extraEnvironment) {
    std::wstring commandLine = Quoted(GENIOCONV_GUI_EXE);
    for (const std::wstring& argument : arguments)
        commandLine += L" " + Quoted(argument);
    // This program's environment, with the settings folder and the journal of the program's own.
    std::vector<std::wstring> entries;
    wchar_t* block = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = block; *entry; entry += std::wcslen(entry) + 1) {
        const std::wstring text(entry);
        // A match counts only at position 0, so LOCALAPPDATA= is kept although it contains
        // APPDATA=. Inherited GENIOCONV_GUI_ entries are dropped, while those in extraEnvironment
        // are added after this filter and get through.
        if (text.rfind(L"APPDATA=", 0) != 0 && text.rfind(L"GENIOCONV_GUI_", 0) != 0)
            entries.push_back(text);
    }
    ::FreeEnvironmentStringsW(block);
    entries.push_back(L"APPDATA=" + appData.wstring());
    entries.push_back(L"GENIOCONV_GUI_JOURNAL=" + journal.wstring());
    for (const std::wstring& entry : extraEnvironment)
        entries.push_back(entry);
    std::wstring environment;
    for (const std::wstring& entry : entries)
        environment += entry + L'\0';
    // Each entry ends in a null and one more null ends the block, as in A=1, null, B=2, null,
    // null.
    environment += L'\0';
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The command line is passed as a writable buffer because CreateProcessW may modify it, and
    // the flag is needed because the environment block is wide. On failure Process is zeroed, and
    // the null handle tells the destructor and WaitForExit that nothing was started.
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                          environment.data(), nullptr, &startup, &Process))
        Process = {};
}

GuiProgram::~GuiProgram() {
    if (Process.hProcess) {
        // A test that failed half-way leaves no program behind.
        if (::WaitForSingleObject(Process.hProcess, 0) == WAIT_TIMEOUT)
            ::TerminateProcess(Process.hProcess, 99);
        ::CloseHandle(Process.hProcess);
        ::CloseHandle(Process.hThread);
    }
}

HWND GuiProgram::WaitForWindow(const std::wstring& title) const {
    const auto until = std::chrono::steady_clock::now() + Watchdog;
    while (std::chrono::steady_clock::now() < until) {
        if (HWND found = FindOnce(Process.dwProcessId, title)) {
            Settle();
            return found;
        }
        // Once the program has ended its window can't appear, so the wait stops here instead of
        // using up the watchdog.
        if (::WaitForSingleObject(Process.hProcess, 0) == WAIT_OBJECT_0)
            return nullptr;
        std::this_thread::sleep_for(Poll);
    }
    return nullptr;
}

bool GuiProgram::WindowGone(const std::wstring& title) const {
    const auto until = std::chrono::steady_clock::now() + Watchdog;
    while (std::chrono::steady_clock::now() < until) {
        if (!FindOnce(Process.dwProcessId, title))
            return true;
        std::this_thread::sleep_for(Poll);
    }
    return false;
}

int GuiProgram::WaitForExit() {
    // The watchdog counts seconds and the wait takes milliseconds: 60 becomes 60000. A program
    // that never started also gives -1.
    if (!Process.hProcess ||
        ::WaitForSingleObject(Process.hProcess, static_cast<DWORD>(Watchdog.count() * 1000)) != WAIT_OBJECT_0)
        return -1;
    DWORD status = 0;
    ::GetExitCodeProcess(Process.hProcess, &status);
    return static_cast<int>(status);
}

void Activate(HWND window) {
    ::SetForegroundWindow(window);
    Settle();
}

void Type(const std::wstring& text) {
    for (const wchar_t c : text) {
        INPUT inputs[2]{};
        for (int k = 0; k < 2; ++k) {
            inputs[k].type = INPUT_KEYBOARD;
            // The UTF-16 unit itself is sent instead of a virtual key, so the keyboard layout
            // doesn't matter. A character outside the basic plane goes out as two units, one after
            // the other.
            inputs[k].ki.wScan = c;
            inputs[k].ki.dwFlags = KEYEVENTF_UNICODE | (k ? KEYEVENTF_KEYUP : 0);
        }
        ::SendInput(2, inputs, sizeof(INPUT));
    }
    Settle();
}

void Press(WORD key, bool alt, bool control) {
    std::vector<INPUT> inputs;
    if (alt)
        inputs.push_back(Key(VK_MENU, false));
    if (control)
        inputs.push_back(Key(VK_CONTROL, false));
    // Modifiers go down before the key and come up after it in reverse order. With alt set, 'A'
    // yields four events: Alt down, A down, A up, Alt up.
    inputs.push_back(Key(key, false));
    inputs.push_back(Key(key, true));
    if (control)
        inputs.push_back(Key(VK_CONTROL, true));
    if (alt)
        inputs.push_back(Key(VK_MENU, true));
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Settle();
}

void Click(HWND window, int x, int y) {
    POINT at{x, y};
    ::ClientToScreen(window, &at);
    ::SetCursorPos(at.x, at.y);
    // The button events carry no position and act wherever the cursor is, so the cursor must be
    // moved first.
    INPUT inputs[2]{};
    for (int k = 0; k < 2; ++k) {
        inputs[k].type = INPUT_MOUSE;
        inputs[k].mi.dwFlags = k ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
    }
    ::SendInput(2, inputs, sizeof(INPUT));
    Settle();
}

std::wstring TextOf(HWND window) {
    // WM_GETTEXT crosses processes; GetWindowText does not read another process's controls.
    const auto length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    // One extra character leaves room for the terminator that WM_GETTEXT writes. The count it
    // returns excludes the terminator, so the resize trims the string to the text actually copied.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied =
        ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

HWND ChildWithText(HWND parent, const std::wstring& className, const std::wstring& text) {
    struct Find {
        const std::wstring* Class;
        const std::wstring* Text;
        HWND Found = nullptr;
    } find{&className, &text};
    ::EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            auto* f = reinterpret_cast<Find*>(data);
            wchar_t name[64];
            ::GetClassNameW(child, name, 64);
            // An empty text matches any child of the class, so the first one enumerated is
            // returned.
            if (*f->Class == name && (f->Text->empty() || TextOf(child) == *f->Text)) {
                f->Found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.Found;
}

// A journal that doesn't exist yet gives no lines, which lets WaitForJournal start polling before
// the program has written anything.
std::vector<std::string> JournalLines(const std::filesystem::path& journal) {
    std::ifstream in(journal, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The whole file is read again on each round, so a matching line written before the call also
// counts and returns at once.
bool WaitForJournal(const std::filesystem::path& journal, const std::string& text) {
    const auto until = std::chrono::steady_clock::now() + Watchdog;
    while (std::chrono::steady_clock::now() < until) {
        for (const std::string& line : JournalLines(journal))
            if (line.find(text) != std::string::npos)
                return true;
        std::this_thread::sleep_for(Poll);
    }
    return false;
}

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace genioconv::testing
