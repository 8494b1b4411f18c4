// What the desktop program remembers from one use to the next: the recent input files, the last
// folders, the models ticked for each file and the windows' sizes and places. Kept with QSettings under the
// program's own name; tests give each test program a settings folder of its own (XDG_CONFIG_HOME).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace genioconv {

inline constexpr int RecentFileCount = 8;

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

// The names of the models ticked when `file` was last converted.
QStringList RememberedTicks(const QString& file);
void RememberTicks(const QString& file, const QStringList& models);

} // namespace genioconv
