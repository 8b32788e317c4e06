/*
 * A modal designer that edits one report template held in m_report. A toolbar adds bands and
 * objects, a graphics scene draws the page with one item per band and object, and a stacked panel
 * edits whichever band or object is selected. The selection is kept as the indices m_band and
 * m_object. rebuildScene recreates every scene item from m_report and reselects by index,
 * showProperties fills the editors, and objectEdited and bandEdited write the editors back.
 * m_filling is set while the code itself fills editors or items, so their change signals are not
 * taken as edits. Closing, New and Open ask first when the template is modified.
 */
#include "output/ui/ReportDesigner.h"

#include "output/report/Expression.h"
#include "output/report/SeriesDatasets.h"
#include "output/ui/DesignerItems.h"
#include "output/ui/ReportPreview.h"
#include "output/ui/ReportPrinting.h"
#include "support/Error.h"
#include "support/UserPrompts.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace output {

using report::Band;
using report::BandType;
using report::ObjectKind;
using report::ReportObject;

namespace {

constexpr double kBandGap = 4; // scene units between a band and the next band's caption

// Bands are kept in the order the page shows them.
int bandRank(BandType type) {
    switch (type) {
    case BandType::ReportTitle:
        return 0;
    case BandType::PageHeader:
        return 1;
    case BandType::MasterData:
        return 2;
    case BandType::Summary:
        return 3;
    case BandType::PageFooter:
        return 4;
    }
    // Reached only for a value outside the listed enumerators; such a band is ordered with the
    // data bands.
    return 2;
}

// Family names are kept as written (a template may name a font this machine substitutes).
QComboBox* fontFamilyBox() {
    auto* box = new QComboBox;
    box->setEditable(true);
    box->addItems(QFontDatabase::families());
    return box;
}

// Spin box for a length in millimetres that steps by the design grid, from minimum up to 2000 mm;
// callers pass -2000 where a negative extent is allowed.
QDoubleSpinBox* lengthBox(double minimum = 0) {
    auto* box = new QDoubleSpinBox;
    box->setRange(minimum, 2000);
    box->setDecimals(2);
    box->setSingleStep(kDesignGridMm);
    box->setSuffix(" mm");
    return box;
}

// A button showing a colour that opens the colour dialog.
class ColorButton : public QPushButton {
public:
    // With allowNone, the context menu offers an action that sets an invalid QColor, which the
    // button shows as no colour; without it, only valid colours can be chosen.
    explicit ColorButton(bool allowNone) : m_allowNone(allowNone) {
        connect(this, &QPushButton::clicked, this, [this] {
            // The dialog starts from white when no colour is set; a cancelled dialog returns an
            // invalid colour, which is ignored, so the current colour stays.
            const QColor chosen = QColorDialog::getColor(m_color.isValid() ? m_color : Qt::white,
                                                         this);
            if (chosen.isValid())
                setColor(chosen, true);
        });
        if (allowNone) {
            setContextMenuPolicy(Qt::ActionsContextMenu);
            auto* none = new QAction(ReportDesigner::tr("Keine Füllung"), this);
            connect(none, &QAction::triggered, this, [this] { setColor(QColor(), true); });
            addAction(none);
        }
    }
    QColor color() const { return m_color; }
    // byUser separates a user's pick from programmatic filling: showProperties passes the default
    // false, so refreshing the panel never fires onChanged and never marks the template modified.
    void setColor(const QColor& color, bool byUser = false) {
        m_color = color;
        setText(color.isValid() ? color.name() : ReportDesigner::tr("keine"));
        QPixmap swatch(12, 12);
        swatch.fill(color.isValid() ? color : Qt::transparent);
        setIcon(QIcon(swatch));
        if (byUser && onChanged)
            onChanged();
    }
    // Set by buildProperties to the object-edit handler; it stays empty otherwise and is then
    // skipped.
    std::function<void()> onChanged;

private:
    QColor m_color;
    bool m_allowNone;
};

} // namespace

// Widgets of the object property page, created once in buildProperties. showProperties fills all
// of them from the selected ReportObject, and objectEdited reads all of them back.
struct ReportDesigner::ObjectEditors {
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
    QCheckBox* bold = nullptr;
    QCheckBox* italic = nullptr;
    QCheckBox* underline = nullptr;
    QComboBox* align = nullptr;
    QComboBox* valign = nullptr;
    QCheckBox* wrap = nullptr;
    ColorButton* color = nullptr;
    ColorButton* fill = nullptr;
    // One check box per side, in the order left, top, right, bottom; the frame-bit arrays in
    // showProperties and objectEdited use the same order.
    QCheckBox* frame[4] = {};
    QWidget* frameRow = nullptr;
    QDoubleSpinBox* lineWidth = nullptr;
    QComboBox* barcodeType = nullptr;
    QCheckBox* showText = nullptr;
    QPushButton* picture = nullptr;
    QCheckBox* keepAspect = nullptr;
};

// Widgets of the band property page; showProperties shows the dataset row only for data bands.
struct ReportDesigner::BandEditors {
    QWidget* page = nullptr;
    QFormLayout* form = nullptr;
    QLabel* type = nullptr;
    QLineEdit* name = nullptr;
    QDoubleSpinBox* height = nullptr;
    QComboBox* dataset = nullptr;
};

