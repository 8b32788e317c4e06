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
    return jsonText(*found, QLatin1String(name));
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
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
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

// The series row of an element; raises support::Error for a member that is missing or not
// of its form.
SeriesRow seriesRow(const QJsonObject& element, const QDateTime& dt) {
    SeriesRow series;
    series.caption1 = member(element, "barcode");
    series.caption3 = member(element, "note");
    series.material = member(element, "calibration");
    series.sensor = member(element, "device");
    series.serialNumber = member(element, "serial_number");
    series.startTime = dt;
    series.endTime = dt;
    series.manlog = 1;
    series.version = integerOrEmpty(member(element, "version"));
    series.resultGauged = integerOrEmpty(member(element, "result_gauged"));
    return series;
}

// A value member the element may lack: missing, null and empty are all no value.
std::optional<double> optionalNumber(const QJsonObject& element, const char* name) {
    return jsonNumber(element.value(QLatin1String(name)), QLatin1String(name));
}

QString optionalText(const QJsonObject& element, const char* name) {
    return jsonText(element.value(QLatin1String(name)), QLatin1String(name));
}

// The one reading of an element, each column as sent; the moisture is required.
ValueRow valueRow(const QJsonObject& element, const QDateTime& dt) {
    ValueRow row;
    row.barcode = member(element, "barcode");
    row.mdate = makeLogDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute()));
    row.pos = 1;
    row.mval = optionalNumber(element, "moisture");
    if (!row.mval)
        throw support::Error(QStringLiteral("The measurement has no moisture value"));
    row.mtemp = optionalNumber(element, "temperature");
    row.hektoliter = optionalNumber(element, "hl_weight");
    row.hektoliterUnit = optionalText(element, "hl_weight_unit");
    row.unitTemp = optionalText(element, "temp_unit");
    // Instruments write the degree sign in several ways; the C tells what it is.
    if (row.unitTemp.contains(u'C'))
        row.unitTemp = QStringLiteral("\u00B0 C");
    row.unit = optionalText(element, "moisture_unit");
    return row;
}

} // namespace

QString MeasurementImport::importJson(const QString& text, SeriesStore& store) {
    QJsonArray measurements;
    try {
        measurements = measurementsOf(text);
    } catch (const support::Error& e) {
        support::writeLog(e.text());
        return e.text();
    }
    store.expect(int(measurements.size()), measurements.size());
    // An element that cannot be read or stored is refused with its reason; the next is tried.
    for (qsizetype i = 0; i < measurements.size(); ++i) {
        QDateTime dt;
        try {
            const QJsonObject element = measurements.at(i).toObject();
            dt = parseJsonDateTime(member(element, "datetime"));
            const SeriesRow series = seriesRow(element, dt);
            ValueRow value;
            try {
                value = valueRow(element, dt);
            } catch (const std::exception&) {
                // A duplicate is refused as such, whatever its reading.
                if (!store.isDuplicate(series))
                    throw;
                store.refuseDuplicate(series);
                continue;
            }
            if (store.storeOneReadingSeries(series, value))
                support::writeLog(series.material);
        } catch (const std::exception& e) {
            if (endsImport(e))
                throw;
            store.refuseSeries(dt, dt, QString::fromUtf8(e.what()));
        }
    }
    return {};
}

} // namespace importer
