/*
 * Runs a modal designer over its own copy of a report template, drawing it as a graphics scene in
 * which band items hold object items as children. The selection is kept as two indexes, m_band and
 * m_object: m_object -1 means the band itself is selected, and both -1 means nothing is. Edits
 * reach m_report in two ways: scene items report drags and resizes through geometryEdited and
 * heightChanged, and the property panel announces edits that objectEdited and bandEdited copy
 * back. Structural changes such as adding, deleting, loading or page setup alter m_report first
 * and then call rebuildScene, which recreates every item, restores the selection and refreshes the
 * panel and the actions. m_rebuilding tells item handlers to ignore signals caused by the code
 * itself rather than by the user.
 */
#include "report/ui/ReportDesigner.h"

#include "report/Expression.h"
#include "report/SeriesDatasets.h"
#include "report/ui/DesignerItems.h"
#include "report/ui/DesignerProperties.h"
#include "report/ui/ReportPreview.h"
#include "report/ui/ReportPrinting.h"
#include "support/Error.h"
#include "support/UserPrompts.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace report {

using report::Band;
using report::BandType;
using report::ObjectKind;
using report::ReportObject;

namespace {

// Added once per band in rebuildScene, on top of the band's height and the next caption's height.
constexpr double kBandGap = 4; // scene units between a band and the next band's caption

// Bands are kept in the order the page shows them.
int bandRank(BandType type) {
    // The rank drives both sortBands and the insertion point in addBand, so the canvas order
    // always follows this list.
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
    // An enum value outside the listed cases is ranked like master data, in the middle of the
    // page.
    return 2;
}

} // namespace

