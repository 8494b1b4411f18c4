// Where the Qt program keeps what it remembers (the list of settings is desktop/Remembered.h): an
// INI file of QSettings under the program's own name, a group for the part of each key before its
// "/". Tests give each test program a settings folder of its own (XDG_CONFIG_HOME). The functions
// below are the list's entries in Qt's types.
#pragma once

#include "desktop/Remembered.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace genioconv {

class QtSettingsStore : public SettingsStore {
public:
    std::string Value(const std::string& key) const override;
    void SetValue(const std::string& key, const std::string& value) override;
};

// The program's store, and its settings.
SettingsStore& ProgramStore();
Remembered ProgramSettings();

// The key of a file's ticks: its absolute path.
std::string FileKeyOf(const QString& file);

// The input files converted last, the latest first.
QStringList RecentFiles();
// Puts `file` (an absolute path) at the front of the recent files.
void RememberRecentFile(const QString& file);

// The folder last used for `purpose` ("open", "output"), or an empty string.
QString LastFolder(const QString& purpose);
void RememberFolder(const QString& purpose, const QString& folder);

// Whether a string whose label another string of the output already holds gets a free one.
bool UniqueLabelsSetting();
void SetUniqueLabelsSetting(bool unique);

// What a window keeps of itself under `key` (its size and place, where a splitter stands); empty
// when nothing is kept.
QByteArray RememberedWindowState(const QString& key);
void RememberWindowState(const QString& key, const QByteArray& state);

} // namespace genioconv
