#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

// A named table of rows that report templates read by name, e.g. [Werte."MVAL"]. Field and
// dataset names match case-insensitively.
class ReportDataset {
public:
    virtual ~ReportDataset() = default;

    virtual QString name() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int field) const = 0;
    // The format a field is shown with when the template gives none ("#0.##"); empty for none.
    virtual QString displayFormat(int field) const = 0;

    // Index of a field by name, -1 when the dataset has no such field.
    int fieldIndex(const QString& field) const;
};

// A dataset held in memory: the column list with display formats and the rows.
class TableDataset : public ReportDataset {
public:
    struct Column {
        QString name;
        QString displayFormat;
    };

    TableDataset(QString name, QList<Column> columns);

    void addRow(QVariantList values);

    QString name() const override { return m_name; }
    QStringList fieldNames() const override;
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override { return m_rows.at(row).value(field); }
    QString displayFormat(int field) const override { return m_columns.at(field).displayFormat; }

private:
    QString m_name;
    QList<Column> m_columns;
    QList<QVariantList> m_rows;
};

} // namespace report
