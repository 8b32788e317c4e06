/*
 * Paints a bar code with the zint library. It looks up the symbology by name, encodes the UTF-8
 * data and asks zint for vector output. Then it scales zint's rectangles into the target rectangle
 * with QPainter. On an encode failure it logs the error and paints zint's error text in red
 * instead.
 */
#include "report/Barcode.h"

#include "support/EventLog.h"

#include <QPainter>

#include <memory>
#include <zint.h>

namespace report {
namespace {

struct Symbology {
    const char* name;
    int id;
    bool twoDimensional;
};

// The first entry is the fallback for any type name not found here.
const Symbology kSymbologies[] = {
    {"code128", BARCODE_CODE128, false},      {"code39", BARCODE_CODE39, false},
    {"ean13", BARCODE_EANX, false},           {"qr", BARCODE_QRCODE, true},
    {"datamatrix", BARCODE_DATAMATRIX, true}, {"pdf417", BARCODE_PDF417, false},
};

} // namespace

void paintBarcode(QPainter& painter, const QRectF& rect, const QString& type, const QString& data,
                  bool showText, const QColor& color, const QFont& font) {
    if (data.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    // An unknown or empty type falls back to code128. The loop does not break, but the names are
    // distinct, so at most one entry matches.
    const Symbology* symbology = &kSymbologies[0];
    for (const Symbology& candidate : kSymbologies)
        if (type == QLatin1String(candidate.name))
            symbology = &candidate;

    // The deleter frees the zint symbol on both the error return and the normal return.
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                    &ZBarcode_Delete);
    symbol->symbology = symbology->id;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0; // the text is drawn below in the report's own font
    const QByteArray bytes = data.toUtf8();
    int status = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                 int(bytes.size()));
    // Statuses below ZINT_ERROR are warnings, so the vector is still built for them; on an encode
    // error it is skipped and the error branch below runs.
    if (status < ZINT_ERROR)
        status = ZBarcode_Buffer_Vector(symbol.get(), 0);
    painter.save();
    painter.setFont(font);
    // The painter state saved above is restored before this early return as well.
    if (status >= ZINT_ERROR || !symbol->vector) {
        const QString error = QString::fromLatin1(symbol->errtxt);
        support::writeLog(QStringLiteral("Bar code \"%1\" (%2): %3").arg(data, type, error), false);
        painter.setPen(Qt::red);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, error);
        painter.restore();
        return;
    }

    QRectF bars = rect;
    // The text under the bars is only drawn for linear codes; its height is taken from the bars'
    // area.
    if (showText && !symbology->twoDimensional) {
        // zint's human-readable text includes check digits the data may lack (EAN).
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
        const double textHeight = QFontMetricsF(font, painter.device()).height();
        bars.setBottom(rect.bottom() - textHeight);
        painter.setPen(color);
        painter.drawText(QRectF(rect.left(), bars.bottom(), rect.width(), textHeight),
                         Qt::AlignHCenter | Qt::AlignBottom, text.isEmpty() ? data : text);
    }

    const zint_vector& vector = *symbol->vector;
    // Linear codes stretch independently on each axis; e.g. a vector 100 wide drawn into bars 200
    // wide gives sx = 2.
    double sx = bars.width() / vector.width;
    double sy = bars.height() / vector.height;
    QPointF origin = bars.topLeft();
    if (symbology->twoDimensional) {
        // Two-dimensional codes use the smaller scale and are centred. E.g. bars of 200×100 and a
        // vector of 50×50 give sx = sy = 2 and shift the origin right by (200 − 100) / 2 = 50.
        sx = sy = std::min(sx, sy);
        origin += QPointF((bars.width() - vector.width * sx) / 2,
                          (bars.height() - vector.height * sy) / 2);
    }
    painter.setPen(Qt::NoPen);
    // zint returns the bars as a singly linked list, ending at null.
    for (const zint_vector_rect* bar = vector.rectangles; bar; bar = bar->next) {
        // Colour 8 is white (the gaps some symbologies draw); everything else is ink.
        painter.setBrush(bar->colour == 8 ? QColor(Qt::white) : color);
        painter.drawRect(QRectF(origin.x() + bar->x * sx, origin.y() + bar->y * sy, bar->width * sx,
                                bar->height * sy));
    }
    painter.restore();
}

} // namespace report
