#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <optional>

namespace importer {

// The name=value list that maps the instrument's raw unit texts and sort names to clean texts.
// The name is everything before the first "=", the value everything after it; spaces are
// significant. A name is looked up without regard to letter case; the first line with that
// name and a value decides (a line with an empty value counts as no match).
class UnitConversionTable {
public:
    UnitConversionTable() = default;
    explicit UnitConversionTable(QStringView list);

    std::optional<QString> lookup(QStringView name) const;
    // The converted text, or the name itself when the table has no value for it.
    QString convert(const QString& name) const;

private:
    // Case-folded name -> value of the first line with that name and a value.
    QHash<QString, QString> m_values;
    // The last texts looked up, compared without copying: instruments repeat a handful of
    // units on every line.
    struct Lookup {
        bool filled = false;
        QString name;
        std::optional<QString> result;
    };
    mutable Lookup m_recent[4];
    mutable size_t m_nextRecent = 0;
};

} // namespace importer
