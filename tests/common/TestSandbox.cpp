/*
 * Makes config, data, state, tmp and firebird folders in a temporary directory and points HOME,
 * the XDG variables, FIREBIRD_LOCK and the program's temp and documents folders at them. The
 * destructor resets only the Folders settings, and the environment variables keep their values.
 */
#include "TestSandbox.h"

#include "support/Folders.h"

#include <QDir>

TestSandbox::TestSandbox() {
    const QString root = m_dir.path();
    for (const char* sub : {"config", "data", "state", "tmp", "firebird"})
        QDir(root).mkpath(sub);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_STATE_HOME", (root + "/state").toUtf8());
    qputenv("FIREBIRD_LOCK", (root + "/firebird").toUtf8());
    support::Folders::setProgramDir(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR));
    support::Folders::setTempDir(root + "/tmp");
    support::Folders::setDocumentsDir(root + "/documents");
}

TestSandbox::~TestSandbox() {
    support::Folders::setProgramDir({});
    support::Folders::setTempDir({});
    support::Folders::setDocumentsDir({});
}
