// The JSON import into a real database, as a network instrument's reply reaches it.
#include "FuzzDatabase.h"

#include "import/ImportReport.h"
#include "import/SeriesStore.h"
#include "support/Windows1252.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzDatabase database;
    static importer::ImportState state;
    // Decoded as the TCP reader decodes the reply.
    const QString text = support::fromUtf8OrWindows1252(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    {
        // The store's statements go before the database may be renewed below.
        importer::ImportReport report;
        importer::SeriesStore store(database.dm(), state, importer::UnitConversionTable(), report);
        database.import().importJson(text, store);
        try {
            store.endChain();
        } catch (const std::exception&) {
            // a database error is reported to the user as such; not a finding
        }
    }
    database.renewEvery(500);
    return 0;
}
