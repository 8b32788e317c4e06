/*
 * Saves and restores one pending series edit as a small JSON file, so the next start can offer an
 * edit that was never saved. PendingEdit::between picks the stored columns that differ, keep()
 * writes them under their column names, and read() maps the names back to column indexes and
 * restores each value's kind from the column's stored type. discard() removes the file once the
 * edit has been handled.
 */
#include "data/EditRecovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace data {
namespace {

// Values keep their kind: numbers as numbers, texts as texts, null as null.
QJsonValue toJson(const QVariant& value) {
    // Anything other than an Int, LongLong or Double, a bool or a date included, is written as its
    // text.
    if (value.isNull() || !value.isValid())
        return QJsonValue::Null;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble();
    default:
        return value.toString();
    }
}

// The JSON kind is not trusted: the stored type of the column decides, so a number kept for a text
// column comes back as text.
QVariant fromJson(int column, const QJsonValue& value) {
    if (value.isNull())
        return {};
    if (seriesColumnType(column).kind == StoredType::Integer)
        return value.toInt();
    if (seriesColumnType(column).kind == StoredType::Double)
        return value.toDouble();
    return value.toString();
}

} // namespace

PendingEdit PendingEdit::between(const SeriesRow& before, const SeriesRow& edited) {
    PendingEdit edit;
    edit.measurementId = edited.toInt(Series::MEASUREMENTID);
    // MEASUREMENTID identifies the row and is skipped, as are columns at or after StoredCount. A
    // value that differs only in type but has the same nullness and the same text is no change:
    // text "12.5" against the double 12.5 is not recorded.
    for (int c = Series::MEASUREMENTID + 1; c < Series::StoredCount; ++c)
        if (before.value(c) != edited.value(c) &&
            (before.value(c).isNull() != edited.value(c).isNull() ||
             before.value(c).toString() != edited.value(c).toString()))
            edit.changed.insert(c, edited.value(c));
    return edit;
}

bool EditRecovery::keep(const PendingEdit& edit) const {
    QJsonObject changed;
    for (auto it = edit.changed.cbegin(); it != edit.changed.cend(); ++it)
        changed.insert(QString::fromLatin1(Series::names[it.key()]), toJson(it.value()));
    const QJsonObject root{{"database", edit.databaseName},
                           {"measurementId", edit.measurementId},
                           {"keptAt", edit.keptAt.toString(Qt::ISODate)},
                           {"changed", changed}};
    // Creates the file's folder first. QSaveFile writes to a temporary file and replaces the old
    // one only on commit(), so a failed write leaves the previous edit intact.
    QDir().mkpath(QFileInfo(m_path).path());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(root).toJson());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.commit();
}

std::optional<PendingEdit> EditRecovery::read() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 1 MiB is read. Text that is not a JSON object gives an empty object, so
    // measurementId is 0 and the result is nullopt.
    const QJsonObject root = QJsonDocument::fromJson(file.read(1 << 20)).object();
    PendingEdit edit;
    edit.databaseName = root.value("database").toString();
    edit.measurementId = root.value("measurementId").toInt();
    edit.keptAt = QDateTime::fromString(root.value("keptAt").toString(), Qt::ISODate);
    const QJsonObject changed = root.value("changed").toObject();
    for (auto it = changed.begin(); it != changed.end(); ++it) {
        const int column = SeriesRow::columnIndex(it.key());
        // Names that do not map to a stored column after MEASUREMENTID are dropped.
        if (column > Series::MEASUREMENTID && column < Series::StoredCount)
            edit.changed.insert(column, fromJson(column, it.value()));
    }
    if (edit.isEmpty())
        return std::nullopt;
    return edit;
}

void EditRecovery::discard() const {
    QFile::remove(m_path);
}

} // namespace data
