#pragma once

#include "app/GridColumns.h"
#include "data/Rows.h"
#include "series/SeriesFilter.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class QMenu;
class QTableView;
class QTreeView;

namespace data {
class MeasurementStore;
class DataModule;
} // namespace data

namespace support {
class IniFile;
}

namespace app {

class GridDelegate;
class GridView;
class MainActions;
class QuickFilterBar;
class SeriesTreeModel;
class SeriesTreeView;
class ValueTableView;

// The measurement browser (grid cxgrid1): the series of the industry profile in force in the
// master view cxgrid1DBTableView1, each expanding into a table of its value rows laid out by the
// detail view cxgrid1DBTableView3. Value rows are read when a series is expanded; expanded
// series stay expanded when the series are reloaded or filtered again.
class MeasurementBrowser : public QWidget {
    Q_OBJECT
public:
    explicit MeasurementBrowser(MainActions& actions, QWidget* parent = nullptr);
    ~MeasurementBrowser() override;

    // Shows the data module's series (customers and suppliers for the lookup columns) and
    // reads value rows through its store.
    void attach(data::DataModule& dm);
    // The calibration curve formats for moisture values; nullptr: the fields' own format.
    void setCharacteristics(const support::IniFile* characteristics);

    GridView& masterView() const { return *m_master; }
    GridView& detailView() const { return *m_detail; }
    QTreeView* tree() const;
    SeriesTreeModel& seriesTree() const { return *m_model; }
    // The quick filter above the grid; it limits the series the grid lists.
    QuickFilterBar& quickFilter() const { return *m_filterBar; }

    // The focused series (that of the focused value row when a value table has the focus) and
    // the selected series in selection order; 0 / empty when there is none.
    int currentSeriesId() const;
    QList<int> selectedSeriesIds() const;
    // Makes a series the focused and only selected row; false when it is not listed.
    bool setCurrentSeries(int measurementId);
    // Focuses the master view on its first row (no row when it is empty).
    void focusFirstRow();
    // The focused row of the value table used last, while that table is open.
    std::optional<data::ValueRow> currentValueRow() const;

    void setExpanded(int measurementId, bool expanded);
    bool isExpanded(int measurementId) const { return m_expanded.contains(measurementId); }
    QTableView* valueTable(int measurementId) const; // nullptr unless expanded
    // Hands the text of a cell editor still open to the model.
    void commitOpenEditor();
    // Reads the value rows of an expanded series again.
    void reloadValues(int measurementId);

signals:
    // The Delete key in the master view while the series are browsed (not edited).
    void deleteKeyPressed();
    // The Delete key in a value table on one of its readings.
    void deleteValueKeyPressed();
    // The current or selected series, or the current reading, may have changed.
    void positionChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildMenus(MainActions& actions);
    void applyFilter(const series::SeriesFilter& filter);
    void onExpanded(const QModelIndex& index);
    void onCollapsed(const QModelIndex& index);
    void reexpand();
    void seriesChanged(int firstSourceRow, int lastSourceRow);
    ValueTableView* createValueTable(int row);
    void focusSeriesOf(ValueTableView* table);
    // Tab, Shift+Tab, Esc: back to the table's series row; direction 1 or -1 (Ctrl+Tab,
    // Ctrl+Shift+Tab): on to the widget after or before the grid.
    void leaveValueTable(ValueTableView* table, int direction);
    int hostHeight(const QModelIndex& host) const;
    bool browsing() const;

    SeriesTreeModel* m_model;
    QuickFilterBar* m_filterBar;
    SeriesTreeView* m_tree;
    GridDelegate* m_delegate;
    GridView* m_master;
    GridView* m_detail;
    QMenu* m_masterMenu;
    QMenu* m_detailMenu;
    data::DataModule* m_dm = nullptr;
    MoistureFormat m_moisture;
    QSet<int> m_expanded;
    QHash<int, QVariantList> m_valueSignature; // per open value table: the series' aggregates
    QPointer<ValueTableView> m_lastValueTable;
};

} // namespace app
