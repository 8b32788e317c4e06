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

namespace importer {
namespace {

// A line begins with a marker only when the marker is followed by at least one character.
bool beginsWith(const QString& line, QChar marker) {
    return line.size() >= 2 && line[0] == marker;
}

} // namespace

MeasurementImport::MeasurementImport(data::TDataModule1& dm) : m_dm(dm) {}

ImportReport MeasurementImport::importText(const QString& asl) {
    ImportReport report;
    if (asl.size() <= 3)
        return report;
    report.imported = true;
    report.json = asl.contains(QLatin1String("\"measurements\""));
    SeriesStore store(m_dm, m_state,
                      report.json ? UnitConversionTable()
                                  : UnitConversionTable(
                                        support::namedString(QStringLiteral("strunitconvertlist"))),
                      report);
    const auto logged = [&report](const std::exception& e) {
        report.error = QString::fromUtf8(e.what());
        support::writeLog(report.error);
    };
    if (report.json) {
        report.error = addJSONMeasurements(asl, store);
    } else {
        try {
            addMeasurements(asl, store);
        } catch (const std::exception& e) {
            logged(e);
        }
    }
    // Also after an error what was stored is made durable now: the instrument's logs may be
    // deleted right after a transfer.
    try {
        store.endChain();
    } catch (const std::exception& e) {
        logged(e);
    }
    return report;
}

void MeasurementImport::openSeriesForImport() {
    m_dm.IBTMeasurement().setFiltered(true);
    m_dm.SetCurrentBranche(
        data::TDataModule1::getBrancheFromSensor(m_dm.qgetlastMeasurement().value_or(QString())));
    m_dm.IBTMeasurement().open();
}

QString MeasurementImport::refreshAfterImport() {
    const QString sensor = m_dm.qgetlastMeasurement().value_or(QString());
    if (!m_dm.IBTMeasurement().isOpen())
        m_dm.IBTMeasurement().open();
    m_dm.qcustomer().open();
    return sensor;
}

void MeasurementImport::addMeasurements(const QString& asl, SeriesStore& store) {
    const QStringView text = textBeforeNul(asl);
    LineList lines(splitLogLines(text));
    if (tracing()) {
        trace(asl);
        trace(QStringLiteral("sl.count") + QString::number(lines.size()));
    }
    if (lines.size() < 2)
        return;

    const bool columnFormat = text.contains(kColumnMark);
    const int kind = getLegacyLogKind(lines.at(1));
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