// Bands are sorted before the first build so that their order in m_report matches their vertical
// order on the page. The final rebuildScene draws the page and fills the panel, and
// setModified(false) gives the window its title.
ReportDesigner::ReportDesigner(report::ReportTemplate report, QString fileName,
                               const report::SeriesDatasets& datasets, QWidget* parent)
    : QDialog(parent), m_report(std::move(report)), m_fileName(std::move(fileName)),
      m_datasets(datasets), m_objectEditors(std::make_unique<ObjectEditors>()),
      m_bandEditors(std::make_unique<BandEditors>()) {
    setObjectName("ReportDesigner");
    setModal(true);
    resize(1280, 860);
    sortBands();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    // The toolbar must exist before rebuildScene runs, because updateActions finds the actions by
    // object name and calls them without a null check.
    buildToolBar(this, column);

    m_scene = new QGraphicsScene(this);
    m_scene->setBackgroundBrush(QColor(0x8a, 0x94, 0x9e));
    m_view = new QGraphicsView(m_scene);
    m_view->setObjectName("DesignerCanvas");
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setDragMode(QGraphicsView::RubberBandDrag);
    m_view->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The selection is taken from the scene only when exactly one item is selected; a rubber band
    // over several items or an empty selection leaves m_band and m_object unchanged. An object
    // item selects its band and index, and a band item selects the band with no object.
    connect(m_scene, &QGraphicsScene::selectionChanged, this, [this] {
        const auto selected = m_scene->selectedItems();
        if (selected.size() != 1)
            return;
        if (auto* item = dynamic_cast<ObjectItem*>(selected.first())) {
            m_band = item->band();
            m_object = item->index();
        } else if (auto* band = dynamic_cast<BandItem*>(selected.first())) {
            m_band = band->index();
            m_object = -1;
        }
        showProperties();
    });

    auto* side = new QSplitter(Qt::Vertical);
    side->addWidget(buildProperties());
    side->addWidget(buildFieldPicker());
    side->setStretchFactor(0, 3);
    side->setStretchFactor(1, 2);

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(m_view);
    split->addWidget(side);
    split->setStretchFactor(0, 1);
    split->setSizes({900, 360});
    column->addWidget(split, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText(tr("Schließen"));
    // Close is routed through reject, which is overridden to ask about unsaved changes before the
    // dialog closes.
    connect(buttons, &QDialogButtonBox::rejected, this, &ReportDesigner::reject);
    column->addWidget(buttons);

    rebuildScene();
    setModified(false);
}

ReportDesigner::~ReportDesigner() = default;

// Finds an action by the object name buildToolBar gave it; an unknown name yields null.
QAction* ReportDesigner::action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

void ReportDesigner::buildToolBar(QWidget* parent, QVBoxLayout* column) {
    auto* bar = new QToolBar(parent);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action gets an object name so that action() can find it later, for example for enabling
    // in updateActions.
    auto add = [&](const char* name, const QString& text, auto&& slot) {
        QAction* action = bar->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add("acNew", tr("Neu"), [this] { newReport(); })->setShortcut(QKeySequence::New);
    add("acOpen", tr("Öffnen…"), [this] { openReport(); })->setShortcut(QKeySequence::Open);
    add("acSave", tr("Speichern"), [this] { save(); })->setShortcut(QKeySequence::Save);
    add("acSaveAs", tr("Speichern unter…"), [this] { saveAs(); });
    bar->addSeparator();
    add("acPageSetup", tr("Seite…"), [this] { editPage(); });

    // Band types are offered through a drop-down button. bands and bandTexts are parallel arrays
    // read with the same index, so both must keep five entries in the same order.
    auto* bandMenu = new QMenu(this);
    const std::pair<const char*, BandType> bands[] = {
        {"acAddReportTitle", BandType::ReportTitle}, {"acAddPageHeader", BandType::PageHeader},
        {"acAddMasterData", BandType::MasterData},   {"acAddSummary", BandType::Summary},
        {"acAddPageFooter", BandType::PageFooter}};
    const QString bandTexts[] = {tr("Berichtstitel"), tr("Seitenkopf"), tr("Datenband"),
                                 tr("Zusammenfassung"), tr("Seitenfuß")};
    for (int i = 0; i < 5; ++i) {
        QAction* action = bandMenu->addAction(bandTexts[i]);
        action->setObjectName(QString::fromLatin1(bands[i].first));
        const BandType type = bands[i].second;
        connect(action, &QAction::triggered, this, [this, type] { addBand(type); });
    }
    auto* bandButton = new QToolButton(bar);
    bandButton->setText(tr("Band"));
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(bandButton);

    const std::tuple<const char*, QString, ObjectKind> objects[] = {
        {"acAddText", tr("Text"), ObjectKind::Text},
        {"acAddLine", tr("Linie"), ObjectKind::Line},
        {"acAddRect", tr("Rechteck"), ObjectKind::Rect},
        {"acAddPicture", tr("Bild"), ObjectKind::Picture},
        {"acAddBarcode", tr("Strichcode"), ObjectKind::Barcode}};
    // The init-capture copies each kind into its own lambda, so every action adds the kind it was
    // built for.
    for (const auto& [name, text, kind] : objects)
        add(name, text, [this, kind = kind] { addObject(kind); });
    add("acDelete", tr("Löschen"), [this] { deleteSelection(); })
        ->setShortcut(QKeySequence::Delete);
    bar->addSeparator();
    // The factors 1.25 and 0.8 are inverses, so one zoom in followed by one zoom out restores the
    // previous scale.
    add("acZoomIn", tr("Vergrößern"), [this] { m_view->scale(1.25, 1.25); })
        ->setShortcut(QKeySequence::ZoomIn);
    add("acZoomOut", tr("Verkleinern"), [this] { m_view->scale(0.8, 0.8); })
        ->setShortcut(QKeySequence::ZoomOut);
    bar->addSeparator();
    add("acPreview", tr("Vorschau"), [this] { preview(); });
    column->addWidget(bar);
}

// The stack holds the hint label at index 0, then the band page, then the object page.
// showProperties switches to a page by widget, and to the hint page by index 0.
QWidget* ReportDesigner::buildProperties() {
    m_properties = new QStackedWidget;
    m_properties->addWidget(new QLabel(tr("Band oder Objekt auswählen")));

    // Band page.
    BandEditors& b = *m_bandEditors;
    b.page = new QWidget;
    b.form = new QFormLayout(b.page);
    b.type = new QLabel;
    b.name = new QLineEdit;
    b.name->setObjectName("bandName");
    b.height = lengthBox();
    b.height->setObjectName("bandHeight");
    b.dataset = new QComboBox;
    b.dataset->setObjectName("bandDataset");
    // Editable, so a band can name a dataset that is not offered; bandEdited stores the current
    // text as typed.
    b.dataset->setEditable(true);
    for (const report::ReportDataset* dataset : m_datasets.all())
        b.dataset->addItem(dataset->name());
    b.form->addRow(tr("Band"), b.type);
    b.form->addRow(tr("Name"), b.name);
    b.form->addRow(tr("Höhe"), b.height);
    b.form->addRow(tr("Datensatz"), b.dataset);
    // All band editors report to bandEdited, which ignores the signals raised while showProperties
    // fills them.
    connect(b.name, &QLineEdit::textEdited, this, &ReportDesigner::bandEdited);
    connect(b.height, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::bandEdited);
    connect(b.dataset, &QComboBox::currentTextChanged, this, &ReportDesigner::bandEdited);
    m_properties->addWidget(b.page);

    // Object page.
    ObjectEditors& o = *m_objectEditors;
    o.page = new QWidget;
    o.form = new QFormLayout(o.page);
    o.kind = new QLabel;
    o.name = new QLineEdit;
    o.x = lengthBox();
    o.y = lengthBox();
    // Width and height may go below zero so that a line can run up or left; objectEdited clamps
    // the size at zero for every other kind.
    o.width = lengthBox(-2000);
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
    // The range starts at 0, where the box shows its special value text in place of a number.
    o.fontSize->setRange(0, 400);
    o.fontSize->setDecimals(1);
    o.fontSize->setSpecialValueText(tr("wie Seite"));
    o.fontSize->setSuffix(" px");
    o.bold = new QCheckBox(tr("Fett"));
    o.italic = new QCheckBox(tr("Kursiv"));
    o.underline = new QCheckBox(tr("Unterstrichen"));
    // The three style boxes share one form row; showProperties shows or hides that row through the
    // bold box's parent widget.
    auto* style = new QWidget;
    auto* styleRow = new QHBoxLayout(style);
    styleRow->setContentsMargins(0, 0, 0, 0);
    for (QCheckBox* box : {o.bold, o.italic, o.underline})
        styleRow->addWidget(box);
    o.align = new QComboBox;
    // Each entry carries its Qt alignment flag as item data. showProperties finds the entry by
    // masking the stored alignment, and objectEdited ORs the horizontal and vertical data back
    // together.
    o.align->addItem(tr("links"), int(Qt::AlignLeft));
    o.align->addItem(tr("zentriert"), int(Qt::AlignHCenter));
    o.align->addItem(tr("rechts"), int(Qt::AlignRight));
    o.align->addItem(tr("Blocksatz"), int(Qt::AlignJustify));
    o.valign = new QComboBox;
    o.valign->addItem(tr("oben"), int(Qt::AlignTop));
    o.valign->addItem(tr("mittig"), int(Qt::AlignVCenter));
    o.valign->addItem(tr("unten"), int(Qt::AlignBottom));
    o.wrap = new QCheckBox(tr("Zeilenumbruch"));
    // The text colour has no clear action; only the fill button allows "no colour", through its
    // context menu.
    o.color = new ColorButton(false);
    o.fill = new ColorButton(true);
    o.frameRow = new QWidget;
    auto* frameLayout = new QHBoxLayout(o.frameRow);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    const QString sides[] = {tr("links"), tr("oben"), tr("rechts"), tr("unten")};
    for (int i = 0; i < 4; ++i) {
        o.frame[i] = new QCheckBox(sides[i]);
        frameLayout->addWidget(o.frame[i]);
    }
    o.lineWidth = lengthBox();
    o.lineWidth->setDecimals(2);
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
    o.form->addRow(QString(), style);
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

    // Every object editor goes to objectEdited, which rewrites the whole object from all editors,
    // not only from the one that changed.
    const auto edited = [this] { objectEdited(); };
    connect(o.name, &QLineEdit::textEdited, this, edited);
    for (QDoubleSpinBox* box : {o.x, o.y, o.width, o.height, o.fontSize, o.lineWidth})
        connect(box, &QDoubleSpinBox::valueChanged, this, edited);
    connect(o.text, &QPlainTextEdit::textChanged, this, edited);
    connect(o.fontFamily, &QComboBox::currentTextChanged, this, edited);
    for (QCheckBox* box : {o.pageFont, o.bold, o.italic, o.underline, o.wrap, o.showText,
                           o.keepAspect, o.frame[0], o.frame[1], o.frame[2], o.frame[3]})
        connect(box, &QCheckBox::toggled, this, edited);
    for (QComboBox* box : {o.align, o.valign, o.barcodeType})
        connect(box, &QComboBox::currentIndexChanged, this, edited);
    // The colour buttons use a plain callback rather than a Qt signal; it runs only on user picks,
    // because setColor fires it only when byUser is true.
    o.color->onChanged = edited;
    o.fill->onChanged = edited;
    connect(o.picture, &QPushButton::clicked, this, &ReportDesigner::choosePicture);
    m_properties->addWidget(o.page);
    return m_properties;
}

// Top-level items are the datasets and a variables node. Only leaf items carry a reference in
// UserRole, so a double-click on a top-level item finds empty data and inserts nothing.
QWidget* ReportDesigner::buildFieldPicker() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(tr("Felder (Doppelklick fügt in den Text ein)")));
    m_fields = new QTreeWidget;
    m_fields->setObjectName("fieldPicker");
    m_fields->setHeaderHidden(true);
    for (const report::ReportDataset* dataset : m_datasets.all()) {
        auto* top = new QTreeWidgetItem(m_fields, {dataset->name()});
        for (const QString& field : dataset->fieldNames()) {
            auto* item = new QTreeWidgetItem(top, {field});
            item->setData(0, Qt::UserRole,
                          report::Expression::fieldReference(dataset->name(), field));
        }
    }
    auto* variables = new QTreeWidgetItem(m_fields, {tr("Variablen")});
    for (const QString& variable : report::Expression::variables()) {
        auto* item = new QTreeWidgetItem(variables, {variable});
        // A variable is inserted wrapped in square brackets: a variable named X becomes [X].
        item->setData(0, Qt::UserRole, "[" + variable + "]");
    }
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString reference = item->data(0, Qt::UserRole).toString();
        if (!reference.isEmpty())
            insertField(reference);
    });
    column->addWidget(m_fields);
    return box;
}

