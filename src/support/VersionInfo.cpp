/*
 * Keeps the program file name and fills the version list from the build version, only for a file
 * that exists.
 */
#include "support/VersionInfo.h"

#include <QFileInfo>

namespace support {

void VersionInfo::setFileName(const QString& fileName) {
    m_versionStrings.clear();
    if (!QFileInfo(fileName).isFile()) {
        m_fileName.clear();
        return;
    }
    m_fileName = fileName;
    for (int i = 0; i < 3; ++i)
        m_versionStrings << buildVersion();
}

} // namespace support