// The order of construction matters: bands are sorted before any item indexes them, the toolbar
// must exist before rebuildScene because updateActions finds actions by name, and m_properties
// must exist before showProperties runs.
ReportDesigner::ReportDesigner(report::ReportTemplate report, QString fileName,
                               const report::SeriesDatasets& datasets, QWidget* parent)
    : QDialog(parent), m_report(std::move(report)), m_fileName(std::move(fileName)),
      m_datasets(datasets) {
    setObjectName("ReportDesigner");
    setModal(true);
    resize(1280, 860);
    sortBands();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    buildToolBar(this, column);

    m_scene = new QGraphicsScene(this);
    m_scene->setBackgroundBrush(QColor(0x8a, 0x94, 0x9e));
    m_view = new QGraphicsView(m_scene);
    m_view->setObjectName("DesignerCanvas");
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setDragMode(QGraphicsView::RubberBandDrag);
    m_view->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Only a single selected item changes the current indexes; an empty selection or a rubber-band
    // selection of several items keeps the previous ones.
    connect(m_scene, &QGraphicsScene::selectionChanged, this, [this] {
        const auto selected = m_scene->selectedItems();
        if (selected.size() != 1)
            return;
        // Selecting an object also sets its band, so addObject then adds to that object's band.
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
    connect(buttons, &QDialogButtonBox::rejected, this, &ReportDesigner::reject);
    column->addWidget(buttons);

    rebuildScene();
    setModified(false);
}

ReportDesigner::~ReportDesigner() {
    // The scene outlives this object's members (it is deleted with the children) and reports
    // selection changes while it removes its items: nothing here may answer them.
    disconnect(m_scene, nullptr, this, nullptr);
}

// findChild searches by object name through all children; updateActions dereferences the result,
// so each name passed must be one set in buildToolBar.
QAction* ReportDesigner::action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

void ReportDesigner::buildToolBar(QWidget* parent, QVBoxLayout* column) {
    auto* bar = new QToolBar(parent);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action gets an object name so that action() and updateActions can find it again later.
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

    auto* bandMenu = new QMenu(this);
    // These names must match the list in updateActions; master data has no entry there, so that
    // band can be added more than once.
    const std::pair<const char*, BandType> bands[] = {{"acAddReportTitle", BandType::ReportTitle},
                                                      {"acAddPageHeader", BandType::PageHeader},
                                                      {"acAddMasterData", BandType::MasterData},
                                                      {"acAddSummary", BandType::Summary},
                                                      {"acAddPageFooter", BandType::PageFooter}};
    for (const auto& [name, type] : bands) {
        QAction* action = bandMenu->addAction(bandTypeCaption(type));
        action->setObjectName(QString::fromLatin1(name));
        // The structured binding is copied into a named capture, because C++17 lambdas cannot
        // capture a structured binding directly.
        connect(action, &QAction::triggered, this, [this, type = type] { addBand(type); });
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
    for (const auto& [name, text, kind] : objects)
        add(name, text, [this, kind = kind] { addObject(kind); });
    add("acDelete", tr("Löschen"), [this] {
        deleteSelection();
    })->setShortcut(QKeySequence::Delete);
    bar->addSeparator();
    // Zooming in by 1.25 and out by 0.8 multiply to 1, so each step undoes the other exactly.
    add("acZoomIn", tr("Vergrößern"), [this] {
        m_view->scale(1.25, 1.25);
    })->setShortcut(QKeySequence::ZoomIn);
    add("acZoomOut", tr("Verkleinern"), [this] {
        m_view->scale(0.8, 0.8);
    })->setShortcut(QKeySequence::ZoomOut);
    bar->addSeparator();
    add("acPreview", tr("Vorschau"), [this] { preview(); });
    column->addWidget(bar);
}

QWidget* ReportDesigner::buildProperties() {
    QStringList datasetNames;
    for (const report::ReportDataset* dataset : m_datasets.all())
        datasetNames << dataset->name();
    // The dataset names are passed so the band editors can offer the datasets a master-data band
    // may bind to.
    m_properties = new DesignerProperties(datasetNames);
    connect(m_properties, &DesignerProperties::objectEdited, this, &ReportDesigner::objectEdited);
    connect(m_properties, &DesignerProperties::bandEdited, this, &ReportDesigner::bandEdited);
    connect(m_properties, &DesignerProperties::pictureRequested, this,
            &ReportDesigner::choosePicture);
    return m_properties;
}

QWidget* ReportDesigner::buildFieldPicker() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(tr("Felder (Doppelklick fügt in den Text ein)")));
    m_fields = new QTreeWidget;
    m_fields->setObjectName("fieldPicker");
    m_fields->setHeaderHidden(true);
    // Field items carry their expression reference in Qt::UserRole; the dataset headers carry
    // none.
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
        // Variables are inserted in square brackets, for example a variable named Page becomes
        // "[Page]".
        item->setData(0, Qt::UserRole, "[" + variable + "]");
    }
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString reference = item->data(0, Qt::UserRole).toString();
        // Header items have no stored reference, so double-clicking them inserts nothing.
        if (!reference.isEmpty())
            insertField(reference);
    });
    column->addWidget(m_fields);
    return box;
}

void ReportDesigner::sortBands() {
    // The sort is stable, so two master-data bands keep the order in which they were loaded or
    // added.
    std::stable_sort(
        m_report.bands.begin(), m_report.bands.end(),
        [](const Band& a, const Band& b) { return bandRank(a.type) < bandRank(b.type); });
}

