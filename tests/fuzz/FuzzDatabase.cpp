/*
 * Gives the fuzzers one database and import that open() rebuilds: the import goes before the data
 * module it holds, and the database file is deleted so opening starts from the template again.
 */
#include "FuzzDatabase.h"

#include <QFile>

#include <cstdlib>

FuzzDatabase::FuzzDatabase() {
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
    // Pre-incremented, so with 500 the 500th and 1000th calls reopen, and the first does not.
    if (++m_inputs % inputs == 0)
        open();
}
