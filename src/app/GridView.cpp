/*
 * Keeps a grid view's designed columns and one QHeaderView whose state is the view's layout:
 * order, widths, visibility and sort indicator. When no header is passed, the view creates a model
 * and header of its own that no table shows. The constructor copies the per-column flags, applies
 * the designed widths and visibility, and then installs the header's context menu. A following
 * table takes this header's state on each layoutChanged, and adopt copies the table's own changes
 * back. m_syncing stops a state copied in one direction from being copied straight back. Column
 * index i is always header section i + m_firstSection.
 */
#include "app/GridView.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>

namespace app {

GridView::GridView(const QString& name, const QList<GridColumn>& columns, QStringList fieldNames,
                   QHeaderView* header, int firstSection, QObject* parent)
    : QObject(parent), m_columns(columns), m_fieldNames(std::move(fieldNames)), m_header(header),
      m_firstSection(firstSection) {
    setObjectName(name);
    // The flags are kept apart from m_columns so that setOffered and setReadOnly can change them
    // while the designed columns stay as they are.
    for (const GridColumn& column : m_columns) {
        m_offered.append(column.offered);
        m_readOnly.append(column.readOnly);
    }
    if (!m_header) {
        // The header only has sections when its model has columns, one per grid column; zero rows
        // are needed because no table displays this model.
        m_ownModel = std::make_unique<QStandardItemModel>(0, columnCount());
        m_ownHeader = std::make_unique<QHeaderView>(Qt::Horizontal);
        m_ownHeader->setModel(m_ownModel.get());
        m_header = m_ownHeader.get();
    }
    m_header->setSectionsMovable(true);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setStretchLastSection(false);
    m_header->setSortIndicatorShown(true);
    m_header->setSectionsClickable(true);
    // The design is applied before any stored layout, so a later restoreLayout overrides these
    // widths and this visibility.
    applyDesign();
    offerCustomisation(m_header);
}

GridView::~GridView() = default;

void GridView::applyDesign() {
    for (int i = 0; i < columnCount(); ++i) {
        // Sections before m_firstSection belong to the item view itself and are never touched
        // here.
        m_header->resizeSection(section(i), m_columns[i].width);
        m_header->setSectionHidden(section(i), !m_columns[i].shown);
    }
}

void GridView::fitCaptions() {
    for (int i = 0; i < columnCount(); ++i) {
        const int logical = section(i);
        const int needed = m_header->sectionSizeHint(logical);
        // Hidden columns are left alone. For example, a visible column 60 wide whose caption needs
        // 85 becomes 85, and one 120 wide stays 120.
        if (!m_header->isSectionHidden(logical) && m_header->sectionSize(logical) < needed)
            m_header->resizeSection(logical, needed);
    }
}

QByteArray GridView::saveLayout() const {
    return m_header->saveState();
}

void GridView::restoreLayout(const QByteArray& layout) {
    // When the stored state cannot be applied, nothing is emitted and the current layout stays.
    if (!m_header->restoreState(layout))
        return;
    // layoutChanged comes first, so every following table already has the layout when listeners of
    // restored run.
    emit layoutChanged();
    emit restored();
}

int GridView::indexOf(const QString& name) const {
    // The view-name prefix is matched case-sensitively, but the suffix is compared
    // case-insensitively. In a view named cxgrid1DBTableView1, both "cxgrid1DBTableView1CAPTION1"
    // and "caption1" find CAPTION1.
    const QStringView suffix = name.startsWith(objectName())
                                   ? QStringView(name).mid(objectName().size())
                                   : QStringView(name);
    for (int i = 0; i < columnCount(); ++i)
        if (suffix.compare(m_columns[i].suffix, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString GridView::caption(int index) const {
    // value() gives an empty field name when the field number lies beyond the list.
    return columnCaption(m_columns[index], m_fieldNames.value(m_columns[index].field));
}

bool GridView::isVisible(int index) const {
    return !m_header->isSectionHidden(section(index));
}

void GridView::setVisible(int index, bool visible) {
    // This avoids emitting layoutChanged, which would make every following table restore its state
    // and sort again, when nothing changes.
    if (isVisible(index) == visible)
        return;
    m_header->setSectionHidden(section(index), !visible);
    emit layoutChanged();
}

void GridView::setReadOnly(int index, bool readOnly) {
    if (m_readOnly[index] == readOnly)
        return;
    m_readOnly[index] = readOnly;
    emit readOnlyChanged(index);
}

void GridView::fillCustomisationMenu(QMenu& menu) {
    // In the order the user sees the columns.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        // Header sections before m_firstSection give a negative index and get no entry.
        const int index = m_header->logicalIndex(visual) - m_firstSection;
        if (index < 0 || !isOffered(index))
            continue;
        QAction* entry = menu.addAction(caption(index));
        entry->setObjectName(columnName(index));
        entry->setCheckable(true);
        entry->setChecked(isVisible(index));
        // Toggling goes through setVisible, so the change reaches following tables through
        // layoutChanged.
        connect(entry, &QAction::toggled, this, [this, index](bool on) { setVisible(index, on); });
    }
}

void GridView::offerCustomisation(QHeaderView* header) {
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, [this, header](QPoint at) {
        // The menu is built anew for each request, so its checks show the current visibility. It
        // lives on the stack and is destroyed, with its actions, once exec returns.
        QMenu menu(header);
        menu.setObjectName(objectName() + "Customization");
        fillCustomisationMenu(menu);
        menu.exec(header->viewport()->mapToGlobal(at));
    });
}

void GridView::follow(QAbstractItemView* table, QHeaderView* tableHeader) {
    applyTo(table, tableHeader);
    offerCustomisation(tableHeader);
    // The table is the connection's context, so this update stops when the table is destroyed.
    connect(this, &GridView::layoutChanged, table,
            [this, table, tableHeader] { applyTo(table, tableHeader); });
    const auto adoptChange = [this, tableHeader] { adopt(tableHeader); };
    connect(tableHeader, &QHeaderView::sectionResized, this, adoptChange);
    connect(tableHeader, &QHeaderView::sectionMoved, this, adoptChange);
    connect(tableHeader, &QHeaderView::sortIndicatorChanged, this, adoptChange);
}

void GridView::applyTo(QAbstractItemView* table, QHeaderView* tableHeader) {
    // restoreState on the table header emits the resize, move and sort signals that lead to adopt;
    // the flag keeps adopt from copying a half-applied state back.
    if (m_syncing)
        return;
    m_syncing = true;
    tableHeader->restoreState(m_header->saveState());
    // The model is sorted explicitly so its rows match the sort indicator that was just restored.
    table->model()->sort(tableHeader->sortIndicatorSection(), tableHeader->sortIndicatorOrder());
    m_syncing = false;
}

void GridView::adopt(QHeaderView* tableHeader) {
    if (m_syncing)
        return;
    m_syncing = true;
    m_header->restoreState(tableHeader->saveState());
    // The flag is cleared before emitting, so applyTo hands the adopted state to every following
    // table, the one it came from included.
    m_syncing = false;
    emit layoutChanged();
}

} // namespace app
