#pragma once

#include "data/Rows.h"

#include <QAbstractTableModel>
#include <QList>

#include <memory>

namespace data {
class FbError;
class MeasurementStore;
}

namespace partners {

// The partner table (partners): every business partner of table CUSTOMER, edited like a
// dataset. One row at a time is changed or inserted; post() writes it straight to the table and
// commits (as remove() does), cancel() restores it. The number CUSTOMERID is typed by the user.
class PartnerTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };

    explicit PartnerTable(data::MeasurementStore& store, QObject* parent = nullptr);
    ~PartnerTable() override;

    void open();  // every partner by number
    void close(); // a pending change is discarded
    State state() const { return m_state; }
    int editingRow() const { return m_state == State::Browse ? -1 : m_editRow; }

    // The dataset operations. Each that would leave a row in editing posts it first; posts
    // refused by the table throw support::Error with a readable text, and the row then stays
    // in editing until it is corrected or cancelled.
    int insert(int at); // a new partner (type customer) before row `at`, or last for -1
    void edit(int row);
    void post(); // CUSTOMERID, CUSTOMERNAME and CUSTOMERTYPE must be filled; the number unique
    void cancel();
    void remove(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Changes a field, putting its row into editing; an empty text becomes null. A change that
    // cannot start (a pending row elsewhere is refused) is reported by refused().
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void stateChanged();
    void refused(const QString& text);

private:
    struct Statements;
    void setState(State state, int row);
    void check(const data::CustomerRow& row) const;
    void write(const data::CustomerRow& row);
    // A conflict with another workstation becomes a readable support::Error.
    void refuseConflict(const data::FbError& error) const;

    data::MeasurementStore& m_store;
    std::unique_ptr<Statements> m_statements;
    QList<data::CustomerRow> m_rows;
    State m_state = State::Browse;
    int m_editRow = -1;
    data::CustomerRow m_beforeEdit;
};

} // namespace partners
