#pragma once

#include "output/SeriesBrowser.h"

#include <QList>

namespace data {
class DataModule;
}

namespace output {

// Asks the question IDS_60 (caption "CONFIRMATION"); on Yes deletes every given series row
// through the series dataset (the database deletes its value rows with it), all in one committed
// operation: a failure deletes none. A pending edit is saved first, as moving the dataset would.
// Returns how many series were deleted; nothing is asked while no series is given.
int deleteSeries(data::DataModule& dm, const QList<int>& measurementIds);

// Asks strcodeletevalue (caption "CONFIRMATION"); on Yes deletes the value row (committed) and
// reads its series again (a series without value rows leaves the browser). Returns whether it deleted.
bool deleteValue(data::DataModule& dm, ValueRowKey key);

} // namespace output
