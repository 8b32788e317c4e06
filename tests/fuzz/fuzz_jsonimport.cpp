// The JSON import into a real database, as a network instrument's reply reaches it.
#include "FuzzDatabase.h"

#include "import/ImportReport.h"
#include "import/SeriesStore.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzDatabase database;
    static importer::ImportState state;
    const QString text = QString::fromLatin1(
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
