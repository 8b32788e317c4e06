// The log text import into a real database: dispatch, the six readers and the storing of
// series and value rows, as a serial transfer reaches them.
#include "FuzzDatabase.h"

#include "support/Windows1252.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzDatabase database;
    const QString text = support::fromWindows1252(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (text.contains(QLatin1String("\"measurements\"")))
        return -1; // the JSON import's input (fuzz_jsonimport); keep it out of this corpus
    database.import().importText(text);
    database.renewEvery(500);
    return 0;
}
