#include "FuzzDatabase.h"

#include "support/Folders.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

FuzzDatabase::FuzzDatabase() {
    const QString root = m_dir.path();
    for (const char* sub : {"config", "data", "state", "tmp", "firebird"})
        QDir(root).mkpath(sub);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    qputenv("XDG_STATE_HOME", (root + "/state").toUtf8());
    qputenv("FIREBIRD_LOCK", (root + "/firebird").toUtf8());
    support::Folders::setProgramDir(QStringLiteral(QUILLBOX_FUZZ_PROGRAM_DIR));
    support::Folders::setTempDir(root + "/tmp");
    open();
}

void FuzzDatabase::open() {
    m_import.reset();
    m_dm.reset();
    QFile::remove(data::DataModule::defaultDatabasePath());
    m_dm = std::make_unique<data::DataModule>();
    if (!m_dm->openDatabase()) { // copies leer.gdb into the empty data folder
        qWarning("cannot open the fuzzing database");
        std::abort();
    }
    m_dm->reconnect();
    m_import = std::make_unique<importer::MeasurementImport>(*m_dm);
    m_import->openSeriesForImport();
}

void FuzzDatabase::renewEvery(int inputs) {
    if (++m_inputs % inputs == 0)
        open();
}