void ReportDesigner::rebuildScene() {
    m_rebuilding = true;
    // clear() deletes every item, which leaves the pointers in m_items dangling until the list is
    // cleared on the next line.
    m_scene->clear();
    m_items.clear();
    const report::PageSetup& page = m_report.page;
    const QSizeF paper = page.paperSize() * kDesignUnitsPerMm;
    const double left = page.margins.left() * kDesignUnitsPerMm;
    // y is the top of the next band's body in scene units. With a top margin m and two bands of
    // heights 10 and 6, the second band starts at m*k + caption + 10*k + 4 + caption, where k is
    // kDesignUnitsPerMm.
    double y = page.margins.top() * kDesignUnitsPerMm + BandItem::kCaptionHeight;
    QList<BandItem*> bandItems;
    for (int b = 0; b < m_report.bands.size(); ++b) {
        const Band& band = m_report.bands[b];
        auto* bandItem = new BandItem(band, b, page.printableRect().width());
        bandItem->setPos(left, y);
        connect(bandItem, &BandItem::heightChanged, this, [this](int index, double height) {
            m_report.bands[index].height = height;
            setModified(true);
            // The rebuild is queued because clear() would delete the band item that is still
            // emitting this signal.
            QMetaObject::invokeMethod(
                this, [this] { rebuildScene(); }, Qt::QueuedConnection);
        });
        for (int o = 0; o < band.objects.size(); ++o) {
            auto* item = new ObjectItem(band.objects[o], m_report.page, b, o);
            item->setParentItem(bandItem);
            connect(item, &ObjectItem::geometryEdited, this,
                    [this](int bandIndex, int objectIndex, const QRectF& geometry) {
                        // This ignores geometry echoes that come from creating an item or from
                        // setObject, rather than from the user moving it.
                        if (m_rebuilding)
                            return;
                        m_report.bands[bandIndex].objects[objectIndex].geometry = geometry;
                        setModified(true);
                        // The panel is refreshed only for the selected object, so its position
                        // fields follow a drag.
                        if (bandIndex == m_band && objectIndex == m_object)
                            showProperties();
                    });
            m_items.append(item);
        }
        bandItems.append(bandItem);
        y += band.height * kDesignUnitsPerMm + kBandGap + BandItem::kCaptionHeight;
    }
    // The sheet is at least one paper high and grows when the bands run past the bottom margin.
    const double height = std::max(paper.height(), y + page.margins.bottom() * kDesignUnitsPerMm);
    auto* sheet = m_scene->addRect(0, 0, paper.width(), height, QPen(Qt::black, 0), Qt::white);
    // Negative z-values keep the sheet and the dotted printable frame behind the bands added
    // below.
    sheet->setZValue(-10);
    auto* printable = m_scene->addRect(
        QRectF(left, page.margins.top() * kDesignUnitsPerMm,
               page.printableRect().width() * kDesignUnitsPerMm,
               height - (page.margins.top() + page.margins.bottom()) * kDesignUnitsPerMm),
        QPen(QColor(0xc0, 0xc8, 0xd0), 0, Qt::DotLine));
    printable->setZValue(-9);
    // Bands are added only after their objects were parented to them, so each whole subtree enters
    // the scene at once.
    for (BandItem* item : bandItems)
        m_scene->addItem(item);
    m_scene->setSceneRect(QRectF(-20, -20, paper.width() + 40, height + 40));

    // Keep the selection across the rebuild.
    if (m_band >= m_report.bands.size())
        m_band = -1, m_object = -1;
    // Indexes left over from before a delete or load are clamped so that currentObject and
    // currentBand never index past the end.
    if (m_band >= 0 && m_object >= m_report.bands[m_band].objects.size())
        m_object = -1;
    // setSelected fires selectionChanged, whose handler sets the same indexes it found here.
    for (ObjectItem* item : m_items)
        item->setSelected(item->band() == m_band && item->index() == m_object);
    for (BandItem* item : bandItems)
        item->setSelected(m_object < 0 && item->index() == m_band);
    m_rebuilding = false;
    showProperties();
    updateActions();
}

// Setting the indexes alone does nothing visible; the rebuild applies them to the items and to the
// panel.
void ReportDesigner::select(int band, int object) {
    m_band = band;
    m_object = object;
    rebuildScene();
}

// The pointer points into m_report.bands and becomes invalid after any insert or remove in the
// bands or their objects.
ReportObject* ReportDesigner::currentObject() {
    if (m_band < 0 || m_object < 0)
        return nullptr;
    return &m_report.bands[m_band].objects[m_object];
}

Band* ReportDesigner::currentBand() {
    return m_band < 0 ? nullptr : &m_report.bands[m_band];
}

void ReportDesigner::showProperties() {
    // The object is checked first because m_band stays set while an object is selected.
    if (const ReportObject* object = currentObject())
        m_properties->showObject(*object, m_report.page);
    else if (const Band* band = currentBand())
        m_properties->showBand(*band);
    else
        m_properties->showNothing();
    updateActions();
}

