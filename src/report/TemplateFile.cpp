// Reading and writing report templates as XML (see the README for the format).
#include "report/Expression.h"
#include "report/ReportTemplate.h"

#include "support/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {
namespace {

// Looks up the message in the "report" translation context, so every message in this file shares
// one context; without an installed translation the German source text comes back unchanged.
QString trText(const char* text) {
    return QCoreApplication::translate("report", text);
}

// Attributes that every object element accepts whatever its kind; objectAttributes adds the
// kind-specific ones on top.
const QStringList kCommonObjectAttributes{"name", "x", "y", "width", "height"};

// Builds the attribute whitelist for one object kind: the reader rejects any attribute outside it,
// and writeObject never writes one outside it, so a property with no meaning for a kind is neither
// read nor saved. For example, a Line allows only name, x, y, width, height, color and lineWidth.
QStringList objectAttributes(ObjectKind kind) {
    QStringList names = kCommonObjectAttributes;
    switch (kind) {
    case ObjectKind::Text:
        names << "fontFamily"
              << "fontSize"
              << "bold"
              << "italic"
              << "underline"
              << "align"
              << "valign"
              << "wrap"
              << "color"
              << "fill"
              << "frame"
              << "lineWidth";
        break;
    case ObjectKind::Line:
        names << "color"
              << "lineWidth";
        break;
    case ObjectKind::Rect:
        names << "color"
              << "fill"
              << "lineWidth";
        break;
    case ObjectKind::Picture:
        names << "keepAspect";
        break;
    case ObjectKind::Barcode:
        names << "type"
              << "showText"
              << "color";
        break;
    }
    return names;
}

// Name tables shared by reading (choice) and writing (choiceName). Writing takes the first pair
// whose value matches, so each value must appear once per table to round-trip.
const std::pair<const char*, Qt::Alignment> kHorizontal[] = {{"left", Qt::AlignLeft},
                                                             {"center", Qt::AlignHCenter},
                                                             {"right", Qt::AlignRight},
                                                             {"justify", Qt::AlignJustify}};
const std::pair<const char*, Qt::Alignment> kVertical[] = {
    {"top", Qt::AlignTop}, {"center", Qt::AlignVCenter}, {"bottom", Qt::AlignBottom}};
const std::pair<const char*, QPageLayout::Orientation> kOrientations[] = {
    {"portrait", QPageLayout::Portrait}, {"landscape", QPageLayout::Landscape}};
// Each side is a separate bit; readFrame ORs them together and writeObject splits them back into a
// comma list.
const std::pair<const char*, int> kFrameSides[] = {
    {"left", FrameLeft}, {"top", FrameTop}, {"right", FrameRight}, {"bottom", FrameBottom}};

QString number(double value) {
    return QString::number(value, 'g', 10);
}
// These two spellings are the only ones flag() accepts when reading.
QString boolean(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A strict reader: anything it does not know is an error naming the file, line and column.
class TemplateReader {
public:
    // The constructor only attaches the stream reader to the bytes; parsing starts in read().
    TemplateReader(const QByteArray& xml, QString source)
        : m_xml(xml), m_source(std::move(source)) {}

    // Walks the document top-down: a <report> root with version 1, exactly one <page>, bands as
    // its children and objects as theirs. Each level loops on readNextStartElement, which returns
    // false both at the parent's end tag and on a parse error, so failOnXmlError after each loop
    // tells the two apart.
    ReportTemplate read() {
        // Empty input or a broken prolog yields no start element; failXml then reports the
        // parser's error or "no XML content".
        if (!m_xml.readNextStartElement())
            failXml();
        if (m_xml.name() != QLatin1String("report"))
            fail(trText("Das Wurzelelement muss <report> sein, nicht <%1>")
                     .arg(m_xml.name().toString()));
        checkAttributes({"version"});
        // A missing version attribute counts as "1", so only an explicit other value is refused.
        if (const QString version = text("version", "1"); version != QLatin1String("1"))
            fail(trText("Unbekannte Version %1 der Druckvorlage").arg(version));

        ReportTemplate report;
        bool pageSeen = false;
        while (m_xml.readNextStartElement()) {
            // The first pass accepts only <page>; from then on pageSeen makes any further element
            // fail, a second <page> included, and the message names it.
            if (m_xml.name() != QLatin1String("page") || pageSeen)
                fail(trText("Erwartet wird genau ein <page>-Element, gefunden <%1>")
                         .arg(m_xml.name().toString()));
            pageSeen = true;
            readPage(report);
        }
        failOnXmlError();
        if (!pageSeen)
            fail(trText("Die Druckvorlage hat kein <page>-Element"));
        return report;
    }

private:
    // Every reader error passes through here and gets the source name plus the parser's current
    // line and column. Because it throws, callers need no return path after it and the half-built
    // template is discarded.
    [[noreturn]] void fail(const QString& what) const {
        throw support::Error(trText("Druckvorlage %1, Zeile %2, Spalte %3: %4")
                                 .arg(m_source)
                                 .arg(m_xml.lineNumber())
                                 .arg(m_xml.columnNumber())
                                 .arg(what));
    }
    [[noreturn]] void failXml() const {
        fail(m_xml.hasError() ? m_xml.errorString() : trText("kein XML-Inhalt"));
    }
    void failOnXmlError() const {
        if (m_xml.hasError())
            failXml();
    }

    // Inspects the current element's attributes, so it must run while the reader sits on the start
    // element, before any child is read.
    void checkAttributes(const QStringList& allowed) const {
        for (const QXmlStreamAttribute& attribute : m_xml.attributes())
            if (!allowed.contains(attribute.name().toString()))
                fail(trText("Unbekanntes Attribut \"%1\" an <%2>")
                         .arg(attribute.name().toString(), m_xml.name().toString()));
    }

    // With the empty default fallback, a missing attribute and an empty one read the same.
    QString text(const char* name, const QString& fallback = {}) const {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        return attributes.hasAttribute(name) ? attributes.value(name).toString() : fallback;
    }

    // A missing attribute gives the fallback unchecked; a present one must parse and lie between
    // minimum and 10000. Example: width="-5" fails with minimum 0 but passes for a line, whose
    // minimum is -10000.
    double length(const char* name, double fallback, double minimum = 0) const {
        if (!m_xml.attributes().hasAttribute(name))
            return fallback;
        bool ok = false;
        const double value = text(name).toDouble(&ok);
        if (!ok || !(value >= minimum && value <= 10000)) // NaN fails every comparison
            fail(trText("Ungültige Zahl \"%1\" für \"%2\"").arg(text(name), name));
        return value;
    }

    // A missing attribute is replaced by the fallback's spelling so one check covers both cases;
    // matching is case-sensitive, so "True" fails.
    bool flag(const char* name, bool fallback) const {
        const QString value = text(name, boolean(fallback));
        if (value != QLatin1String("true") && value != QLatin1String("false"))
            fail(trText("\"%1\" muss true oder false sein, nicht \"%2\"").arg(name, value));
        return value == QLatin1String("true");
    }

    // Accepts whatever QColor::fromString understands, such as "#rrggbb" or a colour name; a
    // present but empty value is invalid and fails.
    QColor color(const char* name, const QColor& fallback) const {
        if (!m_xml.attributes().hasAttribute(name))
            return fallback;
        const QColor value = QColor::fromString(text(name));
        if (!value.isValid())
            fail(trText("Ungültige Farbe \"%1\" für \"%2\"").arg(text(name), name));
        return value;
    }

    // Exact, case-sensitive lookup in one of the name tables; fail is [[noreturn]], so nothing
    // needs returning after the loop.
    template <typename T, std::size_t N>
    T choice(const char* name, const std::pair<const char*, T> (&choices)[N], T fallback) const {
        if (!m_xml.attributes().hasAttribute(name))
            return fallback;
        const QString value = text(name);
        for (const auto& [key, result] : choices)
            if (value == QLatin1String(key))
                return result;
        fail(trText("Ungültiger Wert \"%1\" für \"%2\"").arg(value, name));
    }

    // Paper, orientation and margins must all be set before printableRect is checked, so the order
    // of these steps matters; margins default to 10 each.
    void readPage(ReportTemplate& report) {
        checkAttributes({"paper", "orientation", "marginLeft", "marginTop", "marginRight",
                         "marginBottom", "fontFamily", "fontSize"});
        PageSetup& page = report.page;
        // paperFromName yields an empty optional for an unknown name, and the error then lists the
        // known names.
        const auto paper = paperFromName(text("paper", "A4"));
        if (!paper)
            fail(trText("Unbekanntes Papierformat \"%1\" (bekannt: %2)")
                     .arg(text("paper"), paperNames().join(", ")));
        page.paper = *paper;
        page.orientation = choice("orientation", kOrientations, QPageLayout::Portrait);
        page.margins = QMarginsF(length("marginLeft", 10), length("marginTop", 10),
                                 length("marginRight", 10), length("marginBottom", 10));
        // The fallbacks are the values the default-constructed PageSetup already holds.
        page.fontFamily = text("fontFamily", page.fontFamily);
        page.fontSize = length("fontSize", page.fontSize, 1);
        const QRectF printable = page.printableRect();
        // Refuses margins that leave less than 10 units of printable width or height;
        // editPageSetup applies the same threshold.
        if (printable.width() < 10 || printable.height() < 10)
            fail(trText("Die Ränder lassen keinen Platz auf dem Papier"));

        // Bands are kept in document order; readBand receives the report so far so it can spot a
        // repeated band type.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("band"))
                fail(trText("Auf einer Seite sind nur <band>-Elemente erlaubt, nicht <%1>")
                         .arg(m_xml.name().toString()));
            report.bands.append(readBand(report));
        }
        failOnXmlError();
    }

    // The type must equal bandTypeName of one of the five types. Only MasterData may repeat; every
    // other type is refused when a band of that type has already been read. The dataset attribute
    // is required on MasterData and refused on all other types.
    Band readBand(const ReportTemplate& report) {
        checkAttributes({"type", "name", "height", "dataset"});
        Band band;
        bool known = false;
        for (BandType type : {BandType::ReportTitle, BandType::PageHeader, BandType::MasterData,
                              BandType::PageFooter, BandType::Summary}) {
            if (text("type") == bandTypeName(type)) {
                band.type = type;
                known = true;
            }
        }
        if (!known)
            fail(trText("Unbekannter Bandtyp \"%1\"").arg(text("type")));
        if (band.type != BandType::MasterData && report.band(band.type))
            fail(trText("Das Band \"%1\" darf nur einmal vorkommen").arg(text("type")));
        band.name = text("name");
        band.height = length("height", band.height);
        band.dataset = text("dataset");
        if (band.type == BandType::MasterData && band.dataset.isEmpty())
            fail(trText("Ein Datenband braucht das Attribut \"dataset\""));
        if (band.type != BandType::MasterData && !band.dataset.isEmpty())
            fail(trText("Nur ein Datenband hat das Attribut \"dataset\""));

        // Every child element is taken as an object; readObject refuses unknown element names.
        while (m_xml.readNextStartElement())
            band.objects.append(readObject());
        failOnXmlError();
        return band;
    }

    // The kind comes from the element name, then the attributes are checked against that kind's
    // list. Attributes a kind does not allow have already failed there, so the reads below just
    // return their fallbacks for them.
    ReportObject readObject() {
        ReportObject object;
        bool known = false;
        for (ObjectKind kind : {ObjectKind::Text, ObjectKind::Line, ObjectKind::Rect,
                                ObjectKind::Picture, ObjectKind::Barcode}) {
            if (m_xml.name() == objectKindName(kind)) {
                object.kind = kind;
                known = true;
            }
        }
        if (!known)
            fail(trText("Unbekanntes Objekt <%1> (bekannt: text, line, rect, picture, barcode)")
                     .arg(m_xml.name().toString()));
        checkAttributes(objectAttributes(object.kind));

        // A line may run up or to the left; every other object has a positive size.
        const double minimumSize = object.kind == ObjectKind::Line ? -10000 : 0;
        object.name = text("name");
        // x and y must be at least 0; width and height may be negative only for a line.
        object.geometry = QRectF(length("x", 0), length("y", 0), length("width", 0, minimumSize),
                                 length("height", 0, minimumSize));
        object.fontFamily = text("fontFamily");
        object.fontSize = length("fontSize", 0);
        object.bold = flag("bold", false);
        object.italic = flag("italic", false);
        object.underline = flag("underline", false);
        // The two table results are ORed, so an object without align and valign is left|top.
        object.alignment = choice("align", kHorizontal, Qt::Alignment(Qt::AlignLeft)) |
                           choice("valign", kVertical, Qt::Alignment(Qt::AlignTop));
        object.wordWrap = flag("wrap", true);
        object.color = color("color", object.color);
        object.fill = color("fill", object.fill);
        object.frame = readFrame();
        object.lineWidth = length("lineWidth", object.lineWidth);
        object.keepAspect = flag("keepAspect", true);
        // The type check runs for every kind, not only barcodes, so the default barcodeType has to
        // be in barcodeTypes() or every other object would fail here.
        object.barcodeType = text("type", object.barcodeType);
        if (!barcodeTypes().contains(object.barcodeType))
            fail(trText("Unbekannter Strichcode \"%1\" (bekannt: %2)")
                     .arg(object.barcodeType, barcodeTypes().join(", ")));
        object.showText = flag("showText", true);

        // The line is taken before readElementText moves the reader to the end tag.
        // ErrorOnUnexpectedElement turns any child element inside an object into a parse error.
        const qint64 line = m_xml.lineNumber();
        const QString content = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        failOnXmlError();
        if (object.kind == ObjectKind::Text || object.kind == ObjectKind::Barcode) {
            object.text = content;
            // Parsing only validates here and the result is dropped; a failure is rethrown with
            // the source and the element's start line.
            try {
                Expression::parse(content);
            } catch (const support::Error& error) {
                throw support::Error(trText("Druckvorlage %1, Zeile %2: %3")
                                         .arg(m_source)
                                         .arg(line)
                                         .arg(error.text()));
            }
        } else if (object.kind == ObjectKind::Picture) {
            // Surrounding whitespace is trimmed; with AbortOnBase64DecodingErrors any invalid
            // character gives a failed result instead of skipped bytes. Empty content decodes to
            // empty data, which is accepted as a picture without an image.
            const auto decoded = QByteArray::fromBase64Encoding(
                content.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                fail(trText("Das Bild ist nicht gültig Base64-kodiert"));
            // An empty pictureFormat result means the bytes are not a recognised format; empty
            // data skips this check.
            if (!(*decoded).isEmpty() && pictureFormat(*decoded).isEmpty())
                fail(trText("Das Bild ist weder PNG noch JPEG"));
            object.imageData = *decoded;
        } else if (!content.trimmed().isEmpty()) {
            fail(trText("<%1> hat keinen Textinhalt").arg(objectKindName(object.kind)));
        }
        return object;
    }

    // Accepts an empty value or "none" (0), "all" (FrameAll), or a comma list of side names with
    // whitespace trimmed. Example: "left, bottom" gives FrameLeft|FrameBottom; a repeated side
    // just ORs again, while "left,,top" or "all,left" fail because an empty part or "all" matches
    // no side.
    int readFrame() const {
        const QString value = text("frame");
        if (value.isEmpty() || value == QLatin1String("none"))
            return 0;
        if (value == QLatin1String("all"))
            return FrameAll;
        int sides = 0;
        for (const QString& side : value.split(u',')) {
            int found = 0;
            for (const auto& [key, bit] : kFrameSides)
                if (side.trimmed() == QLatin1String(key))
                    found = bit;
            if (!found)
                fail(trText("Ungültiger Rahmen \"%1\" (all, none oder left,top,right,bottom)")
                         .arg(value));
            sides |= found;
        }
        return sides;
    }

    QXmlStreamReader m_xml;
    QString m_source;
};

// Reverse lookup for writing; a value missing from the table gives an empty string.
template <typename T, std::size_t N>
QString choiceName(const std::pair<const char*, T> (&choices)[N], T value) {
    for (const auto& [key, result] : choices)
        if (result == value)
            return QString::fromLatin1(key);
    return {};
}

// Writes only values that differ from the reader's fallbacks and that the kind allows, so reading
// the output gives back the same object; the geometry is always written.
void writeObject(QXmlStreamWriter& xml, const ReportObject& object) {
    const ReportObject defaults;
    xml.writeStartElement(objectKindName(object.kind));
    if (!object.name.isEmpty())
        xml.writeAttribute("name", object.name);
    xml.writeAttribute("x", number(object.geometry.x()));
    xml.writeAttribute("y", number(object.geometry.y()));
    xml.writeAttribute("width", number(object.geometry.width()));
    xml.writeAttribute("height", number(object.geometry.height()));
    const QStringList allowed = objectAttributes(object.kind);
    // Both conditions are needed: an unchanged value is left out, and an attribute outside the
    // kind's list would make the reader refuse the file.
    auto put = [&](const char* name, bool differs, const QString& value) {
        if (differs && allowed.contains(QLatin1String(name)))
            xml.writeAttribute(name, value);
    };
    put("fontFamily", !object.fontFamily.isEmpty(), object.fontFamily);
    put("fontSize", object.fontSize != 0, number(object.fontSize));
    put("bold", object.bold, boolean(true));
    put("italic", object.italic, boolean(true));
    put("underline", object.underline, boolean(true));
    // Each half of the alignment is looked up in its own table; left and top are left out because
    // they are the reader's fallbacks.
    const Qt::Alignment horizontal = object.alignment & Qt::AlignHorizontal_Mask;
    const Qt::Alignment vertical = object.alignment & Qt::AlignVertical_Mask;
    put("align", horizontal != Qt::AlignLeft, choiceName(kHorizontal, horizontal));
    put("valign", vertical != Qt::AlignTop, choiceName(kVertical, vertical));
    put("wrap", !object.wordWrap, boolean(false));
    put("color", object.color != defaults.color, object.color.name());
    put("fill", object.fill.isValid(), object.fill.name());
    QStringList sides;
    for (const auto& [key, bit] : kFrameSides)
        if (object.frame & bit)
            sides << QString::fromLatin1(key);
    // FrameAll is written as "all"; other sets list their sides in table order, so top|left is
    // written as "left,top".
    put("frame", object.frame != 0, object.frame == FrameAll ? "all" : sides.join(u','));
    put("lineWidth", object.lineWidth != defaults.lineWidth, number(object.lineWidth));
    put("keepAspect", !object.keepAspect, boolean(false));
    put("type", object.barcodeType != defaults.barcodeType, object.barcodeType);
    put("showText", !object.showText, boolean(false));
    // Pictures store Base64 text, text and barcodes their raw expression, which writeCharacters
    // escapes; lines and rectangles get no content, as the reader requires.
    if (object.kind == ObjectKind::Picture)
        xml.writeCharacters(QString::fromLatin1(object.imageData.toBase64()));
    else if (object.kind == ObjectKind::Text || object.kind == ObjectKind::Barcode)
        xml.writeCharacters(object.text);
    xml.writeEndElement();
}

} // namespace

// Parses from memory; sourceName only appears in error messages.
ReportTemplate ReportTemplate::fromXml(const QByteArray& xml, const QString& sourceName) {
    return TemplateReader(xml, sourceName).read();
}

// An open failure names the full native path, while parse errors from fromXml name only the file
// name.
ReportTemplate ReportTemplate::load(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw support::Error(trText("Die Druckvorlage %1 kann nicht gelesen werden: %2")
                                 .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return fromXml(file.readAll(), QFileInfo(fileName).fileName());
}

// Writes the same structure TemplateReader expects; unlike objects, all page attributes are
// written even at their defaults. writeEndDocument closes the page and report elements still open.
QByteArray ReportTemplate::toXml() const {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement("report");
    xml.writeAttribute("version", "1");
    xml.writeStartElement("page");
    // QPageSize::key gives the name written here, which paperFromName has to accept when the file
    // is read again.
    xml.writeAttribute("paper", QPageSize::key(page.paper));
    xml.writeAttribute("orientation", choiceName(kOrientations, page.orientation));
    xml.writeAttribute("marginLeft", number(page.margins.left()));
    xml.writeAttribute("marginTop", number(page.margins.top()));
    xml.writeAttribute("marginRight", number(page.margins.right()));
    xml.writeAttribute("marginBottom", number(page.margins.bottom()));
    xml.writeAttribute("fontFamily", page.fontFamily);
    xml.writeAttribute("fontSize", number(page.fontSize));
    for (const Band& band : bands) {
        xml.writeStartElement("band");
        xml.writeAttribute("type", bandTypeName(band.type));
        if (!band.name.isEmpty())
            xml.writeAttribute("name", band.name);
        xml.writeAttribute("height", number(band.height));
        // Only data bands get a dataset, because the reader refuses it on any other band.
        if (band.type == BandType::MasterData)
            xml.writeAttribute("dataset", band.dataset);
        for (const ReportObject& object : band.objects)
            writeObject(xml, object);
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    return bytes;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
// leaves the old file as it was; the short-circuit stops at the first failing step, whose error is
// reported.
void ReportTemplate::save(const QString& fileName) const {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(toXml()) < 0 || !file.commit())
        throw support::Error(trText("Die Druckvorlage %1 kann nicht gespeichert werden: %2")
                                 .arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

} // namespace report
