/*
 * A stacked property panel with three pages (a placeholder, a band form and an object form) plus a
 * modal page setup dialog. showBand and showObject fill the editors from a model value with
 * m_filling set, so the widget signals caused by filling emit neither bandEdited nor objectEdited,
 * while user edits do. applyTo copies the editor values back into a band or object. The object
 * form shows only the rows that apply to the object's kind. editPageSetup edits a copy and writes
 * it back only when accepted and the margins leave room.
 */
#include "report/ui/DesignerProperties.h"

#include "report/Expression.h"
#include "report/ui/DesignerItems.h"
#include "support/Error.h"
#include "support/UserPrompts.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

namespace report {

using report::ObjectKind;

namespace {

// Same order as the four frame check boxes, so index i in one matches index i in the other.
const int kFrameBits[] = {report::FrameLeft, report::FrameTop, report::FrameRight,
                          report::FrameBottom};

// Family names are kept as written (a template may name a font this machine substitutes).
QComboBox* fontFamilyBox() {
    // Editable, so a family missing from this machine's list can still be typed or kept.
    auto* box = new QComboBox;
    box->setEditable(true);
    box->addItems(QFontDatabase::families());
    return box;
}

// Range from minimum to 2000 mm, stepping one grid cell.
QDoubleSpinBox* lengthBox(double minimum = 0) {
    auto* box = new QDoubleSpinBox;
    box->setRange(minimum, 2000);
    box->setDecimals(2);
    box->setSingleStep(kDesignGridMm);
    box->setSuffix(" mm");
    return box;
}

// A button showing a colour that opens the colour dialog; optionally "none" from its menu.
class ColorButton : public QPushButton {
public:
    // m_changed runs only for a user's choice (dialog or menu), not when showObject calls
    // setColor; a cancelled dialog returns an invalid colour and changes nothing.
    ColorButton(bool allowNone, std::function<void()> changed) : m_changed(std::move(changed)) {
        connect(this, &QPushButton::clicked, this, [this] {
            const QColor chosen =
                QColorDialog::getColor(m_color.isValid() ? m_color : Qt::white, this);
            if (chosen.isValid())
                setColor(chosen, true);
        });
        // "None" is reachable only from the context menu and stores an invalid colour, which
        // applyTo copies as no fill.
        if (allowNone) {
            setContextMenuPolicy(Qt::ActionsContextMenu);
            auto* none = new QAction(DesignerProperties::tr("Keine Füllung"), this);
            connect(none, &QAction::triggered, this, [this] { setColor(QColor(), true); });
            addAction(none);
        }
    }
    QColor color() const { return m_color; }
    // Shows the colour name and a 12 px swatch; an invalid colour shows "keine" and a transparent
    // swatch.
    void setColor(const QColor& color, bool byUser = false) {
        m_color = color;
        setText(color.isValid() ? color.name() : DesignerProperties::tr("keine"));
        QPixmap swatch(12, 12);
        swatch.fill(color.isValid() ? color : Qt::transparent);
        setIcon(QIcon(swatch));
        if (byUser)
            m_changed();
    }

private:
    QColor m_color;
    std::function<void()> m_changed;
};

} // namespace

// Pointers to the object page's widgets; once added to the form layout they are owned by the page
// widget, and the struct only refers to them.
struct DesignerProperties::ObjectEditors {
    QWidget* page = nullptr;
    QFormLayout* form = nullptr;
    QLabel* kind = nullptr;
    QLineEdit* name = nullptr;
    QDoubleSpinBox* x = nullptr;
    QDoubleSpinBox* y = nullptr;
    QDoubleSpinBox* width = nullptr;
    QDoubleSpinBox* height = nullptr;
    QPlainTextEdit* text = nullptr;
    QLabel* textError = nullptr;
    QComboBox* fontFamily = nullptr;
    QCheckBox* pageFont = nullptr;
    QDoubleSpinBox* fontSize = nullptr;
    QWidget* styleRow = nullptr;
    QCheckBox* bold = nullptr;
    QCheckBox* italic = nullptr;
    QCheckBox* underline = nullptr;
    QComboBox* align = nullptr;
    QComboBox* valign = nullptr;
    QCheckBox* wrap = nullptr;
    ColorButton* color = nullptr;
    ColorButton* fill = nullptr;
    QWidget* frameRow = nullptr;
    QCheckBox* frame[4] = {};
    QDoubleSpinBox* lineWidth = nullptr;
    QComboBox* barcodeType = nullptr;
    QCheckBox* showText = nullptr;
    QPushButton* picture = nullptr;
    QCheckBox* keepAspect = nullptr;
};

struct DesignerProperties::BandEditors {
    QWidget* page = nullptr;
    QFormLayout* form = nullptr;
    QLabel* type = nullptr;
    QLineEdit* name = nullptr;
    QDoubleSpinBox* height = nullptr;
    QComboBox* dataset = nullptr;
};

// The order of addWidget calls sets the page indices; showNothing relies on the placeholder being
// index 0.
DesignerProperties::DesignerProperties(const QStringList& datasetNames, QWidget* parent)
    : QStackedWidget(parent), m_object(std::make_unique<ObjectEditors>()),
      m_band(std::make_unique<BandEditors>()) {
    addWidget(new QLabel(tr("Band oder Objekt auswählen")));
    buildBandPage(datasetNames);
    buildObjectPage();
}

DesignerProperties::~DesignerProperties() = default;

// The single gate for both edit signals: it emits the given signal unless showBand or showObject
// is currently filling the editors.
void DesignerProperties::announce(void (DesignerProperties::*signal)()) {
    if (!m_filling)
        emit(this->*signal)();
}

void DesignerProperties::buildBandPage(const QStringList& datasetNames) {
    BandEditors& b = *m_band;
    b.page = new QWidget;
    b.form = new QFormLayout(b.page);
    b.type = new QLabel;
    b.name = new QLineEdit;
    b.name->setObjectName("bandName");
    b.height = lengthBox();
    b.height->setObjectName("bandHeight");
    b.dataset = new QComboBox;
    b.dataset->setObjectName("bandDataset");
    b.dataset->setEditable(true);
    b.dataset->addItems(datasetNames);
    b.form->addRow(tr("Band"), b.type);
    b.form->addRow(tr("Name"), b.name);
    b.form->addRow(tr("Höhe"), b.height);
    b.form->addRow(tr("Datensatz"), b.dataset);
    // One lambda serves all three editors; currentTextChanged also fires while a dataset name is
    // typed.
    const auto edited = [this] { announce(&DesignerProperties::bandEdited); };
    connect(b.name, &QLineEdit::textEdited, this, edited);
    connect(b.height, &QDoubleSpinBox::valueChanged, this, edited);
    connect(b.dataset, &QComboBox::currentTextChanged, this, edited);
    addWidget(b.page);
}

void DesignerProperties::buildObjectPage() {
    ObjectEditors& o = *m_object;
    const auto edited = [this] { announce(&DesignerProperties::objectEdited); };
    o.page = new QWidget;
    o.form = new QFormLayout(o.page);
    o.kind = new QLabel;
    o.name = new QLineEdit;
    o.x = lengthBox();
    o.y = lengthBox();
    // Negative sizes are allowed because lines may run left or up; applyTo clamps them for other
    // kinds.
    o.width = lengthBox(-2000); // a line may run left or up
    o.height = lengthBox(-2000);
    o.x->setObjectName("objectX");
    o.y->setObjectName("objectY");
    o.width->setObjectName("objectWidth");
    o.height->setObjectName("objectHeight");
    o.text = new QPlainTextEdit;
    o.text->setObjectName("objectText");
    o.text->setTabChangesFocus(true);
    o.textError = new QLabel;
    o.textError->setStyleSheet("color: #b00000");
    o.textError->setWordWrap(true);
    o.fontFamily = fontFamilyBox();
    o.pageFont = new QCheckBox(tr("Schrift der Seite"));
    o.fontSize = new QDoubleSpinBox;
    // A font size of 0 shows "wie Seite" and means the page size is used, matching the reader's
    // fallback of 0 and the writer leaving 0 out.
    o.fontSize->setRange(0, 400);
    o.fontSize->setDecimals(1);
    o.fontSize->setSpecialValueText(tr("wie Seite"));
    o.fontSize->setSuffix(" px");
    o.bold = new QCheckBox(tr("Fett"));
    o.italic = new QCheckBox(tr("Kursiv"));
    o.underline = new QCheckBox(tr("Unterstrichen"));
    o.styleRow = new QWidget;
    auto* styleLayout = new QHBoxLayout(o.styleRow);
    styleLayout->setContentsMargins(0, 0, 0, 0);
    for (QCheckBox* box : {o.bold, o.italic, o.underline})
        styleLayout->addWidget(box);
    o.align = new QComboBox;
    o.align->addItem(tr("links"), int(Qt::AlignLeft));
    o.align->addItem(tr("zentriert"), int(Qt::AlignHCenter));
    o.align->addItem(tr("rechts"), int(Qt::AlignRight));
    o.align->addItem(tr("Blocksatz"), int(Qt::AlignJustify));
    o.valign = new QComboBox;
    o.valign->addItem(tr("oben"), int(Qt::AlignTop));
    o.valign->addItem(tr("mittig"), int(Qt::AlignVCenter));
    o.valign->addItem(tr("unten"), int(Qt::AlignBottom));
    o.wrap = new QCheckBox(tr("Zeilenumbruch"));
    o.color = new ColorButton(false, edited);
    o.fill = new ColorButton(true, edited);
    o.frameRow = new QWidget;
    auto* frameLayout = new QHBoxLayout(o.frameRow);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    // The labels must follow kFrameBits order: left, top, right, bottom.
    const QString sides[] = {tr("links"), tr("oben"), tr("rechts"), tr("unten")};
    for (int i = 0; i < 4; ++i) {
        o.frame[i] = new QCheckBox(sides[i]);
        frameLayout->addWidget(o.frame[i]);
    }
    o.lineWidth = lengthBox();
    // Line widths step by 0.1 mm instead of the grid step.
    o.lineWidth->setSingleStep(0.1);
    o.barcodeType = new QComboBox;
    o.barcodeType->addItems(report::barcodeTypes());
    o.showText = new QCheckBox(tr("Klartext darunter"));
    o.picture = new QPushButton(tr("Bild laden…"));
    o.keepAspect = new QCheckBox(tr("Seitenverhältnis behalten"));

    o.form->addRow(tr("Objekt"), o.kind);
    o.form->addRow(tr("Name"), o.name);
    o.form->addRow("X", o.x);
    o.form->addRow("Y", o.y);
    o.form->addRow(tr("Breite"), o.width);
    o.form->addRow(tr("Höhe"), o.height);
    o.form->addRow(tr("Inhalt"), o.text);
    o.form->addRow(QString(), o.textError);
    o.form->addRow(tr("Schrift"), o.fontFamily);
    o.form->addRow(QString(), o.pageFont);
    o.form->addRow(tr("Größe"), o.fontSize);
    o.form->addRow(QString(), o.styleRow);
    o.form->addRow(tr("Ausrichtung"), o.align);
    o.form->addRow(tr("Vertikal"), o.valign);
    o.form->addRow(QString(), o.wrap);
    o.form->addRow(tr("Farbe"), o.color);
    o.form->addRow(tr("Füllung"), o.fill);
    o.form->addRow(tr("Rahmen"), o.frameRow);
    o.form->addRow(tr("Linienstärke"), o.lineWidth);
    o.form->addRow(tr("Strichcode"), o.barcodeType);
    o.form->addRow(QString(), o.showText);
    o.form->addRow(tr("Bild"), o.picture);
    o.form->addRow(QString(), o.keepAspect);

    connect(o.name, &QLineEdit::textEdited, this, edited);
    for (QDoubleSpinBox* box : {o.x, o.y, o.width, o.height, o.fontSize, o.lineWidth})
        connect(box, &QDoubleSpinBox::valueChanged, this, edited);
    // Parses on every change and clears the error label when the text parses; edited runs either
    // way. During showObject the label still updates while announce suppresses the signal.
    connect(o.text, &QPlainTextEdit::textChanged, this, [this, edited] {
        // Says at once what the engine would refuse in the text.
        QString problem;
        try {
            report::Expression::parse(m_object->text->toPlainText());
        } catch (const support::Error& error) {
            problem = error.text();
        }
        m_object->textError->setText(problem);
        edited();
    });
    connect(o.fontFamily, &QComboBox::currentTextChanged, this, edited);
    // The family box is greyed directly; the same check box is also wired to edited in the loop
    // below.
    connect(o.pageFont, &QCheckBox::toggled, o.fontFamily, &QWidget::setDisabled);
    for (QCheckBox* box : {o.pageFont, o.bold, o.italic, o.underline, o.wrap, o.showText,
                           o.keepAspect, o.frame[0], o.frame[1], o.frame[2], o.frame[3]})
        connect(box, &QCheckBox::toggled, this, edited);
    for (QComboBox* box : {o.align, o.valign, o.barcodeType})
        connect(box, &QComboBox::currentIndexChanged, this, edited);
    // The panel only forwards the click as pictureRequested; it does not load any image itself.
    connect(o.picture, &QPushButton::clicked, this, &DesignerProperties::pictureRequested);
    addWidget(o.page);
}

QPlainTextEdit* DesignerProperties::textEditor() const {
    return m_object->text;
}

void DesignerProperties::showNothing() {
    setCurrentIndex(0);
}

// m_filling stays set for the whole fill, because setValue and setCurrentText emit change signals
// that would otherwise announce bandEdited.
void DesignerProperties::showBand(const report::Band& band) {
    m_filling = true;
    BandEditors& b = *m_band;
    b.type->setText(report::bandTypeName(band.type));
    b.name->setText(band.name);
    b.height->setValue(band.height);
    b.dataset->setCurrentText(band.dataset);
    // The dataset row appears only for data bands.
    b.form->setRowVisible(b.dataset, band.type == report::BandType::MasterData);
    setCurrentWidget(b.page);
    m_filling = false;
}

void DesignerProperties::showObject(const report::ReportObject& object,
                                    const report::PageSetup& page) {
    m_filling = true;
    ObjectEditors& o = *m_object;
    const ObjectKind kind = object.kind;
    o.kind->setText(report::objectKindName(kind));
    o.name->setText(object.name);
    o.x->setValue(object.geometry.x());
    o.y->setValue(object.geometry.y());
    o.width->setValue(object.geometry.width());
    o.height->setValue(object.geometry.height());
    if (o.text->toPlainText() != object.text) // keeps the cursor while the user types
        o.text->setPlainText(object.text);
    // An empty object family means "use the page font": the box shows the page's family, greyed
    // out, with the check box ticked.
    o.fontFamily->setCurrentText(object.fontFamily.isEmpty() ? page.fontFamily : object.fontFamily);
    o.pageFont->setChecked(object.fontFamily.isEmpty());
    o.fontFamily->setDisabled(object.fontFamily.isEmpty());
    o.fontSize->setValue(object.fontSize);
    o.bold->setChecked(object.bold);
    o.italic->setChecked(object.italic);
    o.underline->setChecked(object.underline);
    // Looks up the horizontal part in the item data; a value not in the list gives index -1 and an
    // empty selection.
    o.align->setCurrentIndex(o.align->findData(int(object.alignment & Qt::AlignHorizontal_Mask)));
    o.valign->setCurrentIndex(o.valign->findData(int(object.alignment & Qt::AlignVertical_Mask)));
    o.wrap->setChecked(object.wordWrap);
    o.color->setColor(object.color);
    o.fill->setColor(object.fill);
    for (int i = 0; i < 4; ++i)
        o.frame[i]->setChecked(object.frame & kFrameBits[i]);
    o.lineWidth->setValue(object.lineWidth);
    o.barcodeType->setCurrentText(object.barcodeType);
    o.showText->setChecked(object.showText);
    o.keepAspect->setChecked(object.keepAspect);

    // Text and barcodes show the content rows; only text shows font, alignment, wrap and frame
    // rows; fill appears for text and rectangles, colour for all but pictures, and line width for
    // text, lines and rectangles.
    const bool text = kind == ObjectKind::Text;
    const bool barcode = kind == ObjectKind::Barcode;
    const bool picture = kind == ObjectKind::Picture;
    for (QWidget* row : std::initializer_list<QWidget*>{o.text, o.textError})
        o.form->setRowVisible(row, text || barcode);
    for (QWidget* row :
         std::initializer_list<QWidget*>{o.fontFamily, o.pageFont, o.fontSize, o.styleRow, o.align,
                                         o.valign, o.wrap, o.frameRow})
        o.form->setRowVisible(row, text);
    o.form->setRowVisible(o.fill, text || kind == ObjectKind::Rect);
    o.form->setRowVisible(o.color, !picture);
    o.form->setRowVisible(o.lineWidth, !picture && !barcode);
    o.form->setRowVisible(o.barcodeType, barcode);
    o.form->setRowVisible(o.showText, barcode);
    o.form->setRowVisible(o.picture, picture);
    o.form->setRowVisible(o.keepAspect, picture);
    setCurrentWidget(o.page);
    m_filling = false;
}

// The band type is never changed; the dataset is copied only for data bands, since the reader
// refuses a dataset on any other band.
void DesignerProperties::applyTo(report::Band& band) const {
    band.name = m_band->name->text();
    band.height = m_band->height->value();
    if (band.type == report::BandType::MasterData)
        band.dataset = m_band->dataset->currentText();
}

// Copies every editor, hidden rows included; those hold the values showObject loaded from this
// object, so hidden properties come back unchanged. Image data is not touched here.
void DesignerProperties::applyTo(report::ReportObject& object) const {
    const ObjectEditors& o = *m_object;
    object.name = o.name->text();
    QSizeF size(o.width->value(), o.height->value());
    // Non-line objects have negative sizes raised to 0, e.g. width -3 becomes 0.
    if (object.kind != ObjectKind::Line)
        size = size.expandedTo(QSizeF(0, 0));
    object.geometry = QRectF(QPointF(o.x->value(), o.y->value()), size);
    if (object.kind == ObjectKind::Text || object.kind == ObjectKind::Barcode)
        object.text = o.text->toPlainText();
    // A ticked "Schrift der Seite" stores an empty family, which means the page font and is left
    // out when saving.
    object.fontFamily = o.pageFont->isChecked() ? QString() : o.fontFamily->currentText();
    object.fontSize = o.fontSize->value();
    object.bold = o.bold->isChecked();
    object.italic = o.italic->isChecked();
    object.underline = o.underline->isChecked();
    object.alignment =
        Qt::Alignment(o.align->currentData().toInt() | o.valign->currentData().toInt());
    object.wordWrap = o.wrap->isChecked();
    object.color = o.color->color();
    object.fill = o.fill->color();
    object.frame = 0;
    for (int i = 0; i < 4; ++i)
        if (o.frame[i]->isChecked())
            object.frame |= kFrameBits[i];
    object.lineWidth = o.lineWidth->value();
    object.barcodeType = o.barcodeType->currentText();
    object.showText = o.showText->isChecked();
    object.keepAspect = o.keepAspect->isChecked();
}

// Returns false and leaves page untouched on cancel or when the new margins leave under 10 units
// of printable width or height, the same limit the template reader applies. The widgets belong to
// the dialog and go with it on return.
bool editPageSetup(report::PageSetup& page, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(DesignerProperties::tr("Seite einrichten"));
    auto* form = new QFormLayout(&dialog);
    auto* paper = new QComboBox;
    paper->addItems(report::paperNames());
    paper->setCurrentText(QPageSize::key(page.paper));
    auto* orientation = new QComboBox;
    orientation->addItem(DesignerProperties::tr("Hochformat"), int(QPageLayout::Portrait));
    orientation->addItem(DesignerProperties::tr("Querformat"), int(QPageLayout::Landscape));
    orientation->setCurrentIndex(page.orientation == QPageLayout::Portrait ? 0 : 1);
    // Order left, top, right, bottom, as QMarginsF takes them below.
    QDoubleSpinBox* margins[4] = {lengthBox(), lengthBox(), lengthBox(), lengthBox()};
    margins[0]->setValue(page.margins.left());
    margins[1]->setValue(page.margins.top());
    margins[2]->setValue(page.margins.right());
    margins[3]->setValue(page.margins.bottom());
    QComboBox* font = fontFamilyBox();
    font->setCurrentText(page.fontFamily);
    auto* size = new QDoubleSpinBox;
    // The minimum of 1 matches the reader's minimum for the page font size.
    size->setRange(1, 400);
    size->setSuffix(" px");
    size->setValue(page.fontSize);
    form->addRow(DesignerProperties::tr("Papier"), paper);
    form->addRow(DesignerProperties::tr("Ausrichtung"), orientation);
    form->addRow(DesignerProperties::tr("Rand links"), margins[0]);
    form->addRow(DesignerProperties::tr("Rand oben"), margins[1]);
    form->addRow(DesignerProperties::tr("Rand rechts"), margins[2]);
    form->addRow(DesignerProperties::tr("Rand unten"), margins[3]);
    form->addRow(DesignerProperties::tr("Schrift"), font);
    form->addRow(DesignerProperties::tr("Schriftgröße"), size);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    // Works on a copy so a refused setup never reaches page; paperFromName failing would fall back
    // to A4.
    report::PageSetup edited = page;
    edited.paper = report::paperFromName(paper->currentText()).value_or(QPageSize::A4);
    edited.orientation = QPageLayout::Orientation(orientation->currentData().toInt());
    edited.margins = QMarginsF(margins[0]->value(), margins[1]->value(), margins[2]->value(),
                               margins[3]->value());
    edited.fontFamily = font->currentText();
    edited.fontSize = size->value();
    if (edited.printableRect().width() < 10 || edited.printableRect().height() < 10) {
        support::prompts().message(dialog.windowTitle(),
                                   DesignerProperties::tr("Die Ränder lassen keinen Platz auf "
                                                          "dem Papier."),
                                   support::UserPrompts::Icon::Warning);
        return false;
    }
    page = edited;
    return true;
}

} // namespace report
