/*
 * Keeps the program's remembered choices as strings in an INI file of the user's own. The free
 * functions convert between Qt types and std::string and go through a Remembered built for each
 * call over the one store from ProgramStore. Each read or write opens its own QSettings, so none
 * is held between calls.
 */
#include "app/Settings.h"

#include "app/WindowLook.h"

#include <QFileInfo>
#include <QSettings>

namespace genioconv {

namespace {

// An INI file under the user's configuration folder, whatever the system keeps elsewhere.
QSettings Store() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("genioconv"),
                     QStringLiteral("genioconv-gui"));
}

} // namespace

std::string QtSettingsStore::Value(const std::string& key) const {
    // A missing key reads as an empty string, which is why SetValue can remove a key instead of
    // storing an empty value.
    return Store().value(QString::fromStdString(key)).toString().toStdString();
}

void QtSettingsStore::SetValue(const std::string& key, const std::string& value) {
    QSettings store = Store();
    if (value.empty())
        store.remove(QString::fromStdString(key));
    else
        store.setValue(QString::fromStdString(key), QString::fromStdString(value));
}

SettingsStore& ProgramStore() {
    static QtSettingsStore store;
    return store;
}

Remembered ProgramSettings() {
    return Remembered(ProgramStore());
}

std::string FileKeyOf(const QString& file) {
    // Relative names resolve against the current folder: "a.12da" in /work gives "/work/a.12da".
    // Symbolic links are not followed, so a link and its target get different keys.
    return FileNameFromQString(QFileInfo(file).absoluteFilePath());
}

QStringList RecentFiles() {
    QStringList files;
    for (const std::string& file : ProgramSettings().RecentFiles())
        files.append(FileNameToQString(file));
    return files;
}

void RememberRecentFile(const QString& file) {
    ProgramSettings().RememberRecentFile(FileNameFromQString(QFileInfo(file).absoluteFilePath()));
}

QString LastFolder(const QString& purpose) {
    return FileNameToQString(ProgramSettings().LastFolder(purpose.toStdString()));
}

void RememberFolder(const QString& purpose, const QString& folder) {
    ProgramSettings().RememberFolder(purpose.toStdString(), FileNameFromQString(folder));
}

bool UniqueLabelsSetting() {
    return ProgramSettings().UniqueLabels();
}

void SetUniqueLabelsSetting(bool unique) {
    ProgramSettings().SetUniqueLabels(unique);
}

QByteArray RememberedWindowState(const QString& key) {
    // Base64 carries the raw bytes through a store that holds text; nothing remembered gives an
    // empty array.
    return QByteArray::fromBase64(
        QByteArray::fromStdString(ProgramSettings().WindowState(key.toStdString())));
}

void RememberWindowState(const QString& key, const QByteArray& state) {
    ProgramSettings().RememberWindowState(key.toStdString(), state.toBase64().toStdString());
}

} // namespace genioconv
