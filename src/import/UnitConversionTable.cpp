/*
 * Parses the list once into a hash keyed by case-folded name, then answers lookups through a
 * four-slot ring of the latest names, so a repeated unit text skips folding and hashing.
 */
#include "import/UnitConversionTable.h"

#include "import/LogText.h"

namespace importer {

UnitConversionTable::UnitConversionTable(QStringView list) {
    for (const QString& line : splitLogLines(list)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line without a value is no match: a later line of the same name may have one.
        if (equals < 0 || equals + 1 == line.size())
            continue;
        // Only the first line per folded name is kept; later lines with the same name are ignored.
        const QString key = line.left(equals).toCaseFolded();
        if (!m_values.contains(key))
            m_values.insert(key, line.mid(equals + 1));
    }
}

std::optional<QString> UnitConversionTable::lookup(QStringView name) const {
    // The comparison is exact: "mm" and "MM" take separate slots even though they share a result.
    for (const Lookup& recent : m_recent)
        if (recent.filled && recent.name == name)
            return recent.result;
    Lookup& next = m_recent[m_nextRecent];
    // Slots are reused in turn, so the fifth new name overwrites slot 0.
    m_nextRecent = (m_nextRecent + 1) % std::size(m_recent);
    next.filled = true;
    next.name = name.toString();
    const auto found = m_values.constFind(next.name.toCaseFolded());
    next.result = found != m_values.cend() ? std::optional<QString>(*found) : std::nullopt;
    return next.result;
}

QString UnitConversionTable::convert(const QString& name) const {
    return lookup(name).value_or(name);
}

} // namespace importer
