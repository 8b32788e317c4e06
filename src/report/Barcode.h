#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace report {

// Draws `data` as a bar code of the given symbology (a name from barcodeTypes()) into `rect`,
// through zint's vector output. Linear codes fill the rectangle; two-dimensional codes keep
// their square modules and are centred. Data the symbology cannot encode is drawn as zint's
// error text in red, so one bad value does not stop the report.
void paintBarcode(QPainter& painter, const QRectF& rect, const QString& type, const QString& data,
                  bool showText, const QColor& color, const QFont& font);

} // namespace report