// stable_sort keeps the existing order among bands of equal rank, so several data bands keep their
// relative order.
void ReportDesigner::sortBands() {
    std::stable_sort(m_report.bands.begin(), m_report.bands.end(),
                     [](const Band& a, const Band& b) { return bandRank(a.type) < bandRank(b.type); });
}

// Deletes every scene item and recreates all of them from m_report, so item pointers and m_items
// are valid only until the next rebuild. Bands stack downward from the top margin: each band
// starts below its caption, and the next caption follows after the band's height plus kBandGap.
// For example, a 10 mm band moves the next band down by 10·kDesignUnitsPerMm + 4 + kCaptionHeight
// scene units. m_filling stays set so that signals from the new items are not taken as edits.
void ReportDesigner::rebuildScene() {
    m_filling = true;
    m_scene->clear();
    m_items.clear();
    const report::PageSetup& page = m_report.page;
    const QSizeF paper = page.paperSize() * kDesignUnitsPerMm;
    const double left = page.margins.left() * kDesignUnitsPerMm;
    double y = page.margins.top() * kDesignUnitsPerMm + BandItem::kCaptionHeight;
    QList<BandItem*> bandItems;
    for (int b = 0; b < m_report.bands.size(); ++b) {
        const Band& band = m_report.bands[b];
        auto* bandItem = new BandItem(band, b, page.printableRect().width());
        bandItem->setPos(left, y);
        // A height dragged on a band moves every band below it. The rebuild is queued because
        // running it here would delete the item whose signal is still being delivered.
        connect(bandItem, &BandItem::heightChanged, this, [this](int index, double height) {
            m_report.bands[index].height = height;
            setModified(true);
            QMetaObject::invokeMethod(this, [this] { rebuildScene(); }, Qt::QueuedConnection);
        });
        for (int o = 0; o < band.objects.size(); ++o) {
            auto* item = new ObjectItem(band.objects[o], m_report.page, b, o);
            item->setParentItem(bandItem);
            // Geometry signals raised while items are built or refreshed are ignored. The panel is
            // refreshed only when the moved object is the selected one.
            connect(item, &ObjectItem::geometryEdited, this,
                    [this](int bandIndex, int objectIndex, const QRectF& geometry) {
                        if (m_filling)
                            return;
                        m_report.bands[bandIndex].objects[objectIndex].geometry = geometry;
                        setModified(true);
                        if (bandIndex == m_band && objectIndex == m_object)
                            showProperties();
                    });
            m_items.append(item);
        }
        bandItems.append(bandItem);
        y += band.height * kDesignUnitsPerMm + kBandGap + BandItem::kCaptionHeight;
    }
    // The drawn sheet grows past the paper height when the bands need more room, so no band falls
    // below the sheet.
    const double height = std::max(paper.height(), y + page.margins.bottom() * kDesignUnitsPerMm);
    auto* sheet = m_scene->addRect(0, 0, paper.width(), height, QPen(Qt::black, 0), Qt::white);
    // Negative Z values keep the white sheet, and the dotted printable area above it, behind every
    // band and object item.
    sheet->setZValue(-10);
    auto* printable = m_scene->addRect(
        QRectF(left, page.margins.top() * kDesignUnitsPerMm, page.printableRect().width() * kDesignUnitsPerMm,
               height - (page.margins.top() + page.margins.bottom()) * kDesignUnitsPerMm),
        QPen(QColor(0xc0, 0xc8, 0xd0), 0, Qt::DotLine));
    printable->setZValue(-9);
    for (BandItem* item : bandItems)
        m_scene->addItem(item);
    // Leaves 20 scene units of margin on each side of the sheet, so its edges stay visible.
    m_scene->setSceneRect(QRectF(-20, -20, paper.width() + 40, height + 40));

    // Keep the selection across the rebuild.
    if (m_band >= m_report.bands.size())
        m_band = -1, m_object = -1;
    // An object index past the end of its band falls back to selecting the band alone.
    if (m_band >= 0 && m_object >= m_report.bands[m_band].objects.size())
        m_object = -1;
    // At most one item ends up selected: the object when m_object is set, otherwise the band at
    // m_band, and none when m_band is -1.
    for (ObjectItem* item : m_items)
        item->setSelected(item->band() == m_band && item->index() == m_object);
    for (BandItem* item : bandItems)
        item->setSelected(m_object < 0 && item->index() == m_band);
    m_filling = false;
    showProperties();
    updateActions();
}

