#pragma once

#include "data/Rows.h"
#include "import/ImportRows.h"

namespace importer {

// The aggregates of a series (averages, minimum and maximum of the moisture, the count of its
// readings, the spread of moisture and temperature) summed up from the readings as they are
// stored, so the series' end need not read its rows back. Summed in the order of the rows, as
// the database sums them; the standard deviation from running deviations (Welford), which
// stays exact where the spread is small against the mean.
class ReadingTotals {
public:
    void add(const ValueRow& row);
    qint64 count() const { return m_count; }
    // Sets the aggregate columns of `row` (data::SeriesAggregates' columns).
    void fill(data::SeriesRow& row) const;

private:
    struct Mean {
        double sum = 0;
        qint64 count = 0;
        void add(const std::optional<double>& value);
    };
    // Range and sample standard deviation (null below two values).
    struct Spread {
        qint64 count = 0;
        double mean = 0;
        double squares = 0; // of the deviations from the running mean
        std::optional<double> min, max;
        void add(const std::optional<double>& value);
        QVariant deviation() const;
        QVariant range() const;
    };
    qint64 m_count = 0;
    Mean m_moisture, m_temperature, m_bulk, m_atro, m_weight, m_hektoliter;
    Spread m_moistureSpread, m_temperatureSpread;
};

} // namespace importer
