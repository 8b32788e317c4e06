#include "import/ImportReport.h"

#include <algorithm>

namespace importer {

int ImportReport::storedCount() const {
    return int(std::count_if(series.cbegin(), series.cend(),
                             [](const Series& s) { return s.measurementId != 0; }));
}

int ImportReport::refusedCount() const {
    return int(series.size()) - storedCount();
}

} // namespace importer
