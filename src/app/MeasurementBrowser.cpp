/*
 * Shows the measurement series as rows of a tree view over SeriesTreeModel, with a quick filter
 * bar above it whose changes go through applyFilter. Expanding a series embeds a ValueTableView of
 * its readings in the series' detail host row; the table is built by createValueTable over the
 * data module's store, so attach must come first, or expanding only records the id. GridDelegate
 * sizes and draws the cells and gives each column an editor that fits its stored type, with
 * customer and supplier pick lists once attach supplies them. m_expanded outlives model resets so
 * that reexpand can open the same series again, and m_valueSignature keeps each open table's
 * aggregates so that seriesChanged reloads a table only when they differ. positionChanged is
 * emitted on selection, current-cell, row and reset changes, and when a value table is destroyed.
 */
#include "app/MeasurementBrowser.h"

#include "app/GridView.h"
#include "app/MainActions.h"
#include "app/QuickFilterBar.h"
#include "app/SeriesTreeModel.h"
#include "app/ValueTableModel.h"
#include "data/DataModule.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

namespace app {
namespace {

// sizeHint clamps the reading count to 1 to this, so 3 readings give a table 3 rows tall and 40
// readings give 12 rows and a scroll bar.
constexpr int kValueTableRows = 12; // rows a value table shows before it scrolls
const QColor kGridLineColor(0xd8, 0xd8, 0xd8);

// Turns a sequence of Latin-1 C strings, such as data::Series::names, into the QStringList that
// GridView takes.
QStringList fieldNames(const auto& names) {
    QStringList list;
    for (const char* name : names)
        list.append(QString::fromLatin1(name));
    return list;
}

// Shared by the master rows (through the delegate) and the value table rows, so both grids have
// the same row pitch; a font 13 pixels high gives rows of 19.
int rowHeightFor(const QWidget* widget) {
    return widget->fontMetrics().height() + 6;
}

// A number in the user's regional format, or nothing (the stored value becomes null).
class OptionalNumberValidator : public QDoubleValidator {
public:
    OptionalNumberValidator(bool integer, QObject* parent)
        : QDoubleValidator(parent), m_integer(integer) {
        setNotation(QDoubleValidator::StandardNotation);
        if (integer)
            setDecimals(0);
    }
    // Blank or whitespace-only input is Acceptable so that the stored value can become null. In
    // integer mode the locale's decimal point is Invalid outright, so under a German locale "3,5"
    // cannot even be typed; everything else goes to QDoubleValidator.
    State validate(QString& input, int& pos) const override {
        if (input.trimmed().isEmpty())
            return Acceptable;
        if (m_integer && input.contains(locale().decimalPoint()))
            return Invalid;
        return QDoubleValidator::validate(input, pos);
    }

private:
    bool m_integer;
};

// The editor's text for a stored value: numbers in the user's regional format with every digit
// they have, null as nothing.
QString editorText(const GridColumn& column, const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    // The column's stored type picks the format: integers without grouping, doubles in the
    // shortest form that reads back to the same value, so 0.1 shows as "0,1" under a German
    // locale, and anything else as plain text.
    switch (data::seriesColumnType(column.field).kind) {
    case data::StoredType::Integer:
        return QString::number(value.toLongLong());
    case data::StoredType::Double:
        return QLocale().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString();
    }
}

} // namespace

// The master view: the Delete key starts the deletion only while the series are browsed; Tab
// and Backtab move along the row to the next editable cell, as in a grid, never to another
// series.
class SeriesTreeView : public QTreeView {
public:
    using QTreeView::QTreeView;
    // Set by MeasurementBrowser before any key press: browsing is asked only for an unmodified
    // Delete outside an editor, and deletePressed runs when it answers true.
    std::function<bool()> browsing;
    std::function<void()> deletePressed;
    bool hasOpenEditor() const { return state() == EditingState; }

protected:
    // An unmodified Delete while browsing is swallowed and starts the deletion; inside an open
    // editor, or while a series is being edited, Delete reaches the base class and works on the
    // text.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier &&
            state() != EditingState && browsing()) {
            deletePressed();
            event->accept();
            return;
        }
        QTreeView::keyPressEvent(event);
    }

    // Only MoveNext and MovePrevious (Tab and Backtab) are rerouted. The loop walks the header's
    // visual order one section at a time and skips hidden and non-editable columns. If no editable
    // column is left, the cursor stays put instead of wrapping to the next row. Example: with
    // visual sections 2, 3 and 4, where 3 is hidden and 4 is editable, Tab from 2 lands on 4.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex current = currentIndex();
        if ((action != MoveNext && action != MovePrevious) || !current.isValid())
            return QTreeView::moveCursor(action, modifiers);
        const int step = action == MoveNext ? 1 : -1;
        for (int visual = header()->visualIndex(current.column()) + step;
             visual >= 0 && visual < header()->count(); visual += step) {
            const QModelIndex cell = current.siblingAtColumn(header()->logicalIndex(visual));
            if (!isColumnHidden(cell.column()) && (cell.flags() & Qt::ItemIsEditable))
                return cell;
        }
        return current;
    }
};

