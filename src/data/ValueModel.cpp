/*
 * Ties list models to the store. ValueModel makes each write through MeasurementStore between
 * claimWrites and a refresh of the affected series' aggregates, fills the computed climate
 * columns, then changes its own rows. CustomerModel loads the partners of one type and reloads
 * them on demand.
 */
#include "data/ValueModel.h"

#include "data/MeasurementStore.h"

namespace data {

ValueModel::ValueModel(MeasurementStore& store, QObject* parent)
    : RowListModel<MValue>(parent), m_store(store) {}

void ValueModel::filterValues(int measurementId) {
    m_measurementId = measurementId;
    resetRows(m_store.values(measurementId));
}

void ValueModel::close() {
    m_measurementId = 0;
    resetRows({});
}

void ValueModel::appendValue(ValueRow row) {
    m_store.aggregates().claimWrites();
    m_store.insertValue(row);
    m_store.aggregates().refresh({row.toInt(MValue::MEASUREMENTID)});
    // Filled before insertion so the shown row carries the computed climate columns.
    m_store.fillClimate(row);
    insertRowAt(rowCount(), std::move(row));
}

void ValueModel::updateValue(int row, ValueRow value) {
    // old refers to the model's row; its keys are read before replaceRow changes that row.
    const ValueRow& old = this->row(row);
    m_store.aggregates().claimWrites();
    m_store.updateValue(old.toInt(MValue::MEASUREMENTID), old.toInt(MValue::POS), value);
    // A row may move to another series: both are brought up to date.
    const int from = old.toInt(MValue::MEASUREMENTID);
    const int to = value.toInt(MValue::MEASUREMENTID);
    // Moving a row from series 4 to 9 refreshes {4, 9}; staying in 4 refreshes {4} once.
    m_store.aggregates().refresh(from == to ? QList<int>{from} : QList<int>{from, to});
    m_store.fillClimate(value);
    replaceRow(row, std::move(value));
}

void ValueModel::deleteValue(int row) {
    // The old row's keys select the stored row; the model row is removed only after the delete
    // succeeded.
    const ValueRow& old = this->row(row);
    m_store.aggregates().claimWrites();
    m_store.deleteValue(old.toInt(MValue::MEASUREMENTID), old.toInt(MValue::POS));
    m_store.aggregates().refresh({old.toInt(MValue::MEASUREMENTID)});
    removeRowAt(row);
}

CustomerModel::CustomerModel(MeasurementStore& store, int customerType, QObject* parent)
    : RowListModel<Customer>(parent), m_store(store), m_customerType(customerType) {}

void CustomerModel::open() {
    resetRows(m_store.customers(m_customerType));
}

void CustomerModel::reload() {
    QList<CustomerRow> partners = m_store.customers(m_customerType);
    // The model is left untouched when nothing changed.
    if (partners != rows())
        resetRows(std::move(partners));
}

void CustomerModel::close() {
    resetRows({});
}

} // namespace data
