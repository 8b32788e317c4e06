#pragma once

#include "import/ImportRows.h"
#include "import/LineList.h"

namespace importer {

class SeriesStore;
class SeriesFormat;

// Takes the serial number from a marked or column header line (the characters between its
// first character and the one before its first 0x01) and cuts the line to begin at that 0x01.
void takeSerialNumber(LineList& lines, ImportState& state);

// The six log text readers. Each takes the line list with the header line of a series at its
// front, stores that series and its value lines, goes on with following series of the same
// kind, and leaves the first line it does not use at the front.
class LogReaders {
public:
    explicit LogReaders(SeriesStore& store);

    void readLegacyManualLog(LineList& lines);
    void readLegacyAutoLog(LineList& lines);
    void readMarkedManualLog(LineList& lines);
    void readMarkedAutoLog(LineList& lines);
    void readColumnManualLog(LineList& lines);
    void readColumnAutoLog(LineList& lines);

private:
    void readChain(LineList& lines, SeriesFormat& format);

    SeriesStore& m_store;
};

} // namespace importer
