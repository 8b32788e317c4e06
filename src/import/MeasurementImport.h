#pragma once

#include "import/ImportControl.h"
#include "import/ImportReport.h"
#include "import/ImportRows.h"

#include <QString>

namespace data {
class DataModule;
}

namespace importer {

class SeriesStore;

// The import of received text into the data module's database: log text by the six readers,
// JSON documents by the JSON import. Keeps the import state between imports, as long as the
// data module lives.
class MeasurementImport {
public:
    explicit MeasurementImport(data::DataModule& dm);

    // The import half of the main window's receiveTransfer: a text of more than 3 characters goes
    // to the JSON import when it contains "measurements" in double quotation marks, otherwise to
    // the log text import. An error that ends the import is written to the event log and
    // returned in the report. Complete series are committed together (SeriesStore); the series
    // in progress when an error (or a cancel through the control) ends the import is rolled
    // back, and after a failure of the database itself all that was not yet committed. The
    // import asks nothing: its owner tells the refused series once, after it (ImportSummary).
    ImportReport importText(const QString& text, ImportControl* control = nullptr);

    // The sensor of the newest series (empty for an empty database), after bringing the series
    // dataset and the customers up to date; the window sets its industry profile from it.
    QString refreshAfterImport();

    // Opens the series dataset as the window's start-up does: filtered to the industry profile
    // of the newest series' sensor. An import keeps an open series dataset up to date (the
    // series it stored are read at its end); it needs none.
    void openSeriesForImport();

    // Log text; raises the error that ends the import.
    void importLogText(const QString& text, SeriesStore& store);
    // A JSON document; writes the error that ends the import to the event log and returns it
    // (empty when none did).
    QString importJson(const QString& text, SeriesStore& store);

    const ImportState& state() const { return m_state; }

private:
    data::DataModule& m_dm;
    ImportState m_state;
};

} // namespace importer
