#pragma once

#include "partners/PartnerTable.h"
#include "support/ui/GridLayoutStore.h"

#include <QDialog>
#include <QHash>

class QAction;
class QModelIndex;
class QTableView;
class QToolBar;

namespace data {
class MeasurementStore;
}

namespace partners {

class PartnerGrid;

// The business-partner window "Geschäftspartner" (FCustomerData): a navigator over a grid of
// every partner (partners). Leaving a changed row posts it; a refused post shows its message
// and keeps the row in editing. The grid's layout is kept in the per-user settings under
// FCustomerData_cxGrid1DBTableView1. The caller opens and closes partners around the showing.
class PartnerWindow : public QDialog {
    Q_OBJECT
public:
    PartnerWindow(data::MeasurementStore& store, QWidget* parent = nullptr);

    PartnerTable& partners() { return m_partners; }
    QTableView* grid() const;
    // "First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Post", "Cancel".
    QAction* navigatorAction(const QString& button) const { return m_navigator.value(button); }

    // Column widths as designed (before a stored layout is applied).
    static int designedWidth(int column);

public slots:
    void done(int result) override; // posts a pending row first; stays open when refused

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildNavigator(QToolBar* bar);
    void retranslate();
    // Runs a dataset operation; a refusal is shown and false returned.
    template <typename Work> bool attempt(Work work);
    int currentRow() const;
    void moveTo(int row);
    void onCurrentRowChanged(const QModelIndex& current);
    void updateNavigator();
    void insertRecord();
    void deleteRecord();
    void editRecord();
    void postRecord();
    void cancelRecord();

    PartnerTable m_partners;
    PartnerGrid* m_grid;
    QHash<QString, QAction*> m_navigator;
    support::StoredHeaderView m_storedView;
    support::GridLayoutStore m_storage;
};

} // namespace partners
