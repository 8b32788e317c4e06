/*
 * Implements page geometry, band lookup and the name tables of template files, plus picture
 * decoding limited to PNG and JPEG. paperNames and paperFromName share one fixed paper list, so
 * every name the first gives the second accepts.
 */
#include "report/ReportTemplate.h"

#include <QBuffer>
#include <QImageReader>

namespace report {
namespace {

// This order is the order of paperNames(), and only these papers are accepted by paperFromName.
const QPageSize::PageSizeId kPaperIds[] = {QPageSize::A3, QPageSize::A4, QPageSize::A5,
                                           QPageSize::Letter, QPageSize::Legal};

} // namespace

QSizeF PageSetup::paperSize() const {
    const QSizeF size = QPageSize(paper).size(QPageSize::Millimeter);
    // Landscape swaps the sides: A4 becomes 297 × 210 mm.
    return orientation == QPageLayout::Portrait ? size : size.transposed();
}

QRectF PageSetup::printableRect() const {
    const QSizeF size = paperSize();
    // A4 portrait with 10 mm margins gives the rectangle at (10, 10) of 190 × 277 mm.
    return QRectF(margins.left(), margins.top(), size.width() - margins.left() - margins.right(),
                  size.height() - margins.top() - margins.bottom());
}

const Band* ReportTemplate::band(BandType type) const {
    // Returns the first band of the type; any later one of the same type is ignored here.
    for (const Band& band : bands)
        if (band.type == type)
            return &band;
    return nullptr;
}

QString bandTypeName(BandType type) {
    switch (type) {
    case BandType::ReportTitle:
        return QStringLiteral("reportTitle");
    case BandType::PageHeader:
        return QStringLiteral("pageHeader");
    case BandType::MasterData:
        return QStringLiteral("masterData");
    case BandType::PageFooter:
        return QStringLiteral("pageFooter");
    case BandType::Summary:
        return QStringLiteral("summary");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QString objectKindName(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::Text:
        return QStringLiteral("text");
    case ObjectKind::Line:
        return QStringLiteral("line");
    case ObjectKind::Rect:
        return QStringLiteral("rect");
    case ObjectKind::Picture:
        return QStringLiteral("picture");
    case ObjectKind::Barcode:
        return QStringLiteral("barcode");
    }
    return {};
}

const QStringList& paperNames() {
    // Built once, on first call.
    static const QStringList names = [] {
        QStringList list;
        for (QPageSize::PageSizeId id : kPaperIds)
            list.append(QPageSize::key(id));
        return list;
    }();
    return names;
}

std::optional<QPageSize::PageSizeId> paperFromName(const QString& name) {
    for (QPageSize::PageSizeId id : kPaperIds)
        if (QPageSize::key(id).compare(name, Qt::CaseInsensitive) == 0)
            return id;
    return std::nullopt;
}

const QStringList& barcodeTypes() {
    static const QStringList names{QStringLiteral("code128"),    QStringLiteral("code39"),
                                   QStringLiteral("ean13"),      QStringLiteral("qr"),
                                   QStringLiteral("datamatrix"), QStringLiteral("pdf417")};
    return names;
}

QByteArray pictureFormat(const QByteArray& data) {
    // Compares the data's first bytes with each format's file signature.
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArrayLiteral("png");
    if (data.startsWith("\xff\xd8\xff"))
        return QByteArrayLiteral("jpeg");
    return {};
}

QImage decodePicture(const QByteArray& data) {
    const QByteArray format = pictureFormat(data);
    if (format.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer, format);
    // Auto-detection off keeps the reader to the format found above.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace report