// The value table of one expanded series, as tall as its first rows need.
class ValueTableView : public QTableView {
public:
    ValueTableView(int measurementId, QWidget* parent)
        : QTableView(parent), m_measurementId(measurementId) {}
    int measurementId() const { return m_measurementId; }
    // Set by createValueTable: focused and deletePressed make this table's series current, and
    // leave hands focus back to the tree.
    std::function<void()> focused;
    std::function<void()> deletePressed;
    // Leaves the table: back to its series row (0), or, with Ctrl, on to the widget after (1)
    // or before (-1) the grid.
    std::function<void(int direction)> leave;

    // Height = header + rows × section size + both frames + the horizontal scroll bar's height,
    // which is reserved whether it shows or not. With header 20, sections 19, 3 rows, frame 1 and
    // scroll bar 17: 20 + 57 + 2 + 17 = 96.
    QSize sizeHint() const override {
        const int rows = std::clamp(model() ? model()->rowCount() : 0, 1, kValueTableRows);
        const int height = horizontalHeader()->sizeHint().height() +
                           rows * verticalHeader()->defaultSectionSize() + 2 * frameWidth() +
                           horizontalScrollBar()->sizeHint().height();
        return {QTableView::sizeHint().width(), height};
    }
    // Keeps layouts from squeezing the table below the height its host row was given.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Delete is always consumed, so it never reaches the tree and deletes the series. The
        // reading's deletion starts only for an unmodified Delete with a current cell.
        if (event->key() == Qt::Key_Delete) { // the reading, never the series of the master
            event->accept();
            if (event->modifiers() == Qt::NoModifier && currentIndex().isValid())
                deletePressed();
            return;
        }
        // Tab, Shift+Tab and Esc return to the series, Ctrl+Tab and Ctrl+Shift+Tab leave the
        // grid: a table of readings never keeps the keyboard captive.
        const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
        if (tab || event->key() == Qt::Key_Escape) {
            event->accept();
            const bool backwards =
                event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
            // Ctrl+Tab gives 1, Ctrl+Shift+Tab or Ctrl+Backtab gives -1, and plain Tab, Backtab or
            // Esc (with or without Ctrl) gives 0.
            leave(tab && (event->modifiers() & Qt::ControlModifier) ? (backwards ? -1 : 1) : 0);
            return;
        }
        QTableView::keyPressEvent(event);
    }
    // Returning false stops Tab and Backtab from moving the focus before keyPressEvent has seen
    // them.
    bool focusNextPrevChild(bool) override { return false; } // keys handled above
    // Clicking or tabbing into a table makes its series current through the focused callback.
    void focusInEvent(QFocusEvent* event) override {
        QTableView::focusInEvent(event);
        focused();
    }

private:
    int m_measurementId;
};

