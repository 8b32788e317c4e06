/*
 * Builds the business-partner dialog: a toolbar of nine named actions above a table view over
 * PartnerTable, with their own delegates for the number and type columns. Dataset operations run
 * through attempt, which turns a support::Error into an error message and a false result, so a
 * refused post leaves the row in editing. Row changes, inserts, removals, resets and table state
 * changes all lead to updateNavigator, which enables the actions from the current row and the
 * browse state. Every action is looked up by name in m_navigator, so buildNavigator must run
 * before retranslate or updateNavigator. The header layout is restored in the constructor and
 * saved only by a done whose post succeeds.
 */
#include "partners/ui/PartnerWindow.h"

#include "data/DataModule.h"
#include "support/Error.h"
#include "support/Language.h"
#include "support/Settings.h"
#include "support/UserPrompts.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace partners {

using data::Customer;

// The grid of the window, able to hand an open editor's text to the table before a post.
class PartnerGrid : public QTableView {
public:
    using QTableView::QTableView;

    // commitData copies the open editor's text into the model before the editor closes; without it
    // a post or insert would miss what the user typed. Only the editor of the current cell is
    // handled.
    void commitEditor() {
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    // Closes the current cell's editor without commitData, so its text never reaches the model.
    void discardEditor() {
        if (QWidget* editor = indexWidget(currentIndex()))
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
};

namespace {

// The partner number: digits typed by the user.
class NumberDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The validator accepts only integer text, so the number cell never takes letters.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* editor = new QLineEdit(parent);
        editor->setValidator(new QIntValidator(editor));
        return editor;
    }
};

// The partner type as two radio buttons side by side, "Kunde" (1) and "Lieferant" (2), always
// shown; a click sets the type and is posted at once.
class TypeDelegate : public QStyledItemDelegate {
public:
    TypeDelegate(std::function<void()> post, QObject* parent)
        : QStyledItemDelegate(parent), m_post(std::move(post)) {}

    // Draws the normal item background with its text cleared, so the stored type number is not
    // printed under the buttons. The button whose value equals the EditRole value is drawn on; any
    // other value, such as 0 or null, shows both buttons off.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        item.text.clear();
        QStyle* style = item.widget ? item.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        const int type = index.data(Qt::EditRole).toInt();
        for (const int choice : {1, 2}) {
            QStyleOptionButton button;
            button.rect = half(option.rect, choice);
            button.text = typeText(choice);
            button.state =
                QStyle::State_Enabled | (type == choice ? QStyle::State_On : QStyle::State_Off);
            button.palette = option.palette;
            button.fontMetrics = option.fontMetrics;
            style->drawControl(QStyle::CE_RadioButton, &button, painter, item.widget);
        }
    }

    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        // With no editor widget, edit triggers open nothing in this column; the type changes only
        // through editorEvent.
        return nullptr; // the buttons are the editor
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        // Only a mouse release is handled here; presses, double clicks and keys keep the base
        // behaviour.
        if (event->type() != QEvent::MouseButtonRelease)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        // A release in the left half chooses 1; anywhere else in the cell chooses 2. The post runs
        // only when the model accepts the value, but the event is consumed either way.
        const int choice = half(option.rect, 1).contains(mouse->position().toPoint()) ? 1 : 2;
        if (model->setData(index, choice, Qt::EditRole))
            m_post();
        return true;
    }

    static QString typeText(int choice) {
        return choice == 1 ? PartnerWindow::tr("Kunde") : PartnerWindow::tr("Lieferant");
    }

    // The column width that shows both buttons with their whole texts.
    static int fittingWidth(const QWidget* grid) {
        const int indicator = grid->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                              grid->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
        int widest = 0;
        for (const int choice : {1, 2})
            widest = std::max(widest, grid->fontMetrics().horizontalAdvance(typeText(choice)));
        // Each half holds an indicator, the wider of the two texts and 8 pixels of margin; say an
        // indicator of 20 and a widest text of 60, the width is 2 * (20 + 60 + 8) = 176.
        return 2 * (indicator + widest + 8);
    }

    // The right half takes the remainder, so an odd width gives it the extra pixel. For a cell of
    // width 101, the left half starts 2 pixels in and is 48 wide, and the right half starts at 50
    // and is 51 wide.
    static QRect half(const QRect& cell, int choice) {
        const int width = cell.width() / 2;
        return choice == 1
                   ? QRect(cell.left() + 2, cell.top(), width - 2, cell.height())
                   : QRect(cell.left() + width, cell.top(), cell.width() - width, cell.height());
    }

private:
    std::function<void()> m_post;
};

struct NavigatorButton {
    const char* name;
    QStyle::StandardPixmap icon;
};

// This order is the order of the toolbar; each name becomes the action's key in m_navigator and
// its object name after "nav".
const NavigatorButton kNavigatorButtons[] = {
    {"First", QStyle::SP_MediaSkipBackward},     {"Prior", QStyle::SP_MediaSeekBackward},
    {"Next", QStyle::SP_MediaSeekForward},       {"Last", QStyle::SP_MediaSkipForward},
    {"Insert", QStyle::SP_FileDialogNewFolder},  {"Delete", QStyle::SP_TrashIcon},
    {"Edit", QStyle::SP_FileDialogDetailedView}, {"Post", QStyle::SP_DialogApplyButton},
    {"Cancel", QStyle::SP_DialogCancelButton},
};

} // namespace

