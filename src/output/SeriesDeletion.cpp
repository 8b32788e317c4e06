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

int deleteSeries(data::TDataModule1& dm, const QList<int>& measurementIds) {
    if (measurementIds.isEmpty() || !confirmed(QStringLiteral("IDS_60")))
        return 0;
    data::SeriesModel& series = dm.IBTMeasurement();
    series.post();
    int deleted = 0;
    for (const int id : measurementIds) {
        dm.store().deleteSeries(id);
        series.dropSeries({id});
        ++deleted;
    }
    return deleted;
}

bool deleteValue(data::TDataModule1& dm, ValueRowKey key) {
    if (key.measurementId == 0 || !confirmed(QStringLiteral("strcodeletevalue")))
        return false;
    dm.IBTMeasurement().post(); // the series is read again below
    dm.store().deleteValue(key.measurementId, key.pos);
    if (dm.IBTMeasurement().isOpen())
        dm.IBTMeasurement().refreshSeries({key.measurementId});
    return true;
}

} // namespace output
