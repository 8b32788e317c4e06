#pragma once

#include "app/FormStorageGrid.h"
#include "output/PartnerTable.h"

#include <QDialog>
#include <QHash>

class QAction;
class QModelIndex;
class QTableView;
class QToolBar;

namespace data {
class MeasurementStore;
}

namespace output::ui {

class PartnerGrid;

// The business-partner window "Geschäftspartner" (FCustomerData): a navigator over a grid of
// every partner (TCUSTOMER). Leaving a changed row posts it; a refused post shows its message
// and keeps the row in editing. The grid's layout is kept in the per-user settings under
// FCustomerData_cxGrid1DBTableView1. The caller opens and closes TCUSTOMER around the showing.
class TFCustomerData : public QDialog {
    Q_OBJECT
public:
    TFCustomerData(data::MeasurementStore& store, QWidget* parent = nullptr);

    PartnerTable& TCUSTOMER() { return m_TCUSTOMER; }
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

    PartnerTable m_TCUSTOMER;
    PartnerGrid* m_grid;
    QHash<QString, QAction*> m_navigator;
    app::StoredHeaderView m_storedView;
    app::TFormStorageGrid m_storage;
};

} // namespace output::ui
