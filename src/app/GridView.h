#pragma once

#include "app/GridColumns.h"
#include "support/ui/GridLayoutStore.h"

#include <QObject>
#include <QStringList>

#include <memory>

class QAbstractItemView;
class QHeaderView;
class QMenu;
class QStandardItemModel;

namespace app {

// A grid view as designed and as the user arranges it: its columns with their read-only and
// customisation flags, and one header holding order, widths, visibility and sorting, which is
// the layout the layout storage keeps under the view's name.
//
// The master view owns the header of its tree. The detail view has one header of its own that
// no table shows; every value table that is open follows it, and a change the user makes on
// any of them becomes the view's layout (one definition for all detail tables, as the nested
// grid presents them).
class GridView : public QObject, public support::StoredGridView {
    Q_OBJECT
public:
    // header: the header of the view's own item view, whose sections from firstSection on are
    // the columns; nullptr gives the view a header of its own (the detail view). fieldNames:
    // the field names of the row layout, for captions.
    GridView(const QString& name, const QList<GridColumn>& columns, QStringList fieldNames,
             QHeaderView* header, int firstSection = 0, QObject* parent = nullptr);
    ~GridView() override;

    QString viewName() const override { return objectName(); }
    QByteArray saveLayout() const override;
    void restoreLayout(const QByteArray& layout) override;
    // Widens every column whose heading its caption (in the language now in force) does not
    // fit; wider columns stay as they are.
    void fitCaptions();

    const QList<GridColumn>& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    const GridColumn& column(int index) const { return m_columns[index]; }
    // A column by its component name (cxgrid1DBTableView1CAPTION1) or by the part after the view
    // name (CAPTION1); -1 when the view has none.
    int indexOf(const QString& name) const;
    QString columnName(int index) const { return objectName() + m_columns[index].suffix; }
    QString caption(int index) const;
    int section(int index) const { return index + m_firstSection; }

    bool isVisible(int index) const;
    void setVisible(int index, bool visible);
    bool isOffered(int index) const { return m_offered[index]; }
    void setOffered(int index, bool offered) { m_offered[index] = offered; }
    bool isReadOnly(int index) const { return m_readOnly[index]; }
    void setReadOnly(int index, bool readOnly);

    QHeaderView* header() const { return m_header; }

    // The quick customisation list: one checkable entry per offered column, checked while the
    // column is shown; choosing one shows or hides it.
    void fillCustomisationMenu(QMenu& menu);
    // Gives a header the quick customisation list as its context menu.
    void offerCustomisation(QHeaderView* header);

    // A detail table: takes the view's layout now and whenever it changes, and hands changes
    // the user makes on its header to the view.
    void follow(QAbstractItemView* table, QHeaderView* tableHeader);

signals:
    // The layout changed through this object: restored, a column shown or hidden, or changed by
    // the user on one of the following tables.
    void layoutChanged();
    void restored(); // a stored layout was applied (after layoutChanged)
    void readOnlyChanged(int index);

private:
    void applyDesign();
    void adopt(QHeaderView* tableHeader);
    void applyTo(QAbstractItemView* table, QHeaderView* tableHeader);

    QList<GridColumn> m_columns;
    QStringList m_fieldNames;
    QList<bool> m_offered;
    QList<bool> m_readOnly;
    std::unique_ptr<QStandardItemModel> m_ownModel;
    std::unique_ptr<QHeaderView> m_ownHeader;
    QHeaderView* m_header;
    int m_firstSection;
    bool m_syncing = false;
};

} // namespace app
