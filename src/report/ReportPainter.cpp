/*
 * Draws prepared pages, whose geometry is in millimetres, onto any QPainter by scaling with
 * unitsPerMm, the device units per millimetre taken from the target rectangle's width. paintPage
 * converts each object's rectangle and hands it to paintObject, which dispatches by object kind
 * inside a save/restore pair. renderPage and exportPdf set up an image or PDF device whose drawing
 * area is the whole sheet and call paintPage; exportPng saves each page rendered by renderPage.
 */
#include "report/ReportPainter.h"

#include "report/Barcode.h"
#include "support/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace report {
namespace {

QString trText(const char* text) {
    return QCoreApplication::translate("report", text);
}

// One pixel at 96 dpi is 25.4 / 96 ≈ 0.265 mm, so 13 px is about 3.44 mm.
constexpr double kMmPerFontPixel = 25.4 / 96; // font sizes are pixels at 96 dpi
constexpr double kTextPaddingMm = 0.5;

QFont objectFont(const ReportObject& object, const PageSetup& page, double unitsPerMm,
                 const QPainter& painter) {
    QFont font(object.fontFamily.isEmpty() ? page.fontFamily : object.fontFamily);
    // Size in device units: 13 px at 150 dpi is 3.44 mm × 5.906 ≈ 20.3 pixels, which at a logical
    // 150 dpi gives about 9.75 pt.
    const double pixels =
        (object.fontSize > 0 ? object.fontSize : page.fontSize) * kMmPerFontPixel * unitsPerMm;
    // Point sizes follow the device's resolution, so the text has the same size on paper, in
    // the PDF and in a PNG of any resolution.
    font.setPointSizeF(std::max(0.5, pixels * 72.0 / painter.device()->logicalDpiY()));
    font.setBold(object.bold);
    font.setItalic(object.italic);
    font.setUnderline(object.underline);
    return font;
}

QPen objectPen(const ReportObject& object, double unitsPerMm) {
    QPen pen(object.color, object.lineWidth * unitsPerMm);
    // Flat caps end lines exactly at their endpoints, so frame sides meet at the corners without
    // overshooting.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void paintText(QPainter& painter, const ReportObject& object, const QRectF& rect, double unitsPerMm,
               const PageSetup& page) {
    // Fill, then frame, then text, so the text lies on top.
    if (object.fill.isValid())
        painter.fillRect(rect, object.fill);
    // A line width of 0 still draws, as Qt's cosmetic one-unit pen; only a negative width
    // suppresses the frame.
    if (object.frame != 0 && object.lineWidth >= 0) {
        painter.setPen(objectPen(object, unitsPerMm));
        if (object.frame & FrameLeft)
            painter.drawLine(rect.topLeft(), rect.bottomLeft());
        if (object.frame & FrameTop)
            painter.drawLine(rect.topLeft(), rect.topRight());
        if (object.frame & FrameRight)
            painter.drawLine(rect.topRight(), rect.bottomRight());
        if (object.frame & FrameBottom)
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    if (object.text.isEmpty())
        return;
    painter.setFont(objectFont(object, page, unitsPerMm, painter));
    painter.setPen(object.color);
    const double padding = kTextPaddingMm * unitsPerMm;
    const int flags = int(object.alignment) | (object.wordWrap ? Qt::TextWordWrap : 0);
    painter.drawText(rect.adjusted(padding, 0, -padding, 0), flags, object.text);
}

void paintPicture(QPainter& painter, const ReportObject& object, const QRectF& rect) {
    const QImage image = decodePicture(object.imageData);
    if (image.isNull())
        return;
    QRectF target = rect;
    // Fitted inside rect and centred: a 200×100 image in a 50×50 rect becomes 50×25, starting 12.5
    // below the top.
    if (object.keepAspect) {
        const QSizeF size = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
        target = QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
    }
    painter.drawImage(target, image);
}

} // namespace

void paintObject(QPainter& painter, const ReportObject& object, const QRectF& rect,
                 double unitsPerMm, const PageSetup& page) {
    // Saving state keeps each object's pen, brush, font and hints from leaking into the next
    // object.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (object.kind) {
    case ObjectKind::Text:
        paintText(painter, object, rect.normalized(), unitsPerMm, page);
        break;
    case ObjectKind::Line:
        painter.setPen(objectPen(object, unitsPerMm));
        // The raw rect is used so a negative width or height keeps the line's direction from
        // topLeft to bottomRight.
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        break;
    case ObjectKind::Rect:
        // Unlike text frames, a zero line width draws no outline here.
        painter.setPen(object.lineWidth > 0 ? objectPen(object, unitsPerMm) : QPen(Qt::NoPen));
        painter.setBrush(object.fill.isValid() ? QBrush(object.fill) : QBrush(Qt::NoBrush));
        painter.drawRect(rect.normalized());
        break;
    case ObjectKind::Picture:
        paintPicture(painter, object, rect.normalized());
        break;
    case ObjectKind::Barcode:
        paintBarcode(painter, rect.normalized(), object.barcodeType, object.text, object.showText,
                     object.color, objectFont(object, page, unitsPerMm, painter));
        break;
    }
    painter.restore();
}