// A selection made by index goes through a full rebuild, so the scene selection and the panel
// agree.
void ReportDesigner::select(int band, int object) {
    m_band = band;
    m_object = object;
    rebuildScene();
}

// Returns a pointer into m_report; any change to the band list or to that band's object list makes
// it stale.
ReportObject* ReportDesigner::currentObject() {
    if (m_band < 0 || m_object < 0)
        return nullptr;
    return &m_report.bands[m_band].objects[m_object];
}

Band* ReportDesigner::currentBand() { return m_band < 0 ? nullptr : &m_report.bands[m_band]; }

// Chooses the panel by the selection: an object wins over its band, and with neither selected the
// hint page is shown. m_filling is held while the editors are set, so their change signals do not
// write back into the template.
void ReportDesigner::showProperties() {
    m_filling = true;
    if (const ReportObject* object = currentObject()) {
        ObjectEditors& o = *m_objectEditors;
        const ObjectKind kind = object->kind;
        const bool text = kind == ObjectKind::Text;
        const bool textual = text || kind == ObjectKind::Barcode;
        o.kind->setText(report::objectKindName(kind));
        o.name->setText(object->name);
        o.x->setValue(object->geometry.x());
        o.y->setValue(object->geometry.y());
        o.width->setValue(object->geometry.width());
        o.height->setValue(object->geometry.height());
        // The text is replaced only when it differs, so a refresh does not reset the cursor or the
        // undo history of text that is already current.
        if (o.text->toPlainText() != object->text)
            o.text->setPlainText(object->text);
        // An empty family means the page font. The box then shows the page's family, disabled, and
        // the page-font box is ticked.
        o.fontFamily->setCurrentText(object->fontFamily.isEmpty() ? m_report.page.fontFamily
                                                                  : object->fontFamily);
        o.pageFont->setChecked(object->fontFamily.isEmpty());
        o.fontFamily->setEnabled(!object->fontFamily.isEmpty());
        o.fontSize->setValue(object->fontSize);
        o.bold->setChecked(object->bold);
        o.italic->setChecked(object->italic);
        o.underline->setChecked(object->underline);
        // Masks split the stored alignment into its horizontal and vertical parts; findData gives
        // -1 for a flag not offered, which leaves that combo with no current entry.
        o.align->setCurrentIndex(
            o.align->findData(int(object->alignment & Qt::AlignHorizontal_Mask)));
        o.valign->setCurrentIndex(o.valign->findData(int(object->alignment & Qt::AlignVertical_Mask)));
        o.wrap->setChecked(object->wordWrap);
        o.color->setColor(object->color);
        o.fill->setColor(object->fill);
        // The bit order matches the check boxes: left, top, right, bottom.
        const int bits[] = {report::FrameLeft, report::FrameTop, report::FrameRight,
                            report::FrameBottom};
        for (int i = 0; i < 4; ++i)
            o.frame[i]->setChecked(object->frame & bits[i]);
        o.lineWidth->setValue(object->lineWidth);
        o.barcodeType->setCurrentText(object->barcodeType);
        o.showText->setChecked(object->showText);
        o.keepAspect->setChecked(object->keepAspect);

        // Row visibility by kind: content for text and barcode; font, style, alignment, wrap and
        // frame only for text; fill for text and rectangles; colour for all but pictures; line
        // width for text, lines and rectangles.
        for (QWidget* w : std::initializer_list<QWidget*>{o.text, o.textError})
            o.form->setRowVisible(w, textual);
        for (QWidget* w : std::initializer_list<QWidget*>{o.fontFamily, o.pageFont, o.fontSize,
                                                         o.bold->parentWidget(), o.align,
                                                         o.valign, o.wrap, o.frameRow})
            o.form->setRowVisible(w, text);
        o.form->setRowVisible(o.fill, text || kind == ObjectKind::Rect);
        o.form->setRowVisible(o.color, kind != ObjectKind::Picture);
        o.form->setRowVisible(o.lineWidth, kind != ObjectKind::Picture && kind != ObjectKind::Barcode);
        o.form->setRowVisible(o.barcodeType, kind == ObjectKind::Barcode);
        o.form->setRowVisible(o.showText, kind == ObjectKind::Barcode);
        o.form->setRowVisible(o.picture, kind == ObjectKind::Picture);
        o.form->setRowVisible(o.keepAspect, kind == ObjectKind::Picture);
        m_properties->setCurrentWidget(o.page);
    } else if (const Band* band = currentBand()) {
        BandEditors& b = *m_bandEditors;
        b.type->setText(report::bandTypeName(band->type));
        b.name->setText(band->name);
        b.height->setValue(band->height);
        b.dataset->setCurrentText(band->dataset);
        b.form->setRowVisible(b.dataset, band->type == BandType::MasterData);
        m_properties->setCurrentWidget(b.page);
    } else {
        m_properties->setCurrentIndex(0);
    }
    m_filling = false;
    updateActions();
}

