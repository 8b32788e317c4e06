#pragma once

#include <QLocale>
#include <QString>

namespace support {

// A number in a display format of the "#,##0.00#" kind, with the locale's separators:
//   0  a digit that is always shown      #  a digit shown when it matters
//   .  the decimal point                 ,  (in the integer part) thousands grouping
// Text before the first and after the last placeholder is kept as it stands ("#0.0 %").
QString formatNumber(double value, const QString& format, const QLocale& locale = QLocale());

} // namespace support
