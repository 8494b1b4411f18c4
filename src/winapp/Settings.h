// What the desktop program remembers from one use to the next: the recent input files, the last
// folders, the models ticked for each file and the Unique labels box. Kept as UTF-8 in
// settings.ini under the user's application-data folder (%APPDATA%\genioconv), read and written
// whole at each use, so that two windows of the program never undo each other's entries.
#pragma once

#include <string>
#include <vector>

namespace genioconv {

inline constexpr std::size_t RecentFileCount = 8;

// The settings file: %APPDATA%\genioconv\settings.ini.
std::wstring SettingsFile();

// The input files converted last, the latest first.
std::vector<std::wstring> RecentFiles();
// Puts `file` (made absolute) at the front of the recent files.
void RememberRecentFile(const std::wstring& file);

// The folder last used for `purpose` ("open", "output"), or an empty string.
std::wstring LastFolder(const std::string& purpose);
void RememberFolder(const std::string& purpose, const std::wstring& folder);

// Whether a string whose label another string of the output already holds gets a free one.
bool UniqueLabelsSetting();
void SetUniqueLabelsSetting(bool unique);

// The models (their names as the input spells them) ticked when `file` was last converted.
std::vector<std::string> RememberedTicks(const std::wstring& file);
void RememberTicks(const std::wstring& file, const std::vector<std::string>& models);

} // namespace genioconv
