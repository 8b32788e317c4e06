/*
 * Reads one series for the chart through statements on the caller's connection: first its value
 * rows by POS, then the naming columns from MEASUREMENT. fetchSeriesObjects uses one names
 * statement for many ids, binding, opening and closing it for each id.
 */
#include "chart/ChartRows.h"

#include "data/Firebird.h"

namespace chart {
namespace {

const QString kNamesStatement = QStringLiteral(
    "select SERIENNUMMER, CAPTION1, SORTE from MEASUREMENT where MEASUREMENTID = ?");

} // namespace

ChartSeriesData fetchChartSeries(data::Connection& connection, int measurementid) {
    data::Statement query(connection,
                          QStringLiteral("select POS, MDATE, MVAL, UNIT, MTEMP, UNITTEMP "
                                         "from MEASUREMENTVALUE where MEASUREMENTID = ? "
                                         "order by MEASUREMENTID, POS"));
    query.setInt(0, measurementid);
    query.open();
    ChartSeriesData data{measurementid, {}};
    const auto number = [&query](int column) {
        // A NULL becomes NaN, which addPoint later skips.
        return query.isNull(column) ? qQNaN() : query.toDouble(column);
    };
    while (query.next()) {
        // The columns are taken in ChartRow's field order, so MDATE (column 1) comes before POS
        // (column 0).
        data.rows.append({query.toDateTime(1), query.toInt(0), number(2), query.toString(3),
                          number(4), query.toString(5)});
    }
    query.close();
    data::Statement names(connection, kNamesStatement);
    names.setInt(0, measurementid);
    names.open();
    // A series without a MEASUREMENT row keeps empty names.
    if (names.next()) {
        data.serialNumber = names.toString(0);
        data.caption = names.toString(1);
        data.material = names.toString(2);
    }
    names.close();
    return data;
}

QList<SeriesObject> fetchSeriesObjects(data::Connection& connection, const QList<int>& ids) {
    data::Statement names(connection, kNamesStatement);
    QList<SeriesObject> objects;
    for (const int id : ids) {
        names.setInt(0, id);
        names.open();
        // An id without a row is left out, so the result can be shorter than `ids`.
        if (names.next())
            objects.append({id, names.toString(1), names.toString(2)});
        names.close();
    }
    return objects;
}

} // namespace chart