// Writes every editor value back into the selected object, then pushes the object into its scene
// item. It does nothing while m_filling is set or when nothing is selected. Example: a rectangle
// given width -5 is stored with width 0 through expandedTo, while a line keeps -5.
void ReportDesigner::objectEdited() {
    ReportObject* object = currentObject();
    if (m_filling || !object)
        return;
    const ObjectEditors& o = *m_objectEditors;
    object->name = o.name->text();
    object->geometry = QRectF(o.x->value(), o.y->value(), o.width->value(), o.height->value());
    if (object->kind != ObjectKind::Line)
        object->geometry = QRectF(object->geometry.topLeft(),
                                  object->geometry.size().expandedTo(QSizeF(0, 0)));
    // The content is parsed only to show the error under the text box; the text is stored even
    // when parsing fails, and a successful parse clears the message.
    if (object->kind == ObjectKind::Text || object->kind == ObjectKind::Barcode) {
        object->text = o.text->toPlainText();
        QString problem;
        try {
            report::Expression::parse(object->text);
        } catch (const support::Error& error) {
            problem = error.text();
        }
        o.textError->setText(problem);
    }
    o.fontFamily->setEnabled(!o.pageFont->isChecked());
    // A ticked page-font box stores an empty family, which showProperties reads back as "use the
    // page font".
    object->fontFamily = o.pageFont->isChecked() ? QString() : o.fontFamily->currentText();
    object->fontSize = o.fontSize->value();
    object->bold = o.bold->isChecked();
    object->italic = o.italic->isChecked();
    object->underline = o.underline->isChecked();
    // The two combos' flags are ORed together; for example, right with bottom gives AlignRight |
    // AlignBottom.
    object->alignment = Qt::Alignment(o.align->currentData().toInt() | o.valign->currentData().toInt());
    object->wordWrap = o.wrap->isChecked();
    object->color = o.color->color();
    object->fill = o.fill->color();
    const int bits[] = {report::FrameLeft, report::FrameTop, report::FrameRight,
                        report::FrameBottom};
    // The frame is rebuilt from zero so that unticked sides clear their bits.
    object->frame = 0;
    for (int i = 0; i < 4; ++i)
        if (o.frame[i]->isChecked())
            object->frame |= bits[i];
    object->lineWidth = o.lineWidth->value();
    object->barcodeType = o.barcodeType->currentText();
    object->showText = o.showText->isChecked();
    object->keepAspect = o.keepAspect->isChecked();
    for (ObjectItem* item : m_items) {
        if (item->band() == m_band && item->index() == m_object) {
            m_filling = true; // the item's move echo is no edit
            item->setObject(*object);
            m_filling = false;
        }
    }
    setModified(true);
}

