#pragma once

#include <QString>

namespace support {

// The platform folders the program uses, in one place. On Linux:
//   program folder          the executable's folder (build tree), or ../share/quillbox beside
//                           it (installed: /usr/bin/quillbox reads /usr/share/quillbox)
//   machine-wide app data   $XDG_DATA_HOME (~/.local/share); a desktop user cannot write below /var
//   per-user app data       $XDG_CONFIG_HOME (~/.config)
//   shared documents        $XDG_STATE_HOME (~/.local/state), where per-machine logs belong
//   temp                    $TMPDIR (/tmp)
//   documents               the desktop's documents folder (XDG_DOCUMENTS_DIR, ~/Documents),
//                           where files the user keeps go: the spreadsheet protocols
// Every folder can be overridden (tests point all of them at a temporary directory).
class Folders {
public:
    static QString programDir();
    static QString machineDataDir();
    static QString userDataDir();
    static QString sharedDocumentsDir();
    static QString tempDir();
    static QString documentsDir();

    // The program folder of an executable in executableDir: that folder when it holds the
    // program files (its maintenance/ folder), else the installed program folder beside it
    // when there is one, else that folder all the same.
    static QString programDirFor(const QString& executableDir);

    // A folder only this user can reach: `path` itself when it is, or can be made, a real folder
    // (not a link) owned by this user with no access for group or others; otherwise, as when
    // another user made it first or planted a link there, a fresh folder named `path` plus a
    // random suffix. Empty when neither can be made.
    static QString privateFolder(const QString& path);

    // Base name of the program file without extension ("quillbox").
    static QString programBaseName();

    static void setProgramDir(const QString& dir);
    static void setMachineDataDir(const QString& dir);
    static void setUserDataDir(const QString& dir);
    static void setSharedDocumentsDir(const QString& dir);
    static void setTempDir(const QString& dir);
    static void setDocumentsDir(const QString& dir);
    static void setProgramBaseName(const QString& name);
};

} // namespace support
