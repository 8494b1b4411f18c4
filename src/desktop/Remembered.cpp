/*
 * Translates recent files, folders, ticks and window places into text values of the settings store
 * and back. Nothing is cached here: a getter reads the store at each call, so a remembered value
 * is seen by the next read as the store returns it. Each pair of methods must agree on its key and
 * text form, since values written in an earlier session are read back. Ticks pass through ToHex
 * and FromHex, and window places share the keys of WindowState.
 */
#include "desktop/Remembered.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace genioconv {

namespace {

bool SameName(const std::string& a, const std::string& b, bool ignoreCase) {
    if (!ignoreCase)
        return a == b;
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts matter, as std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::string ToHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (const char c : bytes) {
        // Without the cast, a byte from 0x80 up could be a negative char and index before the
        // table; 0xE9 gives "e9".
        hex.push_back(digits[static_cast<unsigned char>(c) >> 4]);
        hex.push_back(digits[static_cast<unsigned char>(c) & 15]);
    }
    return hex;
}

std::string FromHex(const std::string& hex) {
    // Expects hexadecimal digits of either case and does not check them; the tests run from 'a'
    // down because small letters follow capitals, and capitals follow digits, in ASCII.
    const auto value = [](char c) { return c >= 'a' ? c - 'a' + 10 : c >= 'A' ? c - 'A' + 10 : c - '0'; };
    std::string bytes;
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
        bytes.push_back(static_cast<char>(value(hex[k]) * 16 + value(hex[k + 1])));
    return bytes;
}

WindowPlace FitPlaceInto(WindowPlace place, const WindowPlace& area) {
    // Shrinking comes first so that the upper bounds below never fall under the lower ones, which
    // std::clamp requires. In an area from 0, 1920 wide, a window 800 wide at 1800 moves to 1120.
    place.Width = std::min(place.Width, area.Width);
    place.Height = std::min(place.Height, area.Height);
    place.Left = std::clamp(place.Left, area.Left, area.Left + area.Width - place.Width);
    place.Top = std::clamp(place.Top, area.Top, area.Top + area.Height - place.Height);
    return place;
}

std::vector<std::string> Remembered::RecentFiles() const {
    std::vector<std::string> files;
    for (std::size_t k = 1; k <= RecentFileCount; ++k) {
        const std::string file = Store.Value("recent/file" + std::to_string(k));
        if (!file.empty())
            files.push_back(file);
    }
    return files;
}

void Remembered::RememberRecentFile(const std::string& file, bool ignoreCase) {
    std::vector<std::string> files = RecentFiles();
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const std::string& f) { return SameName(f, file, ignoreCase); }),
                files.end());
    files.insert(files.begin(), file);
    files.resize(std::min(files.size(), RecentFileCount));
    // Writes every slot, so that slots past a shorter list are blanked, which RecentFiles skips.
    for (std::size_t k = 0; k < RecentFileCount; ++k)
        Store.SetValue("recent/file" + std::to_string(k + 1), k < files.size() ? files[k] : std::string());
}

std::string Remembered::LastFolder(const std::string& purpose) const {
    return Store.Value("folders/" + purpose);
}

void Remembered::RememberFolder(const std::string& purpose, const std::string& folder) {
    if (!folder.empty())
        Store.SetValue("folders/" + purpose, folder);
}

bool Remembered::UniqueLabels() const {
    return Store.Value("output/uniqueLabels") == "true";
}

void Remembered::SetUniqueLabels(bool unique) {
    Store.SetValue("output/uniqueLabels", unique ? "true" : "false");
}

// A list of names as hexadecimal items separated by commas: an empty name keeps its place.
std::vector<std::string> Remembered::Ticks(const std::string& fileKey) const {
    const std::string list = Store.Value("ticks/" + ToHex(fileKey));
    std::vector<std::string> models;
    if (list.empty())
        return models;
    std::istringstream items(list);
    std::string item;
    while (std::getline(items, item, ','))
        models.push_back(FromHex(item));
    // std::getline gives no item after a final comma: "61," yields only "a", and the empty last
    // name is added here.
    if (list.back() == ',')
        models.emplace_back();
    return models;
}

void Remembered::RememberTicks(const std::string& fileKey, const std::vector<std::string>& models) {
    std::string list;
    for (std::size_t k = 0; k < models.size(); ++k) {
        if (k > 0)
            list.push_back(',');
        list += ToHex(models[k]);
    }
    Store.SetValue("ticks/" + ToHex(fileKey), list);
}

std::string Remembered::WindowState(const std::string& name) const {
    return Store.Value("windows/" + name);
}

void Remembered::RememberWindowState(const std::string& name, const std::string& state) {
    Store.SetValue("windows/" + name, state);
}

std::optional<WindowPlace> Remembered::Place(const std::string& name) const {
    std::istringstream text(WindowState(name));
    WindowPlace place;
    char comma = 0;
    // Stops at the first part that is no number; a negative Left or Top is accepted.
    if (!(text >> place.Left >> comma >> place.Top >> comma >> place.Width >> comma >> place.Height) ||
        place.Width <= 0 || place.Height <= 0)
        return std::nullopt;
    return place;
}

void Remembered::RememberPlace(const std::string& name, const WindowPlace& place) {
    RememberWindowState(name, std::to_string(place.Left) + "," + std::to_string(place.Top) + "," +
                                  std::to_string(place.Width) + "," + std::to_string(place.Height));
}

} // namespace genioconv