// Cells of the master view: a fixed row height, grid lines, pick lists for business partners.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(SeriesTreeModel& model, QTreeView* tree)
        : QStyledItemDelegate(tree), m_model(model), m_tree(tree) {}
    // Index 0 holds the customers and index 1 the suppliers, both null until attach; hostHeight is
    // supplied by MeasurementBrowser.
    std::function<int(const QModelIndex&)> hostHeight;
    const data::CustomerModel* partners[2] = {nullptr, nullptr}; // customers, suppliers

    // Width 0 leaves the widths to the header. Detail host rows are as tall as their embedded
    // table, or 0 without one.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        if (m_model.isDetailHost(index))
            return {0, hostHeight(index)};
        return {0, rowHeightFor(m_tree)};
    }

    // Detail hosts paint nothing because the table widget covers them. Every other cell gets a
    // bottom line, and only data columns from kFirstColumn on get a right line, so column 0 with
    // the expander has none.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (m_model.isDetailHost(index))
            return;
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(kGridLineColor);
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        if (index.column() >= SeriesTreeModel::kFirstColumn)
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }

    // Each column gets an editor for what it stores: texts up to the column's length, numbers
    // in the user's regional format, empty for none.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Data columns without a pick list get a frameless line edit: text columns limited to
        // their stored length, number columns given the optional-number validator. A lookup column
        // whose partner list is not set yet also falls into this case. Columns before kFirstColumn
        // use the default editor. Pick lists start with a blank entry holding a null value,
        // followed by each partner's name with its id as the item data.
        const data::CustomerModel* list = partnersOf(index);
        if (!list && columnOf(index)) {
            auto* line = new QLineEdit(parent);
            line->setFrame(false);
            const data::StoredType type = data::seriesColumnType(columnOf(index)->field);
            if (type.kind == data::StoredType::Text)
                line->setMaxLength(type.length);
            else
                line->setValidator(
                    new OptionalNumberValidator(type.kind == data::StoredType::Integer, line));
            return line;
        }
        if (!list)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->addItem(QString(), QVariant());
        for (const data::CustomerRow& row : list->rows())
            box->addItem(row.toString(data::Customer::CUSTOMERNAME),
                         row.value(data::Customer::CUSTOMERID));
        return box;
    }
    // findData gives -1 for an id missing from the list, which std::max turns into the blank first
    // entry.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor); box && partnersOf(index))
            box->setCurrentIndex(std::max(0, box->findData(index.data(Qt::EditRole))));
        else if (auto* line = qobject_cast<QLineEdit*>(editor); line && columnOf(index))
            line->setText(editorText(*columnOf(index), index.data(Qt::EditRole)));
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    // A combo box writes the partner id, or null for the blank entry. A line edit writes its text
    // as typed, which the validator has already limited to blank or a number for number columns.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor); box && partnersOf(index))
            model->setData(index, box->currentData(), Qt::EditRole);
        else if (auto* line = qobject_cast<QLineEdit*>(editor); line && columnOf(index))
            model->setData(index, line->text(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    // Maps a view column to its masterColumns entry by subtracting kFirstColumn, so column
    // kFirstColumn + 2 gives masterColumns()[2]; detail hosts and leading columns give null.
    const GridColumn* columnOf(const QModelIndex& index) const {
        if (m_model.isDetailHost(index) || index.column() < SeriesTreeModel::kFirstColumn)
            return nullptr;
        return &masterColumns()[index.column() - SeriesTreeModel::kFirstColumn];
    }

    const data::CustomerModel* partnersOf(const QModelIndex& index) const {
        const GridColumn* column = columnOf(index);
        if (!column || column->kind != CellKind::Lookup)
            return nullptr;
        // The CUSTOMERID field picks the customer list; any other lookup field picks the
        // suppliers.
        return partners[column->field == data::Series::CUSTOMERID ? 0 : 1];
    }

    SeriesTreeModel& m_model;
    QTreeView* m_tree;
};

MeasurementBrowser::MeasurementBrowser(MainActions& actions, QWidget* parent)
    : QWidget(parent), m_model(new SeriesTreeModel(this)), m_filterBar(new QuickFilterBar(this)),
      m_tree(new SeriesTreeView(this)) {
    setObjectName("cxgrid1Level1");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_filterBar);
    layout->addWidget(m_tree);
    connect(m_filterBar, &QuickFilterBar::filterChanged, this, &MeasurementBrowser::applyFilter);

    m_tree->setObjectName(masterViewName());
    m_tree->setModel(m_model);
    // Rows cannot be uniform, because detail host rows take the embedded table's height.
    m_tree->setUniformRowHeights(false);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // AnyKeyPressed makes typing start an edit; Delete is kept back by SeriesTreeView before this
    // applies.
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    // A double click opens the cell editor; expanding is left to the expander.
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setAnimated(false);
    m_tree->setIndentation(18);
    m_tree->browsing = [this] { return browsing(); };
    m_tree->deletePressed = [this] { emit deleteKeyPressed(); };

    m_delegate = new GridDelegate(*m_model, m_tree);
    m_delegate->hostHeight = [this](const QModelIndex& host) { return hostHeight(host); };
    m_tree->setItemDelegate(m_delegate);

    // The master GridView works on the tree's header, with columns counted from kFirstColumn. The
    // detail GridView has no header of its own and follows each value table's header later through
    // follow().
    m_master = new GridView(masterViewName(), masterColumns(), fieldNames(data::Series::names),
                            m_tree->header(), SeriesTreeModel::kFirstColumn, this);
    m_detail = new GridView(detailViewName(), detailColumns(), fieldNames(data::MValue::names),
                            nullptr, 0, this);
    m_model->setColumnLock(m_master);
    QHeaderView* header = m_tree->header();
    // Column 0 only holds the expander, fixed at the indentation width.
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, m_tree->indentation());
    header->setSortIndicator(m_master->section(m_master->indexOf("CAPTION1")), Qt::AscendingOrder);
    m_detail->header()->setSortIndicator(m_detail->indexOf("POS"), Qt::AscendingOrder);
    m_tree->setSortingEnabled(true);
    m_master->fitCaptions(); // the designed widths, where the captions of this language need more
    // A restored layout brings its own sorting.
    connect(m_master, &GridView::restored, this, [this] {
        m_tree->sortByColumn(m_tree->header()->sortIndicatorSection(),
                             m_tree->header()->sortIndicatorOrder());
    });

    connect(m_tree, &QTreeView::expanded, this, &MeasurementBrowser::onExpanded);
    connect(m_tree, &QTreeView::collapsed, this, &MeasurementBrowser::onCollapsed);
    // A reset drops the embedded tables, so the series recorded in m_expanded are expanded again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &MeasurementBrowser::reexpand);
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MeasurementBrowser::positionChanged);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &MeasurementBrowser::positionChanged);
    for (auto rowsChanged : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, rowsChanged, this, &MeasurementBrowser::positionChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, &MeasurementBrowser::positionChanged);
    buildMenus(actions);
}

