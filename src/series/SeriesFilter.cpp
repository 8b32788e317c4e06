/*
 * Decides whether a series row passes the quick filter, and converts the filter to compact JSON
 * and back. accepts checks the log kind, then the day range, then the text, and returns false at
 * the first check that fails. fromBytes fills each field it can read and keeps the defaults for
 * the rest.
 */
#include "series/SeriesFilter.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace series {
namespace {

using data::Series;

// The columns searched for the filter text; null values in them are skipped.
constexpr int kTextColumns[] = {Series::SERIENNUMMER, Series::CAPTION1, Series::CAPTION2,
                                Series::CAPTION3,     Series::CAPTION4, Series::CAPTION5,
                                Series::CAPTION6,     Series::SORTE,    Series::SENSOR};

// MANLOG of each kind (0 merged, 1 manual, 2 automatic).
int manlogOf(SeriesFilter::Kind kind) {
    // Merged and Any both give 0, but accepts never calls this for Any.
    switch (kind) {
    case SeriesFilter::Kind::Manual:
        return 1;
    case SeriesFilter::Kind::Automatic:
        return 2;
    case SeriesFilter::Kind::Merged:
    case SeriesFilter::Kind::Any:
        break;
    }
    return 0;
}

bool containsText(const data::SeriesRow& row, QStringView text, const QString& customer,
                  const QString& supplier) {
    for (int column : kTextColumns) {
        const QVariant& value = row.value(column);
        if (!value.isNull() && value.toString().contains(text, Qt::CaseInsensitive))
            return true;
    }
    return customer.contains(text, Qt::CaseInsensitive) ||
           supplier.contains(text, Qt::CaseInsensitive);
}

} // namespace

bool SeriesFilter::accepts(const data::SeriesRow& row, const QString& customer,
                           const QString& supplier) const {
    // A null MANLOG fails every kind except Any.
    if (kind != Kind::Any && (row.isNull(Series::MANLOG) || row.toInt(Series::MANLOG) != manlogOf(kind)))
        return false;
    if (!from.isNull() || !to.isNull()) {
        // The series' days: from its start to its end (its start alone without an end).
        const QDate start = row.toDateTime(Series::STARTTIME).date();
        const QDate end =
            row.isNull(Series::ENDTIME) ? start : row.toDateTime(Series::ENDTIME).date();
        // A series passes when its days overlap from..to. For example, a series starting on 3 May
        // and ending on 6 May passes with from set to 5 May, because its end is not before from.
        // An invalid start fails whenever any date bound is set.
        if (!start.isValid() || (!to.isNull() && start > to) || (!from.isNull() && end < from))
            return false;
    }
    // Blanks around the text are ignored, so an all-blank text lets every row pass.
    const QStringView needle = QStringView(text).trimmed();
    return needle.isEmpty() || containsText(row, needle, customer, supplier);
}

QByteArray SeriesFilter::toBytes() const {
    const QJsonObject object{{"text", text},
                             {"from", from.toString(Qt::ISODate)},
                             {"to", to.toString(Qt::ISODate)},
                             {"kind", int(kind)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

SeriesFilter SeriesFilter::fromBytes(const QByteArray& bytes) {
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    SeriesFilter filter;
    filter.text = object.value("text").toString();
    // An empty or malformed date string gives a null QDate, which means no bound.
    filter.from = QDate::fromString(object.value("from").toString(), Qt::ISODate);
    filter.to = QDate::fromString(object.value("to").toString(), Qt::ISODate);
    const int kind = object.value("kind").toInt();
    // A missing kind reads as 0, which is Any; values outside the enum keep the default Any.
    if (kind >= int(Kind::Any) && kind <= int(Kind::Merged))
        filter.kind = Kind(kind);
    return filter;
}

} // namespace series
