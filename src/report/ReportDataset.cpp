/*
 * Implements the by-name field lookup shared by every dataset, and the in-memory TableDataset,
 * which only accepts rows as wide as its column list.
 */
#include "report/ReportDataset.h"

#include "support/Error.h"

namespace report {

int ReportDataset::fieldIndex(const QString& field) const {
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TableDataset::TableDataset(QString name, QList<Column> columns)
    : m_name(std::move(name)), m_columns(std::move(columns)) {}

void TableDataset::addRow(QVariantList values) {
    // Rejecting short or long rows lets value(row, field) index any field of any row; 2 values for
    // 3 columns throws.
    if (values.size() != m_columns.size())
        throw support::Error(QStringLiteral("Dataset %1: a row of %2 values for %3 columns")
                                 .arg(m_name)
                                 .arg(values.size())
                                 .arg(m_columns.size()));
    m_rows.append(std::move(values));
}

QStringList TableDataset::fieldNames() const {
    QStringList names;
    for (const Column& column : m_columns)
        names.append(column.name);
    return names;
}

} // namespace report
