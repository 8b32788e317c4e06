#pragma once

#include "data/DataModule.h"
#include "import/MeasurementImport.h"

#include "TestSandbox.h"

#include <memory>

// A database of the fuzzer's own: the build's leer.gdb copied into the sandbox's temporary
// folder and opened as the window opens it, with the import. The folders of the program
// (settings, event log, lock files) point into the same sandbox, as in the tests.
class FuzzDatabase {
public:
    FuzzDatabase();

    data::DataModule& dm() { return *m_dm; }
    importer::MeasurementImport& import() { return *m_import; }

    // Starts again on a fresh copy now and then, so that the stored series do not pile up.
    void renewEvery(int inputs);

private:
    void open();

    TestSandbox m_sandbox;
    std::unique_ptr<data::DataModule> m_dm;
    std::unique_ptr<importer::MeasurementImport> m_import;
    int m_inputs = 0;
};
