#pragma once

#include "data/Rows.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

namespace data {

// An edit of a series that the program could not ask about before it ended (a signal at
// logout or shutdown): the columns the user changed, kept in a small file so the next start can
// offer them again. Nothing of it reaches the database unless the user saves it then.
struct PendingEdit {
    QString databaseName;
    int measurementId = 0;
    QDateTime keptAt;
    QMap<int, QVariant> changed; // stored series column → the value the user entered

    // The columns in which `edited` differs from `before`.
    static PendingEdit between(const SeriesRow& before, const SeriesRow& edited);
    bool isEmpty() const { return measurementId == 0 || changed.isEmpty(); }
};

// The file of one pending edit (JSON, owner-only); read() gives nothing for a missing or
// unreadable file.
class EditRecovery {
public:
    explicit EditRecovery(QString path) : m_path(std::move(path)) {}

    QString path() const { return m_path; }
    bool keep(const PendingEdit& edit) const;
    std::optional<PendingEdit> read() const;
    void discard() const;

private:
    QString m_path;
};

} // namespace data
