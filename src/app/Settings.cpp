#include "app/Settings.h"

#include <QFileInfo>
#include <QSettings>

namespace genioconv {

namespace {

// An INI file under the user's configuration folder, whatever the system keeps elsewhere.
QSettings Store() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("genioconv"),
                     QStringLiteral("genioconv-gui"));
}

// A key of its own for each file; the path's slashes would make groups of it.
QString FileKey(const QString& file) {
    return QStringLiteral("ticks/") +
           QString::fromLatin1(QFileInfo(file).absoluteFilePath().toUtf8().toHex());
}

} // namespace

QStringList RecentFiles() {
    return Store().value(QStringLiteral("recent/files")).toStringList();
}

void RememberRecentFile(const QString& file) {
    QSettings store = Store();
    QStringList files = store.value(QStringLiteral("recent/files")).toStringList();
    const QString path = QFileInfo(file).absoluteFilePath();
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > RecentFileCount)
        files.removeLast();
    store.setValue(QStringLiteral("recent/files"), files);
}

QString LastFolder(const QString& purpose) {
    return Store().value(QStringLiteral("folders/") + purpose).toString();
}

void RememberFolder(const QString& purpose, const QString& folder) {
    if (!folder.isEmpty())
        Store().setValue(QStringLiteral("folders/") + purpose, folder);
}

bool UniqueLabelsSetting() {
    return Store().value(QStringLiteral("output/uniqueLabels"), false).toBool();
}

void SetUniqueLabelsSetting(bool unique) {
    Store().setValue(QStringLiteral("output/uniqueLabels"), unique);
}

QByteArray RememberedWindowState(const QString& key) {
    return Store().value(QStringLiteral("windows/") + key).toByteArray();
}

void RememberWindowState(const QString& key, const QByteArray& state) {
    Store().setValue(QStringLiteral("windows/") + key, state);
}

QStringList RememberedTicks(const QString& file) {
    return Store().value(FileKey(file)).toStringList();
}

void RememberTicks(const QString& file, const QStringList& models) {
    Store().setValue(FileKey(file), models);
}

} // namespace genioconv
