/*
 * Defines the field lists of the four report datasets over series, value and customer rows, and
 * fills them for one measurement. Each list pairs a name templates use with a row column and an
 * optional display format, which RowDataset serves through the ReportDataset interface. load()
 * first empties all four, then copies the matching series row, its value rows and the partners it
 * references from the data module.
 */
#include "report/SeriesDatasets.h"

#include "data/DataModule.h"

#include <algorithm>

namespace report {
namespace {

// Shorthand for the Field list of a RowDataset over a given row layout.
template <typename Layout> using Fields = QList<typename RowDataset<Layout>::Field>;

// Every column under its own name, with the display format of the series dataset.
Fields<data::Series> seriesFields() {
    using S = data::Series;
    const QString decimal = QStringLiteral("#0.##");
    Fields<S> fields;
    // The groups fix the field order; the decimal groups get "#0.##", the rest no format.
    for (int column : {S::CAPTION1, S::CAPTION2, S::CAPTION3, S::ENDTIME, S::MANLOG,
                       S::MEASUREMENTID, S::SENSOR, S::SORTE, S::STARTTIME})
        fields.append({data::SeriesRow::columnName(column), column, {}});
    for (int column : {S::VAL1, S::AVGVAL, S::AVGPOS})
        fields.append({data::SeriesRow::columnName(column), column, decimal});
    for (int column : {S::KENNLINIE, S::SERIENNUMMER, S::CAPTION4, S::CAPTION5, S::CAPTION6})
        fields.append({data::SeriesRow::columnName(column), column, {}});
    for (int column : {S::MINVAL, S::MAXVAL, S::AVGTEMP, S::AVGBULK, S::AVGATRO, S::AVGWEIGHT})
        fields.append({data::SeriesRow::columnName(column), column, decimal});
    fields.append({data::SeriesRow::columnName(S::CUSTOMERID), S::CUSTOMERID, {}});
    // These ranges rely on the FIELD8…FIELD14 and CUSTVAL8…CUSTVAL14 enumerators being
    // consecutive.
    for (int column = S::FIELD8; column <= S::FIELD14; ++column)
        fields.append({data::SeriesRow::columnName(column), column, {}});
    for (int column = S::CUSTVAL8; column <= S::CUSTVAL14; ++column)
        fields.append({data::SeriesRow::columnName(column), column, decimal});
    fields.append({data::SeriesRow::columnName(S::SUPPLIERID), S::SUPPLIERID, {}});
    for (int column : {S::AVGCO2, S::AVGHEKTOLITER, S::AVGTAUPUNKT, S::AVGLUFTDRUCK, S::AVGVOC})
        fields.append({data::SeriesRow::columnName(column), column, decimal});
    for (int column : {S::BRANCHE, S::RESULT_GAUGED, S::VERSION})
        fields.append({data::SeriesRow::columnName(column), column, {}});
    for (int column : {S::SDVAL, S::RANGEVAL, S::SDTEMP, S::RANGETEMP})
        fields.append({data::SeriesRow::columnName(column), column, decimal});
    return fields;
}

QString valueFormat(int column) {
    using V = data::MValue;
    switch (column) {
    // MVAL has its own format, the columns listed below "#0.00", and every other value column
    // none.
    case V::MVAL:
        return QStringLiteral("#0.00#");
    case V::MTEMP:
    case V::WEIGHT:
    case V::BULK:
    case V::HEKTOLITER:
    case V::TAUPUNKT:
    case V::CO2:
    case V::LUFTDRUCK:
    case V::VOC:
    case V::CUSTVAL1:
    case V::CUSTVAL2:
    case V::CUSTVAL3:
    case V::CUSTVAL4:
    case V::CUSTVAL5:
    case V::CUSTVAL6:
    case V::TAUTEMP:
    case V::ABSFEUCHTE:
        return QStringLiteral("#0.00");
    default:
        return {};
    }
}

// Every value column under its own name (the calculated ones in upper case), alphabetically.
Fields<data::MValue> valueFields() {
    Fields<data::MValue> fields;
    for (int column = 0; column < data::MValue::ColumnCount; ++column)
        fields.append({data::ValueRow::columnName(column).toUpper(), column, valueFormat(column)});
    std::sort(fields.begin(), fields.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    return fields;
}

Fields<data::Customer> partnerFields(const QString& idName, const QString& nameName) {
    using C = data::Customer;
    // The id and name columns appear under the caller's names; the columns from CUSTOMERTYPE to
    // the end keep their own.
    Fields<C> fields{{idName, C::CUSTOMERID, {}}, {nameName, C::CUSTOMERNAME, {}}};
    for (int column = C::CUSTOMERTYPE; column < C::ColumnCount; ++column)
        fields.append({data::CustomerRow::columnName(column), column, {}});
    return fields;
}

QList<data::CustomerRow> partnerRow(data::DataModule& dataModule, int customerType,
                                    const QVariant& id) {
    // A null id, or one converting to 0 or less (a non-numeric one included), yields no row.
    if (id.isNull() || id.toInt() <= 0)
        return {};
    // Linear scan of the partners of the given type; the first row with the same id wins.
    for (const data::CustomerRow& row : dataModule.store().customers(customerType))
        if (row.toInt(data::Customer::CUSTOMERID) == id.toInt())
            return {row};
    return {};
}

} // namespace

SeriesDatasets::SeriesDatasets()
    : series(QStringLiteral("Messung"), seriesFields()),
      values(QStringLiteral("Werte"), valueFields()),
      customers(QStringLiteral("Kunden"),
                partnerFields(QStringLiteral("Nr"), QStringLiteral("Kunde"))),
      suppliers(QStringLiteral("Lieferanten"),
                partnerFields(QStringLiteral("NR"), QStringLiteral("LIEFERANT"))) {}

void SeriesDatasets::load(data::DataModule& dataModule, int measurementId) {
    // Cleared first, so a measurement id with no series row leaves every dataset empty.
    series.setRows({});
    values.setRows({});
    customers.setRows({});
    suppliers.setRows({});
    // Aggregates for the measurement are completed before the series rows are read.
    dataModule.seriesModel().completeAggregates(measurementId);
    for (const data::SeriesRow& row : dataModule.seriesModel().allSeries()) {
        if (row.toInt(data::Series::MEASUREMENTID) != measurementId)
            continue;
        // Each matching row replaces the previous contents, so if several match, the last decides.
        series.setRows({row});
        values.setRows(dataModule.store().values(measurementId));
        // Suppliers are looked up among partners of type 2, customers among type 1.
        suppliers.setRows(partnerRow(dataModule, 2, row.value(data::Series::SUPPLIERID)));
        customers.setRows(partnerRow(dataModule, 1, row.value(data::Series::CUSTOMERID)));
    }
}

} // namespace report
