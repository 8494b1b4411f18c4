/*
 * Keeps string settings in an INI file, with no copy held in memory between calls. A key is split
 * at its first slash into a section and a name; Value parses the file into a nested map and looks
 * the name up, while SetValue parses it, changes one entry and writes the whole map back through a
 * temporary file. As the map is sorted, sections and names come out in alphabetical order, and
 * lines that are not entries or headers are not kept.
 */
#include "winapp/Settings.h"

#include "platform/Platform.h"
#include "winapp/WinHeaders.h"
#include "winapp/WinText.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <shlobj.h>
#include <sstream>

namespace genioconv {

namespace {

// section -> key -> value, all UTF-8.
using Store = std::map<std::string, std::map<std::string, std::string>>;

std::wstring AppDataFolder() {
    // The environment first, so that a test (or a portable set-up) can point it elsewhere.
    wchar_t buffer[MAX_PATH * 2];
    const DWORD length = ::GetEnvironmentVariableW(L"APPDATA", buffer, MAX_PATH * 2);
    // Zero means unset, and a length of the buffer's size or more means the value did not fit;
    // both go on to the system's own answer.
    if (length > 0 && length < MAX_PATH * 2)
        return std::wstring(buffer, length);
    PWSTR known = nullptr;
    std::wstring folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known)))
        folder = known;
    ::CoTaskMemFree(known);
    return folder;
}

Store Load() {
    Store store;
    std::ifstream in(std::filesystem::path(SettingsFile()), std::ios::binary);
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        // The file is read as binary, so the CR that Save writes before each LF is still there.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        // Only the first "=" splits, so "a=b=c" gives the key "a" the value "b=c". Lines without
        // "=" or starting with it are skipped.
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && equals > 0)
            store[section][line.substr(0, equals)] = line.substr(equals + 1);
    }
    return store;
}

void Save(const Store& store) {
    const std::wstring file = SettingsFile();
    ::CreateDirectoryW(FolderPart(file).c_str(), nullptr);
    std::ostringstream text;
    for (const auto& [section, entries] : store) {
        text << '[' << section << "]\r\n";
        for (const auto& [key, value] : entries)
            text << key << '=' << value << "\r\n";
        text << "\r\n";
    }
    // Written beside and moved into place: a crash never leaves half a settings file.
    const std::wstring temporary = file + L".new";
    {
        std::ofstream out(std::filesystem::path(temporary), std::ios::binary | std::ios::trunc);
        out << text.str();
        if (!out)
            return;
    }
    platform::MoveIntoPlace(Narrow(temporary), Narrow(file));
}

// "a/b/c" gives section "a" and name "b/c"; a key without a slash goes to "general".
std::pair<std::string, std::string> SectionAndKey(const std::string& key) {
    const std::size_t slash = key.find('/');
    return slash == std::string::npos ? std::pair{std::string("general"), key}
                                      : std::pair{key.substr(0, slash), key.substr(slash + 1)};
}

} // namespace

std::wstring SettingsFile() {
    return AppDataFolder() + L"\\genioconv\\settings.ini";
}

std::string IniSettings::Value(const std::string& key) const {
    const auto [section, name] = SectionAndKey(key);
    Store store = Load();
    // An unknown key reads as an empty string; the entry the lookup adds is in the local copy
    // only.
    return store[section][name];
}

void IniSettings::SetValue(const std::string& key, const std::string& value) {
    const auto [section, name] = SectionAndKey(key);
    Store store = Load();
    // An empty value removes the entry, which Value cannot tell from one stored empty.
    if (value.empty())
        store[section].erase(name);
    else
        store[section][name] = value;
    Save(store);
}

SettingsStore& ProgramStore() {
    static IniSettings store;
    return store;
}

Remembered ProgramSettings() {
    return Remembered(ProgramStore());
}

std::string FileKeyOf(const std::string& file) {
    // Made whole first, so that a relative and an absolute name of one file give the same key.
    std::wstring full = FullPath(Widen(file));
    ::CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
    return Narrow(full);
}

} // namespace genioconv
