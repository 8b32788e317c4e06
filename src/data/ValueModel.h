#pragma once

#include "data/RowListModel.h"

namespace data {

class MeasurementStore;

// Value rows (valueModel) of one series ordered by POS, or of every series for id 0.
// Writes go through the store's statements and keep the rows shown in step.
class ValueModel : public RowListModel<MValue> {
public:
    explicit ValueModel(MeasurementStore& store, QObject* parent = nullptr);

    // Loads the value rows of one series; 0 loads every value row (not needed by the browser).
    void filterValues(int measurementId);
    void close();
    int measurementId() const { return m_measurementId; }

    void appendValue(ValueRow row);            // insert statement
    void updateValue(int row, ValueRow value); // update statement, keyed by the row's old key
    void deleteValue(int row);                 // delete statement

private:
    MeasurementStore& m_store;
    int m_measurementId = 0;
};

// Business partners: customers (type 1), suppliers (type 2) or the whole table (0).
class CustomerModel : public RowListModel<Customer> {
public:
    CustomerModel(MeasurementStore& store, int customerType, QObject* parent = nullptr);

    void open();
    void close();
    // Reads the partners again; the model changes (a reset) only when they differ.
    void reload();
    int customerType() const { return m_customerType; }

private:
    MeasurementStore& m_store;
    int m_customerType;
};

} // namespace data
