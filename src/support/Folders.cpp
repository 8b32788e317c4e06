#include "support/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace support {
namespace {

struct Overrides {
    QString programDir, machineData, userData, sharedDocuments, temp, baseName;
};

Overrides& overrides() {
    static Overrides o;
    return o;
}

QString xdgDir(const char* variable, const QString& fallbackBelowHome) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + '/' + fallbackBelowHome);
}

QString pick(const QString& override, const QString& computed) {
    return override.isEmpty() ? computed : override;
}

} // namespace

QString Folders::programDir() {
    if (!overrides().programDir.isEmpty())
        return overrides().programDir;
    if (QCoreApplication::instance())
        return programDirFor(QCoreApplication::applicationDirPath());
    return QDir::currentPath();
}

QString Folders::programDirFor(const QString& executableDir) {
    // QUILLBOX_INSTALLED_PROGRAM_DIR: the install's program folder relative to its bin folder.
    const QString installed =
        QDir::cleanPath(executableDir + '/' + QStringLiteral(QUILLBOX_INSTALLED_PROGRAM_DIR));
    if (!QFileInfo(executableDir + "/maintenance").isDir() && QFileInfo(installed).isDir())
        return installed;
    return executableDir;
}

QString Folders::machineDataDir() {
    return pick(overrides().machineData, xdgDir("XDG_DATA_HOME", ".local/share"));
}

QString Folders::userDataDir() {
    return pick(overrides().userData, xdgDir("XDG_CONFIG_HOME", ".config"));
}

QString Folders::sharedDocumentsDir() {
    return pick(overrides().sharedDocuments, xdgDir("XDG_STATE_HOME", ".local/state"));
}

QString Folders::tempDir() {
    return pick(overrides().temp, QDir::cleanPath(QDir::tempPath()));
}

QString Folders::programBaseName() {
    if (!overrides().baseName.isEmpty())
        return overrides().baseName;
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QStringLiteral("quillbox");
}

void Folders::setProgramDir(const QString& dir) { overrides().programDir = dir; }
void Folders::setMachineDataDir(const QString& dir) { overrides().machineData = dir; }
void Folders::setUserDataDir(const QString& dir) { overrides().userData = dir; }
void Folders::setSharedDocumentsDir(const QString& dir) { overrides().sharedDocuments = dir; }
void Folders::setTempDir(const QString& dir) { overrides().temp = dir; }
void Folders::setProgramBaseName(const QString& name) { overrides().baseName = name; }

} // namespace support
