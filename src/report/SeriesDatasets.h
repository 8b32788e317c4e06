#pragma once

#include "data/Rows.h"
#include "report/ReportDataset.h"

namespace data {
class DataModule;
}

namespace report {

// A report dataset over rows of the database layer that shows chosen columns under the names
// templates use.
template <typename Layout> class RowDataset : public ReportDataset {
public:
    struct Field {
        QString name;
        int column;
        QString displayFormat;
    };

    RowDataset(QString name, QList<Field> fields)
        : m_name(std::move(name)), m_fields(std::move(fields)) {}

    void setRows(QList<data::Row<Layout>> rows) { m_rows = std::move(rows); }
    const QList<data::Row<Layout>>& rows() const { return m_rows; }

    QString name() const override { return m_name; }
    QStringList fieldNames() const override {
        QStringList names;
        for (const Field& field : m_fields)
            names << field.name;
        return names;
    }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override {
        return m_rows.at(row).value(m_fields.at(field).column);
    }
    QString displayFormat(int field) const override { return m_fields.at(field).displayFormat; }

private:
    QString m_name;
    QList<Field> m_fields;
    QList<data::Row<Layout>> m_rows;
};

// The four datasets every template sees, for one series:
//   "Messung"      the series' row of the series dataset
//   "Werte"        its value rows by POS
//   "Kunden"       the customer the series names (CUSTOMERID as Nr, CUSTOMERNAME as Kunde)
//   "Lieferanten"  the supplier it names (CUSTOMERID as NR, CUSTOMERNAME as LIEFERANT)
// Without a series every dataset is empty. A partner id that is empty, 0 or not in the partner
// list gives no partner row.
class SeriesDatasets {
public:
    SeriesDatasets();

    // Reads the series from the data module's series dataset and its value rows and partners
    // from the database; the shared datasets are left as they are.
    void load(data::DataModule& dataModule, int measurementId);

    QList<const ReportDataset*> all() const { return {&series, &values, &customers, &suppliers}; }

    RowDataset<data::Series> series;
    RowDataset<data::MValue> values;
    RowDataset<data::Customer> customers;
    RowDataset<data::Customer> suppliers;
};

} // namespace report
