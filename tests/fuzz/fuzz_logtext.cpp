// The pure parsing path of the log text import: lines, fields, numbers, positions, dates and
// values with units, as the six readers take them apart. Errors (support::Error) are expected
// answers to bad text; anything else is a finding.
#include "import/LogText.h"
#include "import/UnitConversionTable.h"
#include "support/Error.h"
#include "support/Windows1252.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

template <typename Parse>
void tolerate(Parse&& parse) {
    try {
        parse();
    } catch (const support::Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace importer;
    static const UnitConversionTable units(QStringLiteral("%=%\nøC=°C\nkg/hl=kg/hl"));
    const QString received = support::fromWindows1252(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QStringList lines = splitLogLines(received);
    for (const QString& line : lines) {
        legacyLogKind(line);
        hasControlCharacter(line);
        const QStringList fields = splitLogFields(line);
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const QString& field = fields[i];
            trimBlanks(field);
            cutAtFirstSpace(field, 20);
            integerText(field);
            tolerate([&] { parseNumberText(field); });
            tolerate([&] { parsePositionText(field, 2); });
            tolerate([&] { splitValueAndUnit(field, units); });
            tolerate([&] { parseLegacyMeasurement(field); });
            tolerate([&] { parseCombinedMeasurement(field, units); });
            if (i + 1 < fields.size())
                tolerate([&] { parseLogDateTime(field, fields[i + 1]); });
        }
    }
    return 0;
}
