#pragma once

#include <QList>
#include <QString>

#include <optional>

class QTextStream;

namespace series {

// quillbox --export-csv IDS|all FILE [--database PATH]: opens the database as the headless
// import does and writes the series of the ids (every stored series for nullopt, by id) with
// their readings into FILE (SeriesCsv), captions in the interface language of the settings.
// Messages go to err. Returns the exit code: 0 when the file was written, 1 when it was not
// (an id the database does not hold, a file that cannot be written, no database). An empty
// database means the setting DATABASENAME.
int runHeadlessCsvExport(const std::optional<QList<int>>& ids, const QString& file,
                         const QString& database, QTextStream& err);

} // namespace series
