// What the desktop programs remember from one use to the next, as one list of settings: the recent
// input files, the last folders, the Unique labels box, the models ticked for each file and the
// windows' sizes and places. Each program keeps the values its own way (the Qt program with
// QSettings, the Windows program in an INI file of the user's application data) behind
// SettingsStore; what is kept, under which key and in which form, is said here once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace genioconv {

// Where a program keeps its settings: text values (UTF-8) by key ("section/name"); an empty value
// for a key never set.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::string Value(const std::string& key) const = 0;
    virtual void SetValue(const std::string& key, const std::string& value) = 0;
};

// The size and place of a window, in the program's own units.
struct WindowPlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// The place moved and, where it must, made smaller so that the whole window lies in `area` (the
// screen's free area it opens on).
WindowPlace FitPlaceInto(WindowPlace place, const WindowPlace& area);

class Remembered {
public:
    static constexpr std::size_t RecentFileCount = 8;

    explicit Remembered(SettingsStore& store) : Store(store) {}

    // The input files converted last, the latest first.
    std::vector<std::string> RecentFiles() const;
    // Puts `file` (an absolute path) at the front of the recent files; `sameFile` tells two names of
    // one file apart (letter case on Windows).
    void RememberRecentFile(const std::string& file, bool ignoreCase = false);

    // The folder last used for `purpose` ("open": Browse, "output": the folder of several files), or
    // an empty string.
    std::string LastFolder(const std::string& purpose) const;
    void RememberFolder(const std::string& purpose, const std::string& folder);

    // Whether a string whose label another string of the output already holds gets a free one.
    bool UniqueLabels() const;
    void SetUniqueLabels(bool unique);

    // The models (their names as the input spells them) ticked when the file was last converted;
    // `fileKey` names the file however it was spelled (its absolute path, in small letters where
    // letter case does not tell files apart).
    std::vector<std::string> Ticks(const std::string& fileKey) const;
    void RememberTicks(const std::string& fileKey, const std::vector<std::string>& models);

    // What a window keeps of itself under `name`, in the program's own form; empty when nothing is.
    std::string WindowState(const std::string& name) const;
    void RememberWindowState(const std::string& name, const std::string& state);
    // The same as a size and place; none when nothing (readable) is kept.
    std::optional<WindowPlace> Place(const std::string& name) const;
    void RememberPlace(const std::string& name, const WindowPlace& place);

private:
    SettingsStore& Store;
};

// Bytes as hexadecimal digits and back: keys and names that may hold any byte.
std::string ToHex(const std::string& bytes);
std::string FromHex(const std::string& hex);

} // namespace genioconv