void paintPage(QPainter& painter, const PreparedReport& report, int page, const QRectF& paper) {
    // Scale from width alone, so paper must have the sheet's proportions; a 1240 px wide A4 image
    // gives 1240 / 210 ≈ 5.9 px per mm.
    const double unitsPerMm = paper.width() / report.page.paperSize().width();
    for (const ReportObject& object : report.pages.at(page).objects) {
        const QRectF& mm = object.geometry;
        const QRectF rect(paper.left() + mm.x() * unitsPerMm, paper.top() + mm.y() * unitsPerMm,
                          mm.width() * unitsPerMm, mm.height() * unitsPerMm);
        paintObject(painter, object, rect, unitsPerMm, report.page);
    }
}

QImage renderPage(const PreparedReport& report, int page, int dpi) {
    const QSizeF mm = report.page.paperSize();
    const double pixelsPerMm = dpi / 25.4;
    // Rounded to whole pixels: A4 at 150 dpi is 1240 × 1754.
    QImage image(qRound(mm.width() * pixelsPerMm), qRound(mm.height() * pixelsPerMm),
                 QImage::Format_RGB32);
    // Dots per metre make the image's logical dpi equal dpi, which objectFont uses to convert to
    // points.
    image.setDotsPerMeterX(qRound(pixelsPerMm * 1000));
    image.setDotsPerMeterY(qRound(pixelsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, report, page, QRectF(QPointF(0, 0), image.size()));
    return image;
}

void exportPdf(const PreparedReport& report, const QString& fileName) {
    QPdfWriter writer(fileName);
    writer.setCreator(QStringLiteral("Quillbox"));
    // At 300 dpi writer.width() and height() are the page's device pixels.
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(report.page.paper), report.page.orientation,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        throw support::Error(trText("Die Datei %1 kann nicht geschrieben werden")
                                 .arg(QDir::toNativeSeparators(fileName)));
    const QRectF paper(0, 0, writer.width(), writer.height());
    for (int page = 0; page < report.pages.size(); ++page) {
        if (page > 0)
            writer.newPage();
        paintPage(painter, report, page, paper);
    }
    painter.end();
}

QStringList exportPng(const PreparedReport& report, const QString& fileName, int dpi) {
    const QFileInfo info(fileName);
    // For out/report.v2.png the stem is out/report.v2 and the first file out/report.v2_1.png.
    const QString stem = info.path() + u'/' + info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix();
    QStringList written;
    for (int page = 0; page < report.pages.size(); ++page) {
        const QString name = QStringLiteral("%1_%2.%3").arg(stem).arg(page + 1).arg(suffix);
        // Always saved as PNG, whatever the suffix; the first failure throws, and files already
        // written are left on disk.
        if (!renderPage(report, page, dpi).save(name, "PNG"))
            throw support::Error(trText("Die Datei %1 kann nicht geschrieben werden")
                                     .arg(QDir::toNativeSeparators(name)));
        written << name;
    }
    return written;
}

} // namespace report