// Writes the band page back into the selected band. It is ignored while an object is selected,
// because the band page is not the one shown then. Only a data band takes the dataset text; other
// types keep what they had.
void ReportDesigner::bandEdited() {
    Band* band = currentBand();
    if (m_filling || !band || m_object >= 0)
        return;
    const BandEditors& b = *m_bandEditors;
    band->name = b.name->text();
    band->height = b.height->value();
    if (band->type == BandType::MasterData)
        band->dataset = b.dataset->currentText();
    setModified(true);
    // Heights move every band below; rebuild once the editor's signal has returned.
    QMetaObject::invokeMethod(this, [this] { rebuildScene(); }, Qt::QueuedConnection);
}

void ReportDesigner::addBand(BandType type) {
    Band band;
    band.type = type;
    // Default heights in millimetres: 6 for a data band, 25 for the report title, and 10 for the
    // other types.
    band.height = type == BandType::MasterData ? 6 : type == BandType::ReportTitle ? 25 : 10;
    if (type == BandType::MasterData)
        band.dataset = QStringLiteral("Werte");
    band.name = uniqueName(report::bandTypeName(type));
    // After the last band of the same or an earlier rank.
    int at = 0;
    // Example: with bands [title, header, data, footer] (ranks 0, 1, 2, 4), a summary (rank 3)
    // passes the first three and stops at the footer, landing at index 3; a second data band lands
    // after the existing one.
    while (at < m_report.bands.size() && bandRank(m_report.bands[at].type) <= bandRank(type))
        ++at;
    m_report.bands.insert(at, band);
    m_band = at;
    m_object = -1;
    setModified(true);
    rebuildScene();
}

// Needs a selected band. The new object is appended to that band's list and becomes the selection.
// Geometry is in millimetres within the band; the default line starts 1 mm down with zero height,
// so it is horizontal.
void ReportDesigner::addObject(ObjectKind kind) {
    if (m_band < 0)
        return;
    ReportObject object;
    object.kind = kind;
    object.name = uniqueName(report::objectKindName(kind));
    switch (kind) {
    case ObjectKind::Text:
        object.geometry = QRectF(0, 0, 40, 6);
        object.text = tr("Text");
        break;
    case ObjectKind::Line:
        object.geometry = QRectF(0, 1, 50, 0);
        break;
    case ObjectKind::Rect:
        object.geometry = QRectF(0, 0, 30, 10);
        break;
    case ObjectKind::Picture:
        object.geometry = QRectF(0, 0, 30, 20);
        break;
    case ObjectKind::Barcode:
        object.geometry = QRectF(0, 0, 50, 15);
        // A new barcode starts with a reference to the field SERIENNUMMER of the dataset Messung.
        object.text = report::Expression::fieldReference("Messung", "SERIENNUMMER");
        break;
    }
    Band& band = m_report.bands[m_band];
    band.objects.append(object);
    m_object = int(band.objects.size()) - 1;
    setModified(true);
    rebuildScene();
    // A picture object opens the file chooser at once; if the user cancels, the object stays with
    // no image data.
    if (kind == ObjectKind::Picture)
        choosePicture();
}

