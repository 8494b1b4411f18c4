// Where the Windows program keeps what it remembers (the list of settings is desktop/Remembered.h):
// settings.ini under the user's application-data folder (%APPDATA%\genioconv), UTF-8, a section
// for the part of each key before its "/", read and written whole at each use, so that two windows
// of the program never undo each other's entries.
#pragma once

#include "desktop/Remembered.h"

#include <string>

namespace genioconv {

// The settings file: %APPDATA%\genioconv\settings.ini.
std::wstring SettingsFile();

class IniSettings : public SettingsStore {
public:
    std::string Value(const std::string& key) const override;
    void SetValue(const std::string& key, const std::string& value) override;
};

// The program's settings, in its INI file.
SettingsStore& ProgramStore();
Remembered ProgramSettings();

// The key of a file's ticks: its full path in small letters (Windows does not tell names apart by
// letter case), UTF-8.
std::string FileKeyOf(const std::string& file);

} // namespace genioconv
