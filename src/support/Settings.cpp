#include "support/Settings.h"

#include "support/Folders.h"

#include "support/IniFile.h"

#include <QDir>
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
    QDir().mkpath(QFileInfo(path).path());
    IniFile store(path);
    store.writeString(section, key, value);
    store.save(IniFile::Access::OwnerOnly); // holds the database password
}

void Settings::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

} // namespace support