// With an object selected, only that object is removed and its band stays selected. Otherwise the
// whole band and its objects go, and m_band then points at the band that moved into its place, or
// becomes -1 if the last band was removed.
void ReportDesigner::deleteSelection() {
    if (m_band < 0)
        return;
    if (m_object >= 0)
        m_report.bands[m_band].objects.removeAt(m_object);
    else
        m_report.bands.removeAt(m_band);
    m_object = -1;
    if (m_band >= m_report.bands.size())
        m_band = -1;
    setModified(true);
    rebuildScene();
}

// Inserting into the editor fires textChanged, so objectEdited stores and reparses the new text.
// Objects other than text and barcode ignore the field picker.
void ReportDesigner::insertField(const QString& reference) {
    const ReportObject* object = currentObject();
    if (!object || (object->kind != ObjectKind::Text && object->kind != ObjectKind::Barcode))
        return;
    m_objectEditors->text->insertPlainText(reference);
    m_objectEditors->text->setFocus();
}

// Opens the chooser in the template's folder. The bytes are kept only if QImage can decode them,
// so an unreadable file or a failed open, which gives empty bytes, shows a warning and leaves the
// previous image in place.
void ReportDesigner::choosePicture() {
    ReportObject* object = currentObject();
    if (!object || object->kind != ObjectKind::Picture)
        return;
    const QString file = support::prompts().chooseOpenFile(
        tr("Bild laden"), QFileInfo(m_fileName).path(), tr("Bilder (*.png *.jpg *.jpeg *.bmp)"));
    if (file.isEmpty())
        return;
    QFile input(file);
    const QByteArray bytes = input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
    if (QImage::fromData(bytes).isNull()) {
        support::prompts().message(windowTitle(), tr("%1 ist kein lesbares Bild.").arg(file),
                                   support::UserPrompts::Icon::Warning);
        return;
    }
    // The file's bytes are stored as read, not as a re-encoded image.
    object->imageData = bytes;
    setModified(true);
    rebuildScene();
}

// Capitalises the first letter of the stem and appends the first number, counting from 1, that no
// band or object uses. Bands and objects share one name space, so with Text1 and Text2 taken, the
// stem "text" gives Text3.
QString ReportDesigner::uniqueName(const QString& stem) const {
    QString base = stem;
    base[0] = base[0].toUpper();
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        bool used = false;
        for (const Band& band : m_report.bands) {
            used = used || band.name == candidate;
            for (const ReportObject& object : band.objects)
                used = used || object.name == candidate;
        }
        if (!used)
            return candidate;
    }
}

// The object and delete actions need a selected band. Title, header, summary and footer are
// disabled whenever m_report.band(type) tests true; the data band entry is not in this list, so it
// stays enabled.
void ReportDesigner::updateActions() {
    for (const char* name : {"acAddText", "acAddLine", "acAddRect", "acAddPicture", "acAddBarcode"})
        action(name)->setEnabled(m_band >= 0);
    action("acDelete")->setEnabled(m_band >= 0);
    const std::pair<const char*, BandType> single[] = {{"acAddReportTitle", BandType::ReportTitle},
                                                       {"acAddPageHeader", BandType::PageHeader},
                                                       {"acAddSummary", BandType::Summary},
                                                       {"acAddPageFooter", BandType::PageFooter}};
    for (const auto& [name, type] : single)
        action(name)->setEnabled(!m_report.band(type));
}

// The title shows the file name, or a placeholder for an unsaved template, and gets a trailing "
// *" while modified.
void ReportDesigner::setModified(bool modified) {
    m_modified = modified;
    const QString name =
        m_fileName.isEmpty() ? tr("Neuer Bericht") : QFileInfo(m_fileName).fileName();
    setWindowTitle(tr("Druckvorlage gestalten – %1%2").arg(name, modified ? " *" : ""));
}

// Without a file name, this hands over to saveAs, which sets the name and calls back here. A
// read-back or write error is shown and returns false, and the template stays marked modified.
bool ReportDesigner::save() {
    if (m_fileName.isEmpty())
        return saveAs();
    try {
        // Saving only what reads back keeps every saved template printable.
        report::ReportTemplate::fromXml(m_report.toXml(), QFileInfo(m_fileName).fileName());
        m_report.save(m_fileName);
    } catch (const support::Error& error) {
        support::prompts().message(windowTitle(), error.text(), support::UserPrompts::Icon::Error);
        return false;
    }
    setModified(false);
    return true;
}