MeasurementBrowser::~MeasurementBrowser() = default;

QTreeView* MeasurementBrowser::tree() const {
    return m_tree;
}

// The master menu pops up at the tree. The detail menu is shared by all value tables and is popped
// up by the handler that createValueTable connects to each table.
void MeasurementBrowser::buildMenus(MainActions& actions) {
    m_masterMenu = new QMenu(this);
    m_masterMenu->setObjectName(masterViewName() + "PopupMenu");
    m_masterMenu->addAction(actions.get("acShowGraph"));
    m_masterMenu->addAction(actions.get("acGenerateProtocol"));
    m_masterMenu->addSeparator();
    m_masterMenu->addAction(actions.get("acEdit"));
    m_masterMenu->addSeparator();
    m_masterMenu->addAction(actions.get("acDeleteMeasurement"));
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { m_masterMenu->popup(m_tree->viewport()->mapToGlobal(at)); });

    m_detailMenu = new QMenu(this);
    m_detailMenu->setObjectName(detailViewName() + "PopupMenu");
    m_detailMenu->addAction(actions.get("acMesswertkopieren"));
    m_detailMenu->addSeparator();
    m_detailMenu->addAction(actions.get("acDeleteMPoint"));
}

// Must run before any value table can be created. The delegate's pick lists and the model take the
// same customer and supplier lists, and dataChanged on the series model passes source rows on to
// seriesChanged.
void MeasurementBrowser::attach(data::DataModule& dm) {
    m_dm = &dm;
    m_delegate->partners[0] = &dm.customers();
    m_delegate->partners[1] = &dm.suppliers();
    m_model->setPartners(&dm.customers(), &dm.suppliers());
    m_model->setSource(&dm.seriesModel());
    connect(&dm.seriesModel(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                seriesChanged(topLeft.row(), bottomRight.row());
            });
    // The additional data can be changed from the start of an edit until it is saved or
    // discarded.
    const auto lockCaptions = [this](bool locked) {
        for (const char* name : {"CAPTION1", "CAPTION2", "CAPTION3"})
            m_master->setReadOnly(m_master->indexOf(QString::fromLatin1(name)), locked);
    };
    connect(&dm.seriesModel(), &data::SeriesModel::afterEdit, this,
            [lockCaptions] { lockCaptions(false); });
    connect(&dm.seriesModel(), &data::SeriesModel::afterPost, this,
            [lockCaptions] { lockCaptions(true); });
    connect(&dm.seriesModel(), &data::SeriesModel::afterCancel, this,
            [lockCaptions] { lockCaptions(true); });
    connect(&dm.seriesModel(), &data::SeriesModel::editLost, this,
            [lockCaptions] { lockCaptions(true); });
}

