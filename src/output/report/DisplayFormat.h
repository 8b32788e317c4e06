#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace output::report {

// A number in a display format of the "#,##0.00#" kind, with the locale's separators:
//   0  a digit that is always shown      #  a digit shown when it matters
//   .  the decimal point                 ,  (in the integer part) thousands grouping
// Text before the first and after the last placeholder is kept as it stands ("#0.0 %").
QString formatNumber(double value, const QString& format, const QLocale& locale = QLocale());

// A field value as a report shows it: numbers through formatNumber, dates and times through
// the QLocale date-time format (e.g. "dd.MM.yyyy hh:mm"), text as it stands. Without a format,
// numbers take the shortest exact form and date-times the user's regional format; a null value
// shows as nothing.
QString formatValue(const QVariant& value, const QString& format,
                    const QLocale& locale = QLocale());

} // namespace output::report
