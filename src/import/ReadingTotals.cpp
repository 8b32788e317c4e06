/*
 * Sums each stored reading into per-column totals that fill then writes into a series row's
 * aggregate columns. Mean keeps a sum and count for averages; Spread keeps minimum, maximum and a
 * Welford running mean and squared deviations. Every reading should be added before fill is
 * called.
 */
#include "import/ReadingTotals.h"

#include <algorithm>
#include <cmath>

namespace importer {

void ReadingTotals::Mean::add(const std::optional<double>& value) {
    // A missing value adds to neither sum nor count, so the average covers only readings that have
    // one.
    if (!value)
        return;
    sum += *value;
    ++count;
}

void ReadingTotals::Spread::add(const std::optional<double>& value) {
    if (!value)
        return;
    min = min ? std::min(*min, *value) : *value;
    max = max ? std::max(*max, *value) : *value;
    ++count;
    // Welford step: delta uses the old mean, the second factor the new one. Values 1 then 3:
    // squares 0, then 0 + 2·(3−2) = 2, so deviation sqrt(2/1) ≈ 1.414.
    const double delta = *value - mean;
    mean += delta / double(count);
    squares += delta * (*value - mean);
}

QVariant ReadingTotals::Spread::deviation() const {
    return count > 1 ? QVariant(std::sqrt(squares / double(count - 1))) : QVariant();
}

QVariant ReadingTotals::Spread::range() const {
    return count > 0 ? QVariant(*max - *min) : QVariant();
}

void ReadingTotals::add(const ValueRow& row) {
    // Counts every row, even one without moisture; this is what AVGPOS receives.
    ++m_count;
    m_moisture.add(row.mval);
    m_moistureSpread.add(row.mval);
    m_temperature.add(row.mtemp);
    m_temperatureSpread.add(row.mtemp);
    m_bulk.add(row.bulk);
    m_atro.add(row.atro);
    m_weight.add(row.weight);
    m_hektoliter.add(row.hektoliter);
}

void ReadingTotals::fill(data::SeriesRow& row) const {
    using data::Series;
    const auto average = [](const Mean& mean) {
        return mean.count > 0 ? QVariant(mean.sum / double(mean.count)) : QVariant();
    };
    const auto optional = [](const std::optional<double>& value) {
        return value ? QVariant(*value) : QVariant();
    };
    row.setValue(Series::AVGVAL, average(m_moisture));
    row.setValue(Series::MINVAL, optional(m_moistureSpread.min));
    row.setValue(Series::MAXVAL, optional(m_moistureSpread.max));
    row.setValue(Series::AVGTEMP, average(m_temperature));
    row.setValue(Series::AVGBULK, average(m_bulk));
    row.setValue(Series::AVGATRO, average(m_atro));
    row.setValue(Series::AVGWEIGHT, average(m_weight));
    // No reading carries these values, so they are set null.
    row.setValue(Series::AVGCO2, QVariant());
    row.setValue(Series::AVGHEKTOLITER, average(m_hektoliter));
    row.setValue(Series::AVGTAUPUNKT, QVariant());
    row.setValue(Series::AVGLUFTDRUCK, QVariant());
    row.setValue(Series::AVGVOC, QVariant());
    row.setValue(Series::AVGPOS, m_count);
    row.setValue(Series::SDVAL, m_moistureSpread.deviation());
    row.setValue(Series::RANGEVAL, m_moistureSpread.range());
    row.setValue(Series::SDTEMP, m_temperatureSpread.deviation());
    row.setValue(Series::RANGETEMP, m_temperatureSpread.range());
}

} // namespace importer
