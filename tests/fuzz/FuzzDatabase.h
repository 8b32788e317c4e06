#pragma once

#include "data/DataModule.h"
#include "import/MeasurementImport.h"

#include <QTemporaryDir>

#include <memory>

// A database of the fuzzer's own: the build's leer.gdb copied into a temporary folder and opened
// as the window opens it, with the import. The folders of the program (settings, event log,
// lock files) point into the same temporary folder.
class FuzzDatabase {
public:
    FuzzDatabase();

    data::DataModule& dm() { return *m_dm; }
    importer::MeasurementImport& import() { return *m_import; }

    // Starts again on a fresh copy now and then, so that the stored series do not pile up.
    void renewEvery(int inputs);

private:
    void open();

    QTemporaryDir m_dir;
    std::unique_ptr<data::DataModule> m_dm;
    std::unique_ptr<importer::MeasurementImport> m_import;
    int m_inputs = 0;
};