// Open tables are repainted; tables created later take m_moisture when they are built.
void MeasurementBrowser::setCharacteristics(const support::IniFile* characteristics) {
    m_moisture = MoistureFormat(characteristics);
    for (const int id : std::as_const(m_expanded))
        if (QTableView* table = valueTable(id))
            table->viewport()->update();
}

// With no source, or no edit in progress on it, the user is browsing and Delete may delete a
// series.
bool MeasurementBrowser::browsing() const {
    return !m_model->source() || !m_model->source()->isEditing();
}

// Returns 0 when the tree has no current index.
int MeasurementBrowser::currentSeriesId() const {
    const QModelIndex current = m_tree->currentIndex();
    return current.isValid() ? current.data(SeriesTreeModel::SeriesIdRole).toInt() : 0;
}

QList<int> MeasurementBrowser::selectedSeriesIds() const {
    QList<int> ids;
    for (const QModelIndex& row : m_tree->selectionModel()->selectedRows())
        ids.append(row.data(SeriesTreeModel::SeriesIdRole).toInt());
    return ids;
}

// Returns false for a series that is unknown or filtered out. Otherwise it replaces the selection
// with that whole row and scrolls to it without moving the keyboard focus.
bool MeasurementBrowser::setCurrentSeries(int measurementId) {
    const int row = m_model->rowOfSeries(measurementId);
    if (row < 0)
        return false;
    const QModelIndex index = m_model->index(row, 0);
    m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_tree->scrollTo(index);
    return true;
}

void MeasurementBrowser::applyFilter(const series::SeriesFilter& filter) {
    // The current series stays current while the filter lists it, else the first listed one
    // becomes current; the input focus stays in the filter field.
    const int current = currentSeriesId();
    m_model->setFilter(filter);
    // Example: with series 17 current and filtered out, the first listed series becomes current;
    // with an empty list nothing is selected.
    if (!setCurrentSeries(current) && m_model->rowCount() > 0)
        setCurrentSeries(m_model->seriesIdAt(0));
}

void MeasurementBrowser::focusFirstRow() {
    m_tree->setFocus();
    if (m_model->rowCount() > 0)
        setCurrentSeries(m_model->seriesIdAt(0));
}

// Reads from the value table the user last worked in (set by focusSeriesOf); nullopt when no table
// has been used yet or it has no current cell.
std::optional<data::ValueRow> MeasurementBrowser::currentValueRow() const {
    if (!m_lastValueTable)
        return std::nullopt;
    const QModelIndex current = m_lastValueTable->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return static_cast<ValueTableModel*>(m_lastValueTable->model())->valueRow(current.row());
}