// m_grid is declared and initialised before m_storedView, which takes its header; changing the
// member order would hand m_storedView a null grid.
PartnerWindow::PartnerWindow(data::MeasurementStore& store, QWidget* parent)
    : QDialog(parent), m_partners(store, this), m_grid(new PartnerGrid(this)),
      m_storedView("cxGrid1DBTableView1", m_grid->horizontalHeader()),
      m_storage(this, support::Settings::filePath(), QStringLiteral("FCustomerData")) {
    setObjectName("FCustomerData");
    auto* column = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setObjectName("cxDBNavigator1");
    buildNavigator(bar);
    column->addWidget(bar);

    m_grid->setObjectName("cxGrid1DBTableView1");
    m_grid->setModel(&m_partners);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_grid->horizontalHeader()->setSectionsMovable(true);
    m_grid->setItemDelegateForColumn(Customer::CUSTOMERID, new NumberDelegate(m_grid));
    m_grid->setItemDelegateForColumn(Customer::CUSTOMERTYPE,
                                     new TypeDelegate([this] { postRecord(); }, m_grid));
    // The designed widths are set before the stored layout is restored, so stored widths take
    // precedence over them.
    for (int c = 0; c < Customer::ColumnCount; ++c)
        m_grid->setColumnWidth(c, designedWidth(c));
    column->addWidget(m_grid, 1);
    resize(1100, 520);

    // The selection model exists only after setModel, so this connection must come after it.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &PartnerWindow::onCurrentRowChanged);
    connect(&m_partners, &PartnerTable::stateChanged, this, &PartnerWindow::updateNavigator);
    connect(&m_partners, &PartnerTable::refused, this, [](const QString& text) {
        support::prompts().message(QString(), text, support::UserPrompts::Icon::Error);
    });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&m_partners, signal, this, &PartnerWindow::updateNavigator);
    // After a reset the cursor goes to the first row, when there is one, so the navigator never
    // starts with no current row while rows exist.
    connect(&m_partners, &QAbstractItemModel::modelReset, this, [this] {
        if (m_partners.rowCount() > 0)
            moveTo(0);
        updateNavigator();
    });

    m_storage.addView(&m_storedView);
    // restore must follow addView, and retranslate must follow buildNavigator, since it fills the
    // actions' texts.
    m_storage.restore();
    retranslate();
    // The type buttons are never cut, whatever width was stored.
    const int typeWidth = TypeDelegate::fittingWidth(m_grid);
    if (m_grid->columnWidth(Customer::CUSTOMERTYPE) < typeWidth)
        m_grid->setColumnWidth(Customer::CUSTOMERTYPE, typeWidth);
    updateNavigator();
}

QTableView* PartnerWindow::grid() const {
    return m_grid;
}

// Every column not listed here gets 200.
int PartnerWindow::designedWidth(int column) {
    switch (column) {
    case Customer::CUSTOMERID:
        return 80;
    case Customer::CUSTOMERNAME:
        return 187;
    case Customer::CUSTOMERTYPE:
        return 100;
    case Customer::UID:
        return 175;
    case Customer::PLZ:
        return 100;
    default:
        return 200;
    }
}

void PartnerWindow::buildNavigator(QToolBar* bar) {
    for (const NavigatorButton& button : kNavigatorButtons) {
        const QString name = QString::fromLatin1(button.name);
        // The text starts empty; retranslate copies each tooltip into it.
        QAction* action = bar->addAction(style()->standardIcon(button.icon), QString());
        action->setObjectName("nav" + name);
        m_navigator.insert(name, action);
    }
    connect(m_navigator["First"], &QAction::triggered, this, [this] { moveTo(0); });
    // moveTo ignores rows outside the table, so Prior on row 0, or with no current row (-1 - 1 =
    // -2), does nothing.
    connect(m_navigator["Prior"], &QAction::triggered, this, [this] { moveTo(currentRow() - 1); });
    connect(m_navigator["Next"], &QAction::triggered, this, [this] { moveTo(currentRow() + 1); });
    connect(m_navigator["Last"], &QAction::triggered, this,
            [this] { moveTo(m_partners.rowCount() - 1); });
    connect(m_navigator["Insert"], &QAction::triggered, this, &PartnerWindow::insertRecord);
    connect(m_navigator["Delete"], &QAction::triggered, this, &PartnerWindow::deleteRecord);
    connect(m_navigator["Edit"], &QAction::triggered, this, &PartnerWindow::editRecord);
    connect(m_navigator["Post"], &QAction::triggered, this, &PartnerWindow::postRecord);
    connect(m_navigator["Cancel"], &QAction::triggered, this, &PartnerWindow::cancelRecord);
}

void PartnerWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void PartnerWindow::retranslate() {
    setWindowTitle(tr("Geschäftspartner"));
    m_navigator["First"]->setToolTip(tr("Erster Datensatz"));
    m_navigator["Prior"]->setToolTip(tr("Vorheriger Datensatz"));
    m_navigator["Next"]->setToolTip(tr("Nächster Datensatz"));
    m_navigator["Last"]->setToolTip(tr("Letzter Datensatz"));
    m_navigator["Insert"]->setToolTip(tr("Datensatz einfügen"));
    m_navigator["Delete"]->setToolTip(tr("Datensatz löschen"));
    m_navigator["Edit"]->setToolTip(tr("Datensatz bearbeiten"));
    m_navigator["Post"]->setToolTip(tr("Änderungen speichern"));
    m_navigator["Cancel"]->setToolTip(tr("Änderungen verwerfen"));
    // This runs after all the tooltips are set, so each action's text matches its tooltip in the
    // current language.
    for (QAction* action : std::as_const(m_navigator))
        action->setText(action->toolTip());
}

// Only support::Error is caught; any other exception leaves attempt and reaches the caller.
template <typename Work> bool PartnerWindow::attempt(Work work) {
    try {
        work();
        return true;
    } catch (const support::Error& error) {
        support::prompts().message(QString(), data::DataModule::failureMessage(error),
                                   support::UserPrompts::Icon::Error);
        return false;
    }
}

int PartnerWindow::currentRow() const {
    return m_grid->currentIndex().row();
}

void PartnerWindow::moveTo(int row) {
    if (row < 0 || row >= m_partners.rowCount())
        return;
    // The cursor keeps its column; with no current cell (-1) it goes to column 0.
    const int column = std::max(0, m_grid->currentIndex().column());
    m_grid->setCurrentIndex(m_partners.index(row, column));
}

// Leaving a row that is being edited posts it; when the post is refused the cursor goes back.
void PartnerWindow::onCurrentRowChanged(const QModelIndex& current) {
    // When the post is refused, the cursor is set back to the editing row. That fires this slot
    // again, but the row then equals the editing row, so no second post runs.
    const int editing = m_partners.editingRow();
    if (editing >= 0 && current.row() != editing && !attempt([this] { m_partners.post(); }))
        m_grid->setCurrentIndex(m_partners.index(editing, std::max(0, current.column())));
    updateNavigator();
}

// Example: with 3 rows and row 2 current, First and Prior are enabled but Next and Last are not;
// with no current row (-1), every move and Delete are disabled. Insert is never disabled here.
void PartnerWindow::updateNavigator() {
    const int rows = m_partners.rowCount();
    const int row = currentRow();
    const bool browsing = m_partners.state() == PartnerTable::State::Browse;
    m_navigator["First"]->setEnabled(row > 0);
    m_navigator["Prior"]->setEnabled(row > 0);
    m_navigator["Next"]->setEnabled(row >= 0 && row < rows - 1);
    m_navigator["Last"]->setEnabled(row >= 0 && row < rows - 1);
    m_navigator["Delete"]->setEnabled(row >= 0);
    m_navigator["Edit"]->setEnabled(browsing && row >= 0);
    m_navigator["Post"]->setEnabled(!browsing);
    m_navigator["Cancel"]->setEnabled(!browsing);
}

void PartnerWindow::insertRecord() {
    // The open editor is committed first, so the row being left keeps its typed text before the
    // insert.
    m_grid->commitEditor();
    int row = -1;
    // The insert position is the current row, which is -1 when there is none; the row the table
    // returns gets the cursor and an open number editor.
    if (!attempt([&] { row = m_partners.insert(currentRow()); }))
        return;
    const QModelIndex number = m_partners.index(row, Customer::CUSTOMERID);
    m_grid->setCurrentIndex(number);
    m_grid->setFocus();
    m_grid->edit(number);
}

void PartnerWindow::deleteRecord() {
    const int row = currentRow();
    if (row < 0)
        return;
    // The editor is closed unchanged before the question is asked, so no typed text is posted
    // while the dialog is open.
    m_grid->discardEditor();
    if (support::prompts().ask(support::dialogText("Confirm"), tr("Datensatz löschen?"),
                               support::UserPrompts::Icon::Question) !=
        support::UserPrompts::Answer::Yes)
        return;
    attempt([&] { m_partners.remove(row); });
    // This runs whether or not the removal succeeded, so the buttons always match the rows left.
    updateNavigator();
}

void PartnerWindow::editRecord() {
    const QModelIndex current = m_grid->currentIndex();
    // The cell editor opens only when the table accepted the switch to editing.
    if (current.isValid() && attempt([&] { m_partners.edit(current.row()); }))
        m_grid->edit(current);
}

void PartnerWindow::postRecord() {
    m_grid->commitEditor();
    attempt([this] { m_partners.post(); });
}

void PartnerWindow::cancelRecord() {
    // The editor is discarded first so it cannot write its text back after the cancel.
    m_grid->discardEditor();
    m_partners.cancel();
}

void PartnerWindow::done(int result) {
    m_grid->commitEditor();
    // When the post is refused, the dialog stays open and the layout is not saved.
    if (!attempt([this] { m_partners.post(); }))
        return;
    m_storage.save();
    QDialog::done(result);
}

} // namespace partners