void ReportDesigner::objectEdited() {
    ReportObject* object = currentObject();
    if (!object)
        return;
    // The editors' values are copied into the template first; the graphics item is then updated
    // from that copy.
    m_properties->applyTo(*object);
    for (ObjectItem* item : m_items) {
        if (item->band() == m_band && item->index() == m_object) {
            // Only the matching item is updated; the scene is not rebuilt, so the item being
            // edited keeps its place and the editor keeps focus.
            m_rebuilding = true; // the item's move echo is no edit
            item->setObject(*object);
            m_rebuilding = false;
        }
    }
    setModified(true);
}

void ReportDesigner::bandEdited() {
    Band* band = currentBand();
    // Band edits are ignored while an object is selected, because the panel then shows object
    // editors.
    if (!band || m_object >= 0)
        return;
    m_properties->applyTo(*band);
    setModified(true);
    // Heights move every band below; rebuild once the editor's signal has returned.
    QMetaObject::invokeMethod(
        this, [this] { rebuildScene(); }, Qt::QueuedConnection);
}

void ReportDesigner::addBand(BandType type) {
    Band band;
    band.type = type;
    // New bands are 6 high for master data, 25 for a report title and 10 otherwise.
    band.height = type == BandType::MasterData ? 6 : type == BandType::ReportTitle ? 25 : 10;
    if (type == BandType::MasterData)
        band.dataset = QStringLiteral("Werte");
    band.name = uniqueName(report::bandTypeName(type));
    // After the last band of the same or an earlier rank.
    int at = 0;
    // Example: with bands Title, Header, Master and Footer, adding a Summary (rank 3) steps past
    // ranks 0, 1 and 2 and stops at index 3, just before the Footer.
    while (at < m_report.bands.size() && bandRank(m_report.bands[at].type) <= bandRank(type))
        ++at;
    m_report.bands.insert(at, band);
    m_band = at;
    m_object = -1;
    setModified(true);
    rebuildScene();
}

void ReportDesigner::addObject(ObjectKind kind) {
    // A band must be selected; the toolbar disables these actions when none is.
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
        object.text = report::Expression::fieldReference("Messung", "SERIENNUMMER");
        break;
    }
    Band& band = m_report.bands[m_band];
    band.objects.append(object);
    m_object = int(band.objects.size()) - 1;
    setModified(true);
    // The rebuild comes first so the new object is current when choosePicture looks it up; if the
    // user cancels, the picture object stays without an image.
    rebuildScene();
    if (kind == ObjectKind::Picture)
        choosePicture();
}

void ReportDesigner::deleteSelection() {
    if (m_band < 0)
        return;
    // Removing a band also removes all of its objects.
    if (m_object >= 0)
        m_report.bands[m_band].objects.removeAt(m_object);
    else
        m_report.bands.removeAt(m_band);
    m_object = -1;
    // m_band is kept when still valid, so deleting band 1 of three selects the former band 2,
    // while deleting the last band clears the selection.
    if (m_band >= m_report.bands.size())
        m_band = -1;
    setModified(true);
    rebuildScene();
}

void ReportDesigner::insertField(const QString& reference) {
    const ReportObject* object = currentObject();
    // Only text and bar-code objects have content editors for a reference to go into.
    if (!object || (object->kind != ObjectKind::Text && object->kind != ObjectKind::Barcode))
        return;
    // The reference goes in at the editor's cursor, so it can be placed inside existing text.
    m_properties->textEditor()->insertPlainText(reference);
    m_properties->textEditor()->setFocus();
}

void ReportDesigner::choosePicture() {
    ReportObject* object = currentObject();
    if (!object || object->kind != ObjectKind::Picture)
        return;
    const QString file = support::prompts().chooseOpenFile(
        tr("Bild laden"), QFileInfo(m_fileName).path(), tr("Bilder (*.png *.jpg *.jpeg)"));
    if (file.isEmpty())
        return;
    QFile input(file);
    // A file that cannot be opened yields empty bytes, which fail to decode and so get the same
    // warning as an invalid image.
    const QByteArray bytes = input.open(QIODevice::ReadOnly) ? input.readAll() : QByteArray();
    if (report::decodePicture(bytes).isNull()) {
        support::prompts().message(windowTitle(), tr("%1 ist kein lesbares Bild.").arg(file),
                                   support::UserPrompts::Icon::Warning);
        return;
    }
    // The raw file bytes are stored, not the decoded image.
    object->imageData = bytes;
    setModified(true);
    rebuildScene();
}