void MeasurementBrowser::setExpanded(int measurementId, bool expanded) {
    const int row = m_model->rowOfSeries(measurementId);
    if (row >= 0)
        m_tree->setExpanded(m_model->index(row, 0), expanded);
}

// The table is found as the index widget of the series' detail host; null while the series is
// collapsed or not listed.
QTableView* MeasurementBrowser::valueTable(int measurementId) const {
    const int row = m_model->rowOfSeries(measurementId);
    return row < 0 ? nullptr
                   : qobject_cast<QTableView*>(m_tree->indexWidget(m_model->detailHost(row)));
}

void MeasurementBrowser::commitOpenEditor() {
    if (!m_tree->hasOpenEditor())
        return;
    // Emitting commitData makes the view write the editor's contents into the model through
    // setModelData while the editor stays open.
    if (QWidget* editor = m_tree->indexWidget(m_tree->currentIndex()))
        emit m_delegate->commitData(editor);
}

void MeasurementBrowser::reloadValues(int measurementId) {
    if (QTableView* table = valueTable(measurementId)) {
        static_cast<ValueTableModel*>(table->model())->reload();
        table->updateGeometry();
        // The host row then asks hostHeight again and takes the table's new height.
        m_tree->doItemsLayout(); // the row takes the table's new height
    }
}

void MeasurementBrowser::onExpanded(const QModelIndex& index) {
    const int id = index.data(SeriesTreeModel::SeriesIdRole).toInt();
    // The id is recorded even without a data module, so reexpand can open the series once data is
    // attached.
    m_expanded.insert(id);
    if (!m_dm || valueTable(id))
        return;
    ValueTableView* table = createValueTable(index.row());
    m_tree->setIndexWidget(m_model->detailHost(index.row()), table);
    // Row 0 under the series spans all columns, so the table gets the full width of the grid.
    m_tree->setFirstColumnSpanned(0, index, true);
}

void MeasurementBrowser::onCollapsed(const QModelIndex& index) {
    const int id = index.data(SeriesTreeModel::SeriesIdRole).toInt();
    m_expanded.remove(id);
    // Dropping the signature makes a later expand start from the aggregates current then.
    m_valueSignature.remove(id);
    // The view forgets the table but does not always delete it; its rows go with it.
    const QModelIndex host = m_model->detailHost(index.row());
    // QPointer guards against the view having deleted the table already. deleteLater also fires
    // destroyed, which queues positionChanged.
    QPointer<QWidget> table = m_tree->indexWidget(host);
    m_tree->setIndexWidget(host, nullptr);
    if (table) {
        table->hide();
        table->deleteLater();
    }
}

// After the series were loaded or filtered anew, the series expanded before are again.
void MeasurementBrowser::reexpand() {
    // Reexpanded tables are built anew and store fresh signatures. The loop runs over a copy
    // because expand calls onExpanded, which inserts into m_expanded. Series not listed now stay
    // recorded and open again when a later filter lists them.
    m_valueSignature.clear();
    const QSet<int> expanded = m_expanded;
    for (const int id : expanded) {
        const int row = m_model->rowOfSeries(id);
        if (row >= 0)
            m_tree->expand(m_model->index(row, 0));
    }
}

namespace {

// The aggregates of a series: when they change, so did its value rows.
QVariantList valueSignature(const data::SeriesRow& row) {
    using data::Series;
    // Five aggregates stand for the readings: a change that leaves all five equal does not reload
    // the table.
    return {row.value(Series::AVGPOS), row.value(Series::AVGVAL), row.value(Series::MINVAL),
            row.value(Series::MAXVAL), row.value(Series::AVGTEMP)};
}

} // namespace

