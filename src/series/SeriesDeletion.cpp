/*
 * Builds the confirmation questions for deleting series or a single reading, and carries out each
 * deletion once the user answers Yes. Both deletions save a pending series edit first and do all
 * their writes inside one data::Operation, which is committed only after every store call. The
 * series model is updated only after the commit. seriesRow takes a series from the open model when
 * the model lists it and reads it from the store otherwise, so a question can still describe a
 * series the grid does not list.
 */
#include "series/SeriesDeletion.h"

#include "data/DataModule.h"
#include "support/Language.h"
#include "support/RegionalFormat.h"
#include "support/UserPrompts.h"

namespace series {
namespace {

bool confirmed(const QString& question) {
    return support::prompts().ask(support::dialogText(QStringLiteral("Confirm")), question,
                                  support::UserPrompts::Icon::Question) ==
           support::UserPrompts::Answer::Yes;
}

// Uses the model's row where the model has one and a store read otherwise; the optional is empty
// when neither finds the series.
std::optional<data::SeriesRow> seriesRow(data::DataModule& dm, int measurementId) {
    const data::SeriesModel& model = dm.seriesModel();
    const int row = model.rowOfId(measurementId);
    return row >= 0 ? std::optional(model.row(row)) : dm.store().refreshSeries(measurementId);
}

} // namespace

QString seriesDeletionQuestion(data::DataModule& dm, const QList<int>& measurementIds) {
    using data::Series;
    int readings = 0;
    std::optional<data::SeriesRow> first;
    for (const int id : measurementIds) {
        const std::optional<data::SeriesRow> row = seriesRow(dm, id);
        if (row)
            readings += row->toInt(Series::AVGPOS);
        if (!first)
            first = row;
    }
    // The many form also covers a single id that is no longer stored, because first then stays
    // empty; for example, ids {7} with no stored row give a count of 1 and 0 readings.
    if (measurementIds.size() > 1 || !first)
        return support::namedString(QStringLiteral("strcodeleteseriesmany"))
            .arg(measurementIds.size())
            .arg(readings);
    return support::namedString(QStringLiteral("strcodeleteseries"))
        .arg(first->toInt(Series::MEASUREMENTID))
        .arg(first->toString(Series::SERIENNUMMER),
             support::formatDateTime(first->toDateTime(Series::STARTTIME)))
        .arg(readings);
}

QString valueDeletionQuestion(const data::ValueRow& value) {
    using data::MValue;
    const QString reading =
        (support::formatFloat(value.toDouble(MValue::MVAL)) + ' ' + value.toString(MValue::UNIT))
            .trimmed();
    return support::namedString(QStringLiteral("strcodeletevalue"))
        .arg(reading)
        .arg(value.toInt(MValue::POS))
        .arg(support::formatDateTime(value.toDateTime(MValue::MDATE)))
        .arg(value.toInt(MValue::MEASUREMENTID));
}

int deleteSeries(data::DataModule& dm, const QList<int>& measurementIds) {
    if (measurementIds.isEmpty() || !confirmed(seriesDeletionQuestion(dm, measurementIds)))
        return 0;
    data::SeriesModel& series = dm.seriesModel();
    // A pending edit is saved before the operation starts, so that save is not part of the
    // deletion's operation.
    series.post();
    data::Operation operation(dm.connection());
    dm.aggregates().claimWrites();
    for (const int id : measurementIds) {
        dm.store().deleteSeries(id);
        dm.aggregates().forget(id);
    }
    operation.commit();
    // The rows leave the model only after the commit, so a deletion that throws leaves every
    // series listed.
    series.dropSeries(measurementIds);
    return int(measurementIds.size());
}

bool deleteValue(data::DataModule& dm, ValueRowKey key) {
    // A measurement id of 0 means there is no current reading: nothing is read and nothing is
    // asked.
    if (key.measurementId == 0)
        return false;
    const std::optional<data::ValueRow> value = dm.store().refreshValue(key.measurementId, key.pos);
    if (!value || !confirmed(valueDeletionQuestion(*value)))
        return false;
    dm.seriesModel().post(); // the series is read again below
    data::Operation operation(dm.connection());
    dm.aggregates().claimWrites();
    dm.store().deleteValue(key.measurementId, key.pos);
    // The series' aggregates are recomputed inside the same operation, so they match the values
    // that remain.
    dm.aggregates().refresh({key.measurementId});
    dm.store().touchSeries(key.measurementId);
    operation.commit();
    // The series is read again only while the model is open.
    if (dm.seriesModel().isOpen())
        dm.seriesModel().refreshSeries({key.measurementId});
    return true;
}

} // namespace series
