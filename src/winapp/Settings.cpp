#include "winapp/Settings.h"

#include "platform/Platform.h"
#include "winapp/WinHeaders.h"
#include "winapp/WinText.h"

#include <algorithm>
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
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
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

// Values that may hold any byte (names of models, ends of lines) are kept as hexadecimal.
std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex.push_back(digits[static_cast<unsigned char>(c) >> 4]);
        hex.push_back(digits[static_cast<unsigned char>(c) & 15]);
    }
    return hex;
}

std::string FromHex(std::string_view hex) {
    std::string bytes;
    const auto value = [](char c) { return c >= 'a' ? c - 'a' + 10 : c >= 'A' ? c - 'A' + 10 : c - '0'; };
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
        bytes.push_back(static_cast<char>(value(hex[k]) * 16 + value(hex[k + 1])));
    return bytes;
}

// One key for each file, however the name was spelled: its full path, in lower case (Windows
// does not tell names apart by letter case).
std::string FileKey(const std::wstring& file) {
    std::wstring full = FullPath(file);
    ::CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
    return Hex(Narrow(full));
}

} // namespace

std::wstring SettingsFile() {
    return AppDataFolder() + L"\\genioconv\\settings.ini";
}

std::vector<std::wstring> RecentFiles() {
    Store store = Load();
    std::vector<std::wstring> files;
    for (std::size_t k = 1; k <= RecentFileCount; ++k) {
        const auto found = store["recent"].find("file" + std::to_string(k));
        if (found != store["recent"].end() && !found->second.empty())
            files.push_back(Widen(found->second));
    }
    return files;
}

void RememberRecentFile(const std::wstring& file) {
    std::vector<std::wstring> files = RecentFiles();
    const std::wstring path = FullPath(file);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const std::wstring& f) {
                                   return ::CompareStringOrdinal(f.c_str(), -1, path.c_str(), -1, TRUE) ==
                                          CSTR_EQUAL;
                               }),
                files.end());
    files.insert(files.begin(), path);
    if (files.size() > RecentFileCount)
        files.resize(RecentFileCount);
    Store store = Load();
    store["recent"].clear();
    for (std::size_t k = 0; k < files.size(); ++k)
        store["recent"]["file" + std::to_string(k + 1)] = Narrow(files[k]);
    Save(store);
}

std::wstring LastFolder(const std::string& purpose) {
    Store store = Load();
    return Widen(store["folders"][purpose]);
}

void RememberFolder(const std::string& purpose, const std::wstring& folder) {
    if (folder.empty())
        return;
    Store store = Load();
    store["folders"][purpose] = Narrow(folder);
    Save(store);
}

bool UniqueLabelsSetting() {
    Store store = Load();
    return store["output"]["uniqueLabels"] == "true";
}

void SetUniqueLabelsSetting(bool unique) {
    Store store = Load();
    store["output"]["uniqueLabels"] = unique ? "true" : "false";
    Save(store);
}

std::vector<std::string> RememberedTicks(const std::wstring& file) {
    Store store = Load();
    std::vector<std::string> models;
    std::istringstream list(store["ticks"][FileKey(file)]);
    std::string item;
    while (std::getline(list, item, ','))
        models.push_back(FromHex(item));
    return models;
}

void RememberTicks(const std::wstring& file, const std::vector<std::string>& models) {
    std::string list;
    for (const std::string& model : models) {
        if (!list.empty())
            list.push_back(',');
        // An empty name still takes its place in the list.
        list += model.empty() ? std::string() : Hex(model);
    }
    Store store = Load();
    store["ticks"][FileKey(file)] = list;
    Save(store);
}

} // namespace genioconv
