#include "series/SeriesMerge.h"

#include "data/DataModule.h"
#include "support/Language.h"
#include "support/UserPrompts.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace series {
namespace {

using data::MValue;
using data::Series;
using data::SeriesRow;
using data::ValueRow;

QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// The ids as a list of distinct series identities, in their order; identities are positive.
QList<int> validIds(const QList<int>& ids) {
    QList<int> result;
    QSet<int> seen;
    for (const int id : ids)
        if (id > 0 && !seen.contains(id)) {
            seen.insert(id);
            result.append(id);
        }
    return result;
}

void refuse() {
    support::prompts().message(QString(), support::namedString("strcomergeunits"),
                               support::UserPrompts::Icon::Information);
}

// A SORTE differing from a non-empty SORTE before it refuses the merge. An empty SORTE is
// compared only once a later source has set a non-empty one.
bool sortsAgree(const QList<SeriesRow>& sources) {
    QString previous;
    for (const SeriesRow& source : sources) {
        const QString material = textOf(source.value(Series::SORTE));
        if (!previous.isEmpty() && previous != material)
            return false;
        previous = material;
    }
    return true;
}

// What a unit text means, as the instrument generations write it: blanks, dots and letter case
// aside, the old degree sign "ø" as "°", "% F" (Feuchte) as moisture "%", every spelling of
// relative humidity ("%rF", "% RH", ...) as one.
QString moistureUnitMeaning(const QVariant& unit) {
    const QString text = textOf(unit);
    if (data::isRelativeHumidityUnit(text))
        return QStringLiteral("%rh");
    QString plain = text.toLower();
    plain.removeIf([](QChar c) { return c.isSpace() || c == u'.'; });
    return plain == u"%f" ? QStringLiteral("%") : plain;
}

// Temperature units: "° C", "øC", "°C" and "C" are Celsius, "° F", "øF" and "F" Fahrenheit.
QString temperatureUnitMeaning(const QVariant& unit) {
    QString plain = textOf(unit).toLower();
    plain.removeIf([](QChar c) { return c.isSpace() || c == u'.'; });
    plain.replace(u'ø', u'°');
    if (plain == u"c" || plain == u"f")
        plain.prepend(u'°');
    return plain;
}

// Units are compared by meaning: the same unit written differently by two instrument
// generations merges; truly different units refuse the merge.
bool unitsAgree(const QList<ValueRow>& values) {
    const QString moisture = moistureUnitMeaning(values.first().value(MValue::UNIT));
    const QString temperature = temperatureUnitMeaning(values.first().value(MValue::UNITTEMP));
    for (const ValueRow& row : values)
        if (moistureUnitMeaning(row.value(MValue::UNIT)) != moisture ||
            temperatureUnitMeaning(row.value(MValue::UNITTEMP)) != temperature)
            return false;
    return true;
}

SeriesRow mergedSeries(int id, const QList<SeriesRow>& sources) {
    const SeriesRow& first = sources.first();
    QDateTime start = first.toDateTime(Series::STARTTIME);
    QDateTime end = first.toDateTime(Series::ENDTIME);
    for (const SeriesRow& source : sources) {
        start = std::min(start, source.toDateTime(Series::STARTTIME));
        end = std::max(end, source.toDateTime(Series::ENDTIME));
    }
    SeriesRow row;
    row.setValue(Series::MEASUREMENTID, id);
    row.setValue(Series::SERIENNUMMER, first.value(Series::SERIENNUMMER));
    for (const int caption : {Series::CAPTION1, Series::CAPTION2, Series::CAPTION3})
        row.setValue(caption, QStringLiteral("????"));
    row.setValue(Series::SORTE, first.value(Series::SORTE));
    row.setValue(Series::SENSOR, first.value(Series::SENSOR));
    row.setValue(Series::STARTTIME, start);
    row.setValue(Series::ENDTIME, end);
    row.setValue(Series::MANLOG, 0);
    return row;
}

// One committed operation: a failure part-way leaves nothing of the merged series behind.
int store(data::DataModule& dm, const QList<SeriesRow>& sources, const QList<ValueRow>& values) {
    data::Operation operation(dm.connection());
    const int id = dm.newMeasurementId();
    dm.aggregates().claimWrites();
    dm.store().insertSeries(mergedSeries(id, sources));
    int pos = 0;
    for (ValueRow row : values) {
        row.setValue(MValue::MEASUREMENTID, id);
        row.setValue(MValue::POS, ++pos);
        dm.store().insertValue(row);
    }
    dm.aggregates().refresh({id});
    operation.commit();
    return id;
}

} // namespace

MergeResult mergeSeries(data::DataModule& dm, const QList<int>& sourceIds) {
    const QList<int> ids = validIds(sourceIds);
    if (ids.isEmpty())
        return {MergeOutcome::NothingSelected};
    if (ids.size() == 1) {
        support::prompts().message(QString(), support::namedString("strcomergetwo"),
                                   support::UserPrompts::Icon::Information);
        return {MergeOutcome::OnlyOne};
    }

    QList<SeriesRow> sources;
    for (const int id : ids) {
        std::optional<SeriesRow> source = dm.store().refreshSeries(id);
        if (!source)
            return {MergeOutcome::NotFound};
        sources.append(std::move(*source));
    }
    if (!sortsAgree(sources)) {
        refuse();
        return {MergeOutcome::Refused};
    }

    // All value rows in time order; rows with equal MDATE keep the order of the selection.
    QList<ValueRow> values;
    for (const int id : ids)
        values.append(dm.store().values(id));
    std::stable_sort(values.begin(), values.end(), [](const ValueRow& a, const ValueRow& b) {
        return a.toDateTime(MValue::MDATE) < b.toDateTime(MValue::MDATE);
    });
    if (values.isEmpty())
        return {MergeOutcome::NotFound};
    if (!unitsAgree(values)) {
        refuse();
        return {MergeOutcome::Refused};
    }

    const int id = store(dm, sources, values);
    if (dm.seriesModel().isOpen())
        dm.seriesModel().refreshSeries({id});
    return {MergeOutcome::Merged, id};
}

} // namespace series