ValueTableView* MeasurementBrowser::createValueTable(int row) {
    // The view row is mapped to the source row first, because filtering makes the two differ.
    const data::SeriesRow& series = m_model->source()->row(m_model->sourceRow(row));
    const int id = series.toInt(data::Series::MEASUREMENTID);
    auto* table = new ValueTableView(id, m_tree->viewport());
    table->setObjectName(detailViewName());
    auto* values = new ValueTableModel(m_dm->store(), id, m_moisture, table);
    values->setMaterial(series.toString(data::Series::SORTE));
    // Stored so that seriesChanged can tell later whether the readings changed.
    m_valueSignature.insert(id, valueSignature(series));
    table->setModel(values);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(rowHeightFor(table));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->horizontalHeader()->setHighlightSections(false);
    // follow runs before sorting is enabled so that the detail layout's sort order is applied
    // rather than a default one.
    m_detail->follow(table, table->horizontalHeader()); // before sorting: it brings the order
    table->setSortingEnabled(true);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this, [this, table](QPoint at) {
        // The series becomes current before the menu opens, so the menu's actions work on this
        // table's series.
        focusSeriesOf(table);
        m_detailMenu->popup(table->viewport()->mapToGlobal(at));
    });
    table->focused = [this, table] { focusSeriesOf(table); };
    table->leave = [this, table](int direction) { leaveValueTable(table, direction); };
    connect(table->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &MeasurementBrowser::positionChanged);
    // Queued so that listeners see the browser after the table has gone.
    connect(table, &QObject::destroyed, this, &MeasurementBrowser::positionChanged,
            Qt::QueuedConnection);
    table->deletePressed = [this, table] {
        focusSeriesOf(table);
        emit deleteValueKeyPressed();
    };
    return table;
}

// Working in a value table makes its series the current one.
void MeasurementBrowser::focusSeriesOf(ValueTableView* table) {
    m_lastValueTable = table;
    if (currentSeriesId() != table->measurementId() ||
        !selectedSeriesIds().contains(table->measurementId())) {
        const int row = m_model->rowOfSeries(table->measurementId());
        if (row >= 0)
            m_tree->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                                      QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    }
}

// Focus first returns to the tree. For a direction of ±1 the focus chain is walked past widgets
// inside the tree (other tables, editors), hidden or disabled ones and ones without tab focus; if
// the walk comes back to the tree, the focus stays there.
void MeasurementBrowser::leaveValueTable(ValueTableView* table, int direction) {
    focusSeriesOf(table);
    m_tree->setFocus(Qt::OtherFocusReason);
    if (direction == 0)
        return;
    // The next (or previous) widget in the focus chain that is not part of the grid.
    QWidget* candidate = m_tree;
    do {
        candidate = direction > 0 ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
    } while (candidate != m_tree &&
             (m_tree->isAncestorOf(candidate) || !candidate->isVisible() ||
              !candidate->isEnabled() || !(candidate->focusPolicy() & Qt::TabFocus)));
    candidate->setFocus(direction > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

int MeasurementBrowser::hostHeight(const QModelIndex& host) const {
    // The table sits at column 0 of the host row; without one the host is 0 pixels tall.
    const QWidget* table = m_tree->indexWidget(host.siblingAtColumn(0));
    return table ? table->sizeHint().height() : 0;
}

// Takes source rows. Series without an open table are skipped. Open tables always get the
// material, and are reloaded only when their aggregates differ from the stored signature.
void MeasurementBrowser::seriesChanged(int firstSourceRow, int lastSourceRow) {
    for (int source = firstSourceRow; source <= lastSourceRow; ++source) {
        const data::SeriesRow& series = m_model->source()->row(source);
        const int id = series.toInt(data::Series::MEASUREMENTID);
        QTableView* table = valueTable(id);
        if (!table)
            continue;
        auto* values = static_cast<ValueTableModel*>(table->model());
        values->setMaterial(series.toString(data::Series::SORTE));
        const QVariantList signature = valueSignature(series);
        if (m_valueSignature.value(id) != signature) {
            m_valueSignature.insert(id, signature);
            reloadValues(id);
        }
    }
}

void MeasurementBrowser::changeEvent(QEvent* event) {
    // Column captions, the open tables' texts and the caption widths follow the new language.
    if (event->type() == QEvent::LanguageChange) {
        m_model->retranslate();
        for (const int id : std::as_const(m_expanded))
            if (QTableView* table = valueTable(id))
                static_cast<ValueTableModel*>(table->model())->retranslate();
        m_master->fitCaptions();
    }
    QWidget::changeEvent(event);
}

} // namespace app
