/*
 * Confirmed deletions of whole series and of single value rows. Each saves the series model's
 * pending edit, claims the aggregate writes and deletes through the store, then brings the
 * aggregates and the model up to date.
 */
#include "output/SeriesDeletion.h"

#include "data/DataModule.h"
#include "support/Language.h"
#include "support/UserPrompts.h"

namespace output {
namespace {

bool confirmed(const QString& namedString) {
    return support::prompts().ask(QStringLiteral("CONFIRMATION"), support::namedString(namedString),
                                  support::UserPrompts::Icon::Question) ==
           support::UserPrompts::Answer::Yes;
}

} // namespace

int deleteSeries(data::DataModule& dm, const QList<int>& measurementIds) {
    // An empty list returns 0 without asking.
    if (measurementIds.isEmpty() || !confirmed(QStringLiteral("IDS_60")))
        return 0;
    data::SeriesModel& series = dm.seriesModel();
    series.post();
    int deleted = 0;
    dm.aggregates().claimWrites();
    for (const int id : measurementIds) {
        dm.store().deleteSeries(id);
        dm.aggregates().forget(id);
        series.dropSeries({id});
        // Counts only the ids whose three steps all returned.
        ++deleted;
    }
    return deleted;
}

bool deleteValue(data::DataModule& dm, ValueRowKey key) {
    // A measurementId of 0 names no row, so this returns false without asking.
    if (key.measurementId == 0 || !confirmed(QStringLiteral("strcodeletevalue")))
        return false;
    dm.seriesModel().post(); // the series is read again below
    dm.aggregates().claimWrites();
    dm.store().deleteValue(key.measurementId, key.pos);
    dm.aggregates().refresh({key.measurementId});
    // A closed model has nothing to read again.
    if (dm.seriesModel().isOpen())
        dm.seriesModel().refreshSeries({key.measurementId});
    return true;
}

} // namespace output