// The stem must be non-empty, because its first character is indexed. Numbering starts at 1 and
// skips any name already used by a band or object, for example Text1, then Text2.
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

void ReportDesigner::updateActions() {
    // Objects can only be added or deleted while a band is selected.
    for (const char* name : {"acAddText", "acAddLine", "acAddRect", "acAddPicture", "acAddBarcode"})
        action(name)->setEnabled(m_band >= 0);
    action("acDelete")->setEnabled(m_band >= 0);
    const std::pair<const char*, BandType> single[] = {{"acAddReportTitle", BandType::ReportTitle},
                                                       {"acAddPageHeader", BandType::PageHeader},
                                                       {"acAddSummary", BandType::Summary},
                                                       {"acAddPageFooter", BandType::PageFooter}};
    // Title, header, summary and footer bands may exist only once, so their menu entries are
    // disabled while the template has one.
    for (const auto& [name, type] : single)
        action(name)->setEnabled(!m_report.band(type));
}

void ReportDesigner::setModified(bool modified) {
    m_modified = modified;
    const QString name =
        m_fileName.isEmpty() ? tr("Neuer Bericht") : QFileInfo(m_fileName).fileName();
    // A trailing " *" marks unsaved changes in the title.
    setWindowTitle(tr("Druckvorlage gestalten – %1%2").arg(name, modified ? " *" : ""));
}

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

// A name without a suffix gets ".fr3". If saving fails, the previous file name comes back and the
// template stays marked as modified, which also restores the title.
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

// Yes returns the result of saving, so a failed or cancelled save leaves the changes in place; No
// discards them; any other answer aborts the caller.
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

// The Close button is connected here, and so is Escape through QDialog, so neither can close the
// dialog with unsaved changes unconfirmed.
void ReportDesigner::reject() {
    if (confirmDiscard())
        QDialog::reject();
}

void ReportDesigner::newReport() {
    if (!confirmDiscard())
        return;
    m_report = report::ReportTemplate::empty();
    m_fileName.clear();
    // The old indexes are cleared before the rebuild so they never point into the replaced
    // template.
    m_band = m_object = -1;
    setModified(false);
    rebuildScene();
}

void ReportDesigner::openReport() {
    if (!confirmDiscard())
        return;
    const QString folder = ReportPrinting::templateFolder(m_fileName);
    const QString file = support::prompts().chooseOpenFile(tr("Druckvorlage öffnen"), folder,
                                                           ReportPrinting::templateFilter());
    if (file.isEmpty())
        return;
    try {
        // If loading fails, the current template and file name stay as they were.
        m_report = report::ReportTemplate::load(file);
    } catch (const support::Error& error) {
        support::prompts().message(windowTitle(), error.text(), support::UserPrompts::Icon::Error);
        return;
    }
    m_fileName = file;
    m_band = m_object = -1;
    // Bands are sorted because a loaded file may list them in any order.
    sortBands();
    setModified(false);
    rebuildScene();
}

void ReportDesigner::editPage() {
    // The dialog edits m_report.page in place and returns false when cancelled, so nothing is
    // marked modified then.
    if (!editPageSetup(m_report.page, this))
        return;
    setModified(true);
    rebuildScene();
}

void ReportDesigner::preview() {
    try {
        // The preview prepares the current unsaved template with live datasets; errors from
        // preparing it are shown instead of opening the preview.
        ReportPreviewDialog dialog(report::prepareReport(m_report, m_datasets.all()), this);
        dialog.exec();
    } catch (const support::Error& error) {
        support::prompts().message(windowTitle(), error.text(), support::UserPrompts::Icon::Error);
    }
}

} // namespace report
