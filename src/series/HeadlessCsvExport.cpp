#include "series/HeadlessCsvExport.h"

#include "data/DataModule.h"
#include "series/SeriesCsv.h"
#include "support/Language.h"
#include "support/Settings.h"
#include "support/UserPrompts.h"

#include <QTextStream>

namespace series {

int runHeadlessCsvExport(const std::optional<QList<int>>& ids, const QString& file,
                         const QString& database, QTextStream& err) {
    support::UnattendedPrompts streamPrompts = support::UnattendedPrompts::writingTo(err);
    support::PromptsScope scope(&streamPrompts);
    support::Settings::restrictAccess(); // the settings hold the database password
    support::initialiseLanguage();       // the captions' language
    data::DataModule dm;
    if (!dm.openDatabase(database))
        return 1; // the message went to err
    try {
        dm.reconnect(); // commits the upgrade steps, as the window's start-up does
        QList<int> chosen;
        if (ids)
            chosen = *ids;
        else
            for (const data::SeriesRow& row : dm.store().seriesList())
                chosen << row.toInt(data::Series::MEASUREMENTID);
        exportSeriesCsv(file, dm.store(), chosen);
    } catch (const std::exception& e) { // support::Error and FbError among them
        err << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace series
