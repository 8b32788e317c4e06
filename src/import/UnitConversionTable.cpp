#include "import/UnitConversionTable.h"

#include "import/LogText.h"

namespace importer {

UnitConversionTable::UnitConversionTable(QStringView list) {
    for (const QString& line : splitLogLines(list)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line without a value is no match: a later line of the same name may have one.
        if (equals < 0 || equals + 1 == line.size())
            continue;
        const QString key = line.left(equals).toCaseFolded();
        if (!m_values.contains(key))
            m_values.insert(key, line.mid(equals + 1));
    }
}

std::optional<QString> UnitConversionTable::lookup(QStringView name) const {
    const QString raw = name.toString();
    const auto seen = m_seen.constFind(raw);
    if (seen != m_seen.cend())
        return *seen;
    std::optional<QString> result;
    const auto found = m_values.constFind(raw.toCaseFolded());
    if (found != m_values.cend())
        result = *found;
    if (m_seen.size() < 4096) // bounded: garbage input must not grow it without limit
        m_seen.insert(raw, result);
    return result;
}

QString UnitConversionTable::convert(const QString& name) const {
    return lookup(name).value_or(name);
}

} // namespace importer
