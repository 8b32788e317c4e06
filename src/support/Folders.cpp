/*
 * Resolves the folders the program uses. Each getter returns a test override when one is set, else
 * a path computed from an XDG variable with a fallback below the home folder, from Qt's paths, or
 * from the executable's location. The overrides live in one function-local static that the setters
 * write and the getters read. privateFolder makes or checks a folder reachable by this user alone
 * and falls back to a fresh random one.
 */
#include "support/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace support {
namespace {

// An empty field means no override, so setting an empty string brings back the computed path.
struct Overrides {
    QString programDir, machineData, userData, sharedDocuments, temp, documents, baseName;
};

Overrides& overrides() {
    static Overrides o;
    return o;
}

// An empty or relative value is ignored: XDG_CONFIG_HOME set to "cfg" gives the home folder's
// .config.
QString xdgDir(const char* variable, const QString& fallbackBelowHome) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + '/' + fallbackBelowHome);
}

QString pick(const QString& override, const QString& computed) {
    return override.isEmpty() ? computed : override;
}

bool isPrivateFolder(const QByteArray& path) {
    struct stat status {};
    // lstat does not follow a link, so a link fails the folder test; the owner must be the
    // effective user and no group or other bit may be set: mode 0700 passes, 0750 fails.
    return lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

QString Folders::programDir() {
    if (!overrides().programDir.isEmpty())
        return overrides().programDir;
    // Without an application object the current directory stands in.
    if (QCoreApplication::instance())
        return programDirFor(QCoreApplication::applicationDirPath());
    return QDir::currentPath();
}

QString Folders::programDirFor(const QString& executableDir) {
    // QUILLBOX_INSTALLED_PROGRAM_DIR: the install's program folder relative to its bin folder.
    const QString installed =
        QDir::cleanPath(executableDir + '/' + QStringLiteral(QUILLBOX_INSTALLED_PROGRAM_DIR));
    // A maintenance folder beside the executable means a build tree and wins over an installed
    // program folder.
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

QString Folders::documentsDir() {
    return pick(overrides().documents, QDir::cleanPath(QStandardPaths::writableLocation(
                                           QStandardPaths::DocumentsLocation)));
}

QString Folders::privateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // A folder made here gets owner-only mode (the umask can only narrow it); an existing one
    // counts only when it passes the same check.
    if ((mkdir(native.constData(), S_IRWXU) == 0 || errno == EEXIST) && isPrivateFolder(native))
        return path;
    QByteArray fresh = native + "-XXXXXX";
    // mkdtemp replaces the six X's with random characters and creates the folder for the owner
    // alone; when it fails the result is empty.
    return mkdtemp(fresh.data()) ? QFile::decodeName(fresh) : QString();
}

QString Folders::programBaseName() {
    if (!overrides().baseName.isEmpty())
        return overrides().baseName;
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // Without an application object the file name cannot be read, so a fixed name is used.
    return QStringLiteral("quillbox");
}

void Folders::setProgramDir(const QString& dir) { overrides().programDir = dir; }
void Folders::setMachineDataDir(const QString& dir) { overrides().machineData = dir; }
void Folders::setUserDataDir(const QString& dir) { overrides().userData = dir; }
void Folders::setSharedDocumentsDir(const QString& dir) { overrides().sharedDocuments = dir; }
void Folders::setTempDir(const QString& dir) { overrides().temp = dir; }
void Folders::setDocumentsDir(const QString& dir) { overrides().documents = dir; }
void Folders::setProgramBaseName(const QString& name) { overrides().baseName = name; }

} // namespace support
