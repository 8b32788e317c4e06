#include "import/JsonText.h"
#include "import/LogDateTime.h"
#include "import/LogText.h"
#include "import/MeasurementImport.h"
#include "import/SeriesStore.h"
#include "support/Error.h"
#include "support/EventLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace importer {
namespace {

// The textual value of a member every element must have.
QString member(const QJsonObject& element, const char* name) {
    const auto found = element.constFind(QLatin1String(name));
    if (found == element.constEnd())
        throw support::Error(
            QStringLiteral("The measurement has no member \"%1\"").arg(QLatin1String(name)));
    return jsonText(*found, QString::fromLatin1(name));
}

std::optional<int> integerOrEmpty(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    return parseIntegerText(text);
}

QJsonArray measurementsOf(const QString& text) {
    if (text.size() > kMaxJsonDocumentSize)
        throw support::Error(
            QStringLiteral("The JSON document has %1 characters, more than the %2 accepted")
                .arg(text.size())
                .arg(kMaxJsonDocumentSize));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(toUsAscii(text), &error);
    if (error.error != QJsonParseError::NoError)
        throw support::Error(QStringLiteral("Not a JSON document: %1 at offset %2")
                                 .arg(error.errorString())
                                 .arg(error.offset));
    if (!document.isObject())
        throw support::Error(QStringLiteral("The JSON document is not an object"));
    const QJsonValue measurements = document.object().value(QLatin1String("measurements"));
    if (!measurements.isArray())
        throw support::Error(QStringLiteral("The JSON document has no array \"measurements\""));
    return measurements.toArray();
}

// The value columns in their order; an error stops the filling, and the row keeps what was
// set before it.
void fillValueRow(const QJsonObject& element, const QDateTime& dt, int id, ValueRow& row) {
    try {
        row.barcode = member(element, "barcode");
        row.mdate = makeLogDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute()));
        row.pos = 1;
        row.mval = parseRegionalNumber(member(element, "moisture"));
        row.mtemp = parseRegionalNumber(member(element, "temperature"));
        row.measurementId = id;
        row.hektoliter = parseRegionalNumber(member(element, "hl_weight"));
        row.hektoliterUnit = member(element, "hl_weight_unit");
        row.unitTemp = member(element, "temp_unit");
        // The degree sign did not survive the ASCII conversion; the C tells what it was.
        if (row.unitTemp.contains(u'C'))
            row.unitTemp = QStringLiteral("\u00B0 C");
        row.unit = member(element, "moisture_unit");
    } catch (const std::exception& e) {
        support::writeLog(QString::fromUtf8(e.what()));
    }
}

} // namespace

QString MeasurementImport::importJson(const QString& text, SeriesStore& store) {
    try {
        const QJsonArray measurements = measurementsOf(text);
        store.expect(int(measurements.size()), measurements.size());
        for (qsizetype i = 0; i < measurements.size(); ++i) {
            const QJsonObject element = measurements.at(i).toObject();
            const QDateTime dt = parseJsonDateTime(member(element, "datetime"));
            SeriesRow series;
            series.caption1 = member(element, "barcode");
            series.caption3 = member(element, "note");
            series.material = member(element, "calibration");
            series.sensor = member(element, "device");
            series.serialNumber = member(element, "serial_number");
            series.startTime = dt;
            series.endTime = dt;
            series.manlog = 1;
            if (store.isDuplicate(series)) {
                store.reportDuplicate(series);
                continue;
            }

            series.measurementId = store.newMeasurementId();
            series.version = integerOrEmpty(member(element, "version"));
            series.resultGauged = integerOrEmpty(member(element, "result_gauged"));
            if (!store.appendSeries(series))
                continue;

            ValueRow value;
            fillValueRow(element, dt, series.measurementId, value);
            // Both are required of every value row; an error above may have left them unset.
            if (value.measurementId == 0 || !value.mval)
                throw support::Error(
                    QStringLiteral("The value row cannot be saved without MEASUREMENTID and MVAL"));
            store.saveValueRow(value, false);
            store.finishSeries();
            support::writeLog(series.material);
        }
    } catch (const ImportCancelled&) {
        throw;
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        support::writeLog(message);
        return message;
    }
    return {};
}

} // namespace importer