// A name without a suffix gets ".fr3". If the save fails, the previous file name is restored and
// the template stays marked modified, so a later Save does not write to the path that failed.
bool ReportDesigner::saveAs() {
    const QString folder = ReportPrinting::templateFolder(m_fileName);
    QString file = support::prompts().chooseSaveFile(tr("Druckvorlage speichern"), folder,
                                                     ReportPrinting::templateFilter());
    if (file.isEmpty())
        return false;
    if (QFileInfo(file).suffix().isEmpty())
        file += ".fr3";
    const QString previous = m_fileName;
    m_fileName = file;
    if (save())
        return true;
    m_fileName = previous;
    setModified(true);
    return false;
}

// Returns true when the current template may be dropped: nothing changed, the user declined to
// save, or the save succeeded. Cancel, or a failed save, returns false.
bool ReportDesigner::confirmDiscard() {
    if (!m_modified)
        return true;
    switch (support::prompts().ask(windowTitle(), tr("Änderungen an der Druckvorlage speichern?"),
                                   support::UserPrompts::Icon::Question, true)) {
    case support::UserPrompts::Answer::Yes:
        return save();
    case support::UserPrompts::Answer::No:
        return true;
    default:
        return false;
    }
}

// Close and Escape both arrive here; the dialog stays open when confirmDiscard returns false.
void ReportDesigner::reject() {
    if (confirmDiscard())
        QDialog::reject();
}

// The selection is cleared before the rebuild, because indices into the old template would be out
// of range.
void ReportDesigner::newReport() {
    if (!confirmDiscard())
        return;
    m_report = report::ReportTemplate::empty();
    m_fileName.clear();
    m_band = m_object = -1;
    setModified(false);
    rebuildScene();
}

// Loaded bands are sorted, since a file may list them out of rank order. A load error keeps the
// current template and file name.
void ReportDesigner::openReport() {
    if (!confirmDiscard())
        return;
    const QString folder = ReportPrinting::templateFolder(m_fileName);
    const QString file = support::prompts().chooseOpenFile(tr("Druckvorlage öffnen"), folder,
                                                           ReportPrinting::templateFilter());
    if (file.isEmpty())
        return;
    try {
        m_report = report::ReportTemplate::load(file);
    } catch (const support::Error& error) {
        support::prompts().message(windowTitle(), error.text(), support::UserPrompts::Icon::Error);
        return;
    }
    m_fileName = file;
    m_band = m_object = -1;
    sortBands();
    setModified(false);
    rebuildScene();
}

// Edits a copy of the page setup, so a cancelled dialog or refused margins leave m_report
// untouched. A paper name that paperFromName does not recognise falls back to A4.
void ReportDesigner::editPage() {
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Seite einrichten"));
    auto* form = new QFormLayout(&dialog);
    auto* paper = new QComboBox;
    paper->addItems(report::paperNames());
    paper->setCurrentText(QPageSize::key(m_report.page.paper));
    auto* orientation = new QComboBox;
    orientation->addItem(tr("Hochformat"), int(QPageLayout::Portrait));
    orientation->addItem(tr("Querformat"), int(QPageLayout::Landscape));
    orientation->setCurrentIndex(m_report.page.orientation == QPageLayout::Portrait ? 0 : 1);
    // Margin boxes in the order left, top, right, bottom, the same order the QMarginsF constructor
    // takes.
    QDoubleSpinBox* margins[4] = {lengthBox(), lengthBox(), lengthBox(), lengthBox()};
    margins[0]->setValue(m_report.page.margins.left());
    margins[1]->setValue(m_report.page.margins.top());
    margins[2]->setValue(m_report.page.margins.right());
    margins[3]->setValue(m_report.page.margins.bottom());
    QComboBox* font = fontFamilyBox();
    font->setCurrentText(m_report.page.fontFamily);
    auto* size = new QDoubleSpinBox;
    size->setRange(1, 400);
    size->setSuffix(" px");
    size->setValue(m_report.page.fontSize);
    form->addRow(tr("Papier"), paper);
    form->addRow(tr("Ausrichtung"), orientation);
    form->addRow(tr("Rand links"), margins[0]);
    form->addRow(tr("Rand oben"), margins[1]);
    form->addRow(tr("Rand rechts"), margins[2]);
    form->addRow(tr("Rand unten"), margins[3]);
    form->addRow(tr("Schrift"), font);
    form->addRow(tr("Schriftgröße"), size);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    report::PageSetup page = m_report.page;
    page.paper = report::paperFromName(paper->currentText()).value_or(QPageSize::A4);
    page.orientation = QPageLayout::Orientation(orientation->currentData().toInt());
    page.margins = QMarginsF(margins[0]->value(), margins[1]->value(), margins[2]->value(),
                             margins[3]->value());
    page.fontFamily = font->currentText();
    page.fontSize = size->value();
    // The printable area must be at least 10 mm in each direction; otherwise the change is refused
    // with a warning and the old page setup is kept.
    if (page.printableRect().width() < 10 || page.printableRect().height() < 10) {
        support::prompts().message(dialog.windowTitle(),
                                   tr("Die Ränder lassen keinen Platz auf dem Papier."),
                                   support::UserPrompts::Icon::Warning);
        return;
    }
    m_report.page = page;
    setModified(true);
    rebuildScene();
}

// Prepares the current template against the live datasets and shows the result. A support::Error
// from preparing or from the preview is shown as a message, and the designer stays open.
void ReportDesigner::preview() {
    try {
        ReportPreviewDialog dialog(report::prepareReport(m_report, m_datasets.all()), this);
        dialog.exec();
    } catch (const support::Error& error) {
        support::prompts().message(windowTitle(), error.text(), support::UserPrompts::Icon::Error);
    }
}

} // namespace output
