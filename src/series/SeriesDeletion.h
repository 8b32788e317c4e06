#pragma once

#include "data/Rows.h"
#include "series/SeriesBrowser.h"

#include <QList>

namespace data {
class DataModule;
}

namespace series {

// The question before deleting series: one series by its number, serial number, start and
// number of readings (strcodeleteseries); several by their count and their readings together
// (strcodeleteseriesmany).
QString seriesDeletionQuestion(data::DataModule& dm, const QList<int>& measurementIds);
// The question before deleting one reading: its value and unit, position, time and series
// (strcodeletevalue).
QString valueDeletionQuestion(const data::ValueRow& value);

// Asks the question (caption "Bestätigung", "Confirmation", ... in the interface language); on Yes
// deletes every given series row through the series dataset (the database deletes its value rows
// with it), all in one committed operation: a failure deletes none. A pending edit is saved first,
// as moving the dataset would. Returns how many series were deleted; nothing is asked while no
// series is given.
int deleteSeries(data::DataModule& dm, const QList<int>& measurementIds);

// Asks the question (caption "Bestätigung", "Confirmation", ... in the interface language); on Yes
// deletes the value row and reads its series again (a series without value rows leaves the
// browser). Returns whether it deleted; nothing is asked for a reading that is not stored.
bool deleteValue(data::DataModule& dm, ValueRowKey key);

} // namespace series
