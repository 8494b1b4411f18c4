/*
 * Converts text between UTF-8, Windows-1252 and the UTF-16 of the Windows calls, and cuts or
 * completes paths. The conversions ask the system for the length first and then fill a string of
 * that size. Widen accepts damaged UTF-8, while DisplayText decodes strictly and uses the failure
 * as the sign that the text is Windows-1252.
 */
#include "winapp/WinText.h"

#include "base/Windows1252.h"

namespace genioconv {

namespace {

// `ok` turns false when the system refuses the text. Empty text is answered at once, because the
// system call reports a size of 0 as an error.
std::wstring Decode(UINT codePage, DWORD flags, std::string_view text, bool& ok) {
    ok = true;
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (length == 0) {
        ok = false;
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
    return wide;
}

} // namespace

std::wstring Widen(std::string_view utf8) {
    bool ok = false;
    // Without flags, invalid bytes become replacement characters instead of failing the call.
    return Decode(CP_UTF8, 0, utf8, ok);
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty())
        return {};
    // The size is passed explicitly, so no terminator is counted or written into the result.
    const int size = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::wstring FromWindows1252(std::string_view text) {
    return Widen(Windows1252ToUtf8(text));
}

std::wstring DisplayText(std::string_view text) {
    bool ok = false;
    // A lone byte E9, "é" in Windows-1252, is not valid UTF-8 and takes the second way.
    std::wstring wide = Decode(CP_UTF8, MB_ERR_INVALID_CHARS, text, ok);
    return ok ? wide : FromWindows1252(text);
}

std::wstring WithCrLf(const std::wstring& text) {
    std::wstring result;
    for (const wchar_t c : text) {
        // "a\nb" becomes "a\r\nb"; a line end that is CR LF already stays as it is.
        if (c == L'\n' && (result.empty() || result.back() != L'\r'))
            result.push_back(L'\r');
        result.push_back(c);
    }
    return result;
}

std::wstring WindowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    // One more for the terminator the system writes; the text is then cut to what was copied, as
    // the length asked for may be larger.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

// "C:\a\b.txt" gives "C:\a", "C:\b.txt" gives "C:\", and "C:b.txt" gives "C:".
std::wstring FolderPart(const std::wstring& path) {
    const std::size_t last = path.find_last_of(L"\\/");
    if (last == std::wstring::npos)
        return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : std::wstring{};
    // A root keeps its separator: "C:\" and "\".
    if (last == 0 || (last == 2 && path[1] == L':'))
        return path.substr(0, last + 1);
    return path.substr(0, last);
}

std::wstring FullPath(const std::wstring& path) {
    if (path.empty())
        return path;
    // This first call counts the terminator, the second does not, so the resize drops it. If the
    // first fails, the path comes back unchanged.
    const DWORD length = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return path;
    std::wstring full(length, L'\0');
    const DWORD copied = ::GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    full.resize(copied);
    return full;
}

} // namespace genioconv
