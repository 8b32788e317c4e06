#pragma once

#include "data/Rows.h"

#include <QList>
#include <QString>

namespace series {

// Tab-separated texts of a series and of a value row, ready to paste into a spreadsheet, in the
// user's regional format (the default QLocale).

// The number with the pattern "#,##0.###": thousands separators, at least one integer digit,
// up to three decimals without trailing zeros; empty for null.
QString clipboardNumber(const QVariant& value);

// Header line, series line (serial number without TABs), value header line and one line per
// value row in the given order, each ended by CR LF.
QString seriesClipboardText(const data::SeriesRow& series, const QList<data::ValueRow>& values);

// MDATE, POS, MVAL, UNIT, MTEMP, UNITTEMP of one value row, without a line end.
QString valueClipboardText(const data::ValueRow& value);

} // namespace series
