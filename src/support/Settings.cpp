/*
 * Reads and writes per-user settings by opening the ini file anew on each call. Each read
 * therefore sees the file as it is on disk, and each write reads, changes and rewrites the whole
 * file. Writes create the folder first and save with owner-only access. restrictAccess() tightens
 * an existing file that others may read.
 */
#include "support/Settings.h"

#include "support/Folders.h"

#include "support/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace support {

QString Settings::filePath() { return Folders::userDataDir() + "/verholt/Quillbox.conf"; }

QString Settings::readString(const QString& section, const QString& key,
                             const QString& defaultValue) {
    return IniFile(filePath()).readString(section, key, defaultValue);
}

int Settings::readInteger(const QString& section, const QString& key, int defaultValue) {
    bool ok = false;
    const int value = readString(section, key).trimmed().toInt(&ok, 10);
    return ok ? value : defaultValue;
}

void Settings::writeString(const QString& section, const QString& key, const QString& value) {
    const QString path = filePath();
    // Creates the "verholt" folder, without which the save file cannot be opened on a first write.
    QDir().mkpath(QFileInfo(path).path());
    IniFile store(path);
    store.writeString(section, key, value);
    store.save(IniFile::Access::OwnerOnly); // holds the database password
}

void Settings::restrictAccess() {
    constexpr QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QString path = filePath();
    const QFile::Permissions permissions = QFile::permissions(path);
    // Permissions change only when a group or other bit is set: 0644 becomes 0600, while 0600 or
    // 0700 is left as it is.
    if (QFile::exists(path) && (permissions & others))
        QFile::setPermissions(path, permissions & owner);
}

void Settings::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

} // namespace support
