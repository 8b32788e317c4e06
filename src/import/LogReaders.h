#pragma once

#include "import/ImportRows.h"
#include "import/LineList.h"

namespace importer {

class SeriesStore;
class SeriesFormat;
struct StoredSeries;

// Takes the serial number from a marked or column header line (the characters between its
// first character and the one before its first 0x01) and cuts the line to begin at that 0x01.
void takeSerialNumber(LineList& lines, ImportState& state);

// The six log text readers. Each takes the line list with the header line of a series at its
// front, stores that series and its value lines, and leaves the first line it does not use at
// the front: the header of the next series goes back to the dispatch, which picks the reader
// of its own format and kind. A value line that cannot be read, or holds a control character
// or a position already read, is refused with its reason and the series goes on; a header
// that cannot be read or stored refuses its series. True when the reader consumed a line.
class LogReaders {
public:
    explicit LogReaders(SeriesStore& store);

    bool readLegacyManualLog(LineList& lines);
    bool readLegacyAutoLog(LineList& lines);
    bool readMarkedManualLog(LineList& lines);
    bool readMarkedAutoLog(LineList& lines);
    bool readColumnManualLog(LineList& lines);
    bool readColumnAutoLog(LineList& lines);

private:
    bool readSeries(LineList& lines, SeriesFormat& format);
    void readValueLines(LineList& lines, SeriesFormat& format, const StoredSeries& stored);

    SeriesStore& m_store;
};

} // namespace importer
