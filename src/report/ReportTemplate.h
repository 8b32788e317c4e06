#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QImage>
#include <QString>

#include <optional>

namespace report {

// A report template: one page description and its bands. Lengths are millimetres, font sizes
// pixels at 96 dpi (13 px is about 10 pt). Templates never carry code: texts hold only field
// references and page variables (see Expression.h).

enum class ObjectKind { Text, Line, Rect, Picture, Barcode };

// Sides of an object's frame.
enum FrameSide { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF geometry; // relative to the band; a line runs from topLeft to bottomRight

    // Text and bar code: the text with its expressions (a bar code encodes the expanded text).
    QString text;

    // Text style; an empty family or a size of 0 takes the page's default font.
    QString fontFamily;
    double fontSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;

    // Pen and fill: text colour, line and frame colour; no fill when invalid.
    QColor color = Qt::black;
    QColor fill;
    int frame = 0; // FrameSide bits, for text objects
    double lineWidth = 0.2;

    // Picture: the image file's bytes (PNG or JPEG), kept inside the template.
    QByteArray imageData;
    bool keepAspect = true;

    // Bar code: the symbology's name (see barcodeTypes()) and whether its text is printed.
    QString barcodeType = QStringLiteral("code128");
    bool showText = true;

    bool operator==(const ReportObject&) const = default;
};

enum class BandType { ReportTitle, PageHeader, MasterData, PageFooter, Summary };

struct Band {
    BandType type = BandType::MasterData;
    QString name;
    double height = 10;
    QString dataset; // master data: the dataset whose rows repeat the band
    QList<ReportObject> objects;

    bool operator==(const Band&) const = default;
};

struct PageSetup {
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10};
    QString fontFamily = QStringLiteral("Arial");
    double fontSize = 13;

    QSizeF paperSize() const;     // millimetres, oriented
    QRectF printableRect() const; // inside the margins, millimetres from the paper's corner
    bool operator==(const PageSetup&) const = default;
};

class ReportTemplate {
public:
    PageSetup page;
    QList<Band> bands;

    // An empty report with the default page: A4 portrait, 10 mm margins, Arial 13 px.
    static ReportTemplate empty() { return {}; }

    // Reads a template; a file that cannot be read or does not describe a valid template
    // raises support::Error naming the file, the line and what is wrong.
    static ReportTemplate load(const QString& fileName);
    static ReportTemplate fromXml(const QByteArray& xml, const QString& sourceName);
    QByteArray toXml() const;
    void save(const QString& fileName) const;

    // The band of a type that may occur once (title, page header, page footer, summary).
    const Band* band(BandType type) const;

    bool operator==(const ReportTemplate&) const = default;
};

// Names used in the template files.
QString bandTypeName(BandType type);
QString objectKindName(ObjectKind kind);
const QStringList& paperNames();
std::optional<QPageSize::PageSizeId> paperFromName(const QString& name);
const QStringList& barcodeTypes();

// "png" or "jpeg" when the bytes begin as such a file does, else empty: pictures in templates
// are PNG or JPEG only, so no other image reader ever sees a template's bytes.
QByteArray pictureFormat(const QByteArray& data);
// The picture decoded by the reader of its format; a null image for any other data.
QImage decodePicture(const QByteArray& data);

} // namespace report
