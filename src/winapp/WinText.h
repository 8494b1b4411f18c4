// Text between the program and Windows: the core's file names are UTF-8, its names from the input
// Windows-1252, its messages UTF-8; every window and every file function takes UTF-16.
#pragma once

#include "winapp/WinHeaders.h"

#include <string>
#include <string_view>

namespace genioconv {

// UTF-8 to UTF-16 (a file name, a message).
std::wstring Widen(std::string_view utf8);
// UTF-16 to UTF-8.
std::string Narrow(std::wstring_view wide);
// Text for the user's eyes: UTF-8 where it is valid UTF-8, else Windows-1252 (a name from the input).
std::wstring DisplayText(std::string_view text);
// A name from the input (Windows-1252).
std::wstring FromWindows1252(std::string_view text);

// Line ends as the boxes and edit controls of Windows want them: CR LF.
std::wstring WithCrLf(const std::wstring& text);

// The text of a window or control.
std::wstring WindowText(HWND window);

// The folder part of a path, without its last separator ("" for a bare name).
std::wstring FolderPart(const std::wstring& path);
// The full path of `path`, as the system makes it whole against the current folder.
std::wstring FullPath(const std::wstring& path);

} // namespace genioconv
