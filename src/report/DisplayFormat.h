#pragma once

#include "support/DisplayFormat.h"

#include <QLocale>
#include <QString>
#include <QVariant>

namespace report {

// Numbers in a display format of the "#,##0.00#" kind, as the grids show them.
using support::formatNumber;

// A field value as a report shows it: numbers through formatNumber, dates and times through
// the QLocale date-time format (e.g. "dd.MM.yyyy hh:mm"), text as it stands. Without a format,
// numbers take the shortest exact form and date-times the user's regional format; a null value
// shows as nothing.
QString formatValue(const QVariant& value, const QString& format,
                    const QLocale& locale = QLocale());

} // namespace report
