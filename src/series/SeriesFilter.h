#pragma once

#include "data/Rows.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace series {

// The quick filter over the series list: a text found (letter case aside) in the serial
// number, a caption, the material (SORTE), the sensor or a business partner's name; a period
// of days the series must touch; the log kind. Each part left empty lets every series pass.
struct SeriesFilter {
    enum class Kind { Any, Manual, Automatic, Merged };

    QString text;
    QDate from; // null: no lower end
    QDate to;   // null: no upper end (the day itself included)
    Kind kind = Kind::Any;

    bool isEmpty() const { return text.trimmed().isEmpty() && from.isNull() && to.isNull() &&
                                  kind == Kind::Any; }
    // customer, supplier: the names of the series' business partners (empty for none).
    bool accepts(const data::SeriesRow& row, const QString& customer = {},
                 const QString& supplier = {}) const;

    // The filter as kept with the grid layout, and read back (an empty filter for bytes that
    // are none).
    QByteArray toBytes() const;
    static SeriesFilter fromBytes(const QByteArray& bytes);

    bool operator==(const SeriesFilter&) const = default;
};

} // namespace series
