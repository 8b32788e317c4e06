#pragma once

#include <QString>
#include <QStringList>

namespace support {

// Reads the four-number version of a program file. Linux executables carry no version
// resource, so the version of an existing file is the one this build was made with.
class VersionInfo {
public:
    QString fileName() const { return m_fileName; }
    // Empties versionStrings; for an existing file keeps the name and appends the version
    // text three times, otherwise the name becomes empty.
    void setFileName(const QString& fileName);
    const QStringList& versionStrings() const { return m_versionStrings; }

    static QString buildVersion() { return QStringLiteral(QUILLBOX_VERSION); }

private:
    QString m_fileName;
    QStringList m_versionStrings;
};

} // namespace support
