#include "import/MeasurementImport.h"

#include "data/DataModule.h"
#include "data/Firebird.h"
#include "import/ImportTrace.h"
#include "import/LineList.h"
#include "import/LogReaders.h"
#include "import/LogText.h"
#include "import/SeriesStore.h"
#include "import/UnitConversionTable.h"
#include "support/EventLog.h"
#include "support/Language.h"

#include <algorithm>

namespace importer {
namespace {

// A line begins with a marker only when the marker is followed by at least one character.
bool beginsWith(QStringView line, QChar marker) {
    return line.size() >= 2 && line[0] == marker;
}

// What the progress counts the series by: lines with the serial number's end mark (marked and
// column headers) or with the eleven fields of a legacy header.
int countHeaderLines(const LineList& lines) {
    int headers = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines.view(i);
        const qsizetype tabs = line.count(u'\t');
        if (line.contains(kSerialEnd) || tabs == 10 || (tabs == 11 && line.endsWith(u'\t')))
            ++headers;
    }
    return headers;
}

// The reader of the series whose header is the first line, chosen for every header by its
// own format and kind: line 1 begins with 0x02 (manual) or 0x03 (automatic) in the marked
// and column formats, whose headers differ by the second 0x01 of the column format; a legacy
// series has line 1 of 5 (manual) or 2 (automatic) fields.
struct Reader {
    bool (LogReaders::*read)(LineList&) = nullptr;
    bool marked = false; // marked or column: the header carries the serial number
};

Reader readerFor(const QString& header, const QString& second) {
    const bool manual = beginsWith(second, kManualMark);
    if (manual || beginsWith(second, kAutoMark)) {
        const qsizetype firstEnd = header.indexOf(kSerialEnd);
        const bool column = firstEnd >= 0 && header.indexOf(kSerialEnd, firstEnd + 1) >= 0;
        if (column)
            return {manual ? &LogReaders::readColumnManualLog : &LogReaders::readColumnAutoLog,
                    true};
        return {manual ? &LogReaders::readMarkedManualLog : &LogReaders::readMarkedAutoLog, true};
    }
    switch (legacyLogKind(second)) {
    case 1:
        return {&LogReaders::readLegacyManualLog};
    case 2:
        return {&LogReaders::readLegacyAutoLog};
    default:
        return {};
    }
}

} // namespace

MeasurementImport::MeasurementImport(data::DataModule& dm) : m_dm(dm) {}

ImportReport MeasurementImport::importText(const QString& text, ImportControl* control) {
    ImportReport report;
    if (text.size() <= 3)
        return report;
    report.imported = true;
    report.json = text.contains(QLatin1String("\"measurements\""));
    SeriesStore store(m_dm, m_state,
                      report.json ? UnitConversionTable()
                                  : UnitConversionTable(
                                        support::namedString(QStringLiteral("strunitconvertlist"))),
                      report, control);
    const auto ended = [&report](const QString& error) {
        if (report.error.isEmpty())
            report.error = error;
        support::writeLog(error);
    };
    try {
        if (report.json)
            report.error = importJson(text, store);
        else
            importLogText(text, store);
    } catch (const ImportCancelled& e) {
        report.cancelled = true;
        support::writeLog(e.text());
        store.abandonSeries(ImportReport::Outcome::Cancelled, e.text());
    } catch (const data::FbError& e) {
        // Disk full, a read-only file, a lost server: every further write would fail alike,
        // and what this transaction holds may be gone.
        ended(data::DataModule::explainedFailure(e));
        store.abandonSeries(ImportReport::Outcome::Error, report.error, !e.concernsOneRow());
    } catch (const std::exception& e) {
        ended(QString::fromUtf8(e.what()));
    }
    if (report.failed())
        store.abandonSeries(ImportReport::Outcome::Error, report.error);
    try {
        store.endChain();
    } catch (const std::exception& e) {
        ended(QString::fromUtf8(e.what()));
    }
    support::writeLog(QStringLiteral("Import: ") + report.summary());
    return report;
}

void MeasurementImport::openSeriesForImport() {
    m_dm.seriesModel().setFiltered(true);
    m_dm.setCurrentProfile(
        data::DataModule::profileOfSensor(m_dm.newestSensor().value_or(QString())));
    m_dm.seriesModel().open();
}

QString MeasurementImport::refreshAfterImport() {
    const QString sensor = m_dm.newestSensor().value_or(QString());
    if (!m_dm.seriesModel().isOpen())
        m_dm.seriesModel().open();
    m_dm.customers().open();
    return sensor;
}

void MeasurementImport::importLogText(const QString& text, SeriesStore& store) {
    LineList lines(text);
    const int headers = countHeaderLines(lines);
    store.expect(headers, lines.size() - headers);
    if (tracing()) {
        trace(text);
        trace(QStringLiteral("sl.count") + QString::number(lines.size()));
    }
    if (lines.size() < 2)
        return;
    if (tracing())
        trace(QStringLiteral("manlog") + QString::number(legacyLogKind(lines.at(1))));

    LogReaders readers(store);
    while (lines.size() >= 2) {
        const Reader reader = readerFor(lines.at(0), lines.at(1));
        if (reader.marked)
            takeSerialNumber(lines, m_state);
        // A line that starts no series drops out; after a series the next header is up.
        if (!reader.read || !(readers.*reader.read)(lines))
            lines.removeFirst();
    }
}

} // namespace importer
