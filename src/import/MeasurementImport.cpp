#include "import/MeasurementImport.h"

#include "data/DataModule.h"
#include "import/ImportTrace.h"
#include "import/LineList.h"
#include "import/LogReaders.h"
#include "import/LogText.h"
#include "import/SeriesStore.h"
#include "import/UnitConversionTable.h"
#include "support/EventLog.h"
#include "support/Language.h"
#include "support/UserPrompts.h"

#include <algorithm>

namespace importer {
namespace {

// A line begins with a marker only when the marker is followed by at least one character.
bool beginsWith(const QString& line, QChar marker) {
    return line.size() >= 2 && line[0] == marker;
}

// What the progress counts the series by: lines with the serial number's end mark (marked and
// column headers) or with the eleven fields of a legacy header.
int countHeaderLines(const QStringList& lines) {
    return int(std::count_if(lines.cbegin(), lines.cend(), [](const QString& line) {
        const qsizetype tabs = line.count(u'\t');
        return line.contains(kSerialEnd) || tabs == 10 || (tabs == 11 && line.endsWith(u'\t'));
    }));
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
    const auto logged = [&report](const std::exception& e) {
        report.error = QString::fromUtf8(e.what());
        support::writeLog(report.error);
    };
    try {
        if (report.json)
            report.error = importJson(text, store);
        else
            importLogText(text, store);
    } catch (const ImportCancelled& e) {
        report.cancelled = true;
        support::writeLog(e.text());
        store.abandonSeries(e.text());
    } catch (const std::exception& e) {
        logged(e);
    }
    if (report.failed())
        store.abandonSeries(report.error);
    try {
        store.endChain();
    } catch (const std::exception& e) {
        logged(e);
    }
    // One message names every series of the transfer that was already stored.
    if (const QString duplicates = report.duplicateMessage(); !duplicates.isEmpty())
        support::prompts().message(QString(), duplicates, support::UserPrompts::Icon::Error);
    return report;
}

void MeasurementImport::openSeriesForImport() {
    openSeriesForImport(
        data::DataModule::profileOfSensor(m_dm.newestSensor().value_or(QString())));
}

void MeasurementImport::openSeriesForImport(int profile) {
    m_dm.seriesModel().setFiltered(true);
    m_dm.setCurrentProfile(profile);
    m_dm.seriesModel().open();
}

QString MeasurementImport::refreshAfterImport() {
    const QString sensor = m_dm.newestSensor().value_or(QString());
    if (!m_dm.seriesModel().isOpen())
        m_dm.seriesModel().open();
    m_dm.customers().open();
    return sensor;
}

void MeasurementImport::importLogText(const QString& received, SeriesStore& store) {
    const QStringView text = textBeforeNul(received);
    QStringList split = splitLogLines(text);
    const int headers = countHeaderLines(split);
    store.expect(headers, split.size() - headers);
    LineList lines(std::move(split));
    if (tracing()) {
        trace(received);
        trace(QStringLiteral("sl.count") + QString::number(lines.size()));
    }
    if (lines.size() < 2)
        return;

    const bool columnFormat = text.contains(kColumnMark);
    const int kind = legacyLogKind(lines.at(1));
    if (tracing())
        trace(QStringLiteral("manlog") + QString::number(kind));

    LogReaders readers(store);
    using Reader = void (LogReaders::*)(LineList&);

    while (lines.size() >= 2) {
        const QString& second = lines.at(1);
        Reader reader = nullptr;
        bool legacy = false;
        if (columnFormat) {
            if (beginsWith(second, kManualMark))
                reader = &LogReaders::readColumnManualLog;
            else if (beginsWith(second, kAutoMark))
                reader = &LogReaders::readColumnAutoLog;
        } else if (beginsWith(second, kAutoMark)) {
            reader = &LogReaders::readMarkedAutoLog;
        } else if (beginsWith(second, kManualMark)) {
            reader = &LogReaders::readMarkedManualLog;
        } else if (kind == 1 || kind == 2) {
            reader = kind == 1 ? &LogReaders::readLegacyManualLog : &LogReaders::readLegacyAutoLog;
            legacy = true;
        }
        if (reader) {
            if (!legacy)
                takeSerialNumber(lines, m_state);
            (readers.*reader)(lines);
        }
        // One line goes after every pass, so lines that start no series drop out one by one.
        if (!lines.isEmpty())
            lines.removeFirst();
    }
}

} // namespace importer
