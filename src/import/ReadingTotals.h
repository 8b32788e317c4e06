#pragma once

#include "data/Rows.h"
#include "import/ImportRows.h"

namespace importer {

// The aggregates of a series (averages, minimum and maximum of the moisture, the count of its
// readings) summed up from the readings as they are stored, so the series' end need not read
// its rows back. Summed in the order of the rows, as the database sums them.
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
    qint64 m_count = 0;
    Mean m_moisture, m_temperature, m_bulk, m_atro, m_weight, m_hektoliter;
    std::optional<double> m_min, m_max;
};

} // namespace importer
