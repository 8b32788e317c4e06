#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>

namespace sim {

enum class LogFormat { Legacy, Marked, Column };

// One log as the instrument writes it: its lines in Windows-1252, without line ends.
using Log = QList<QByteArray>;

// Small made-up logs of each format: two manual and two automatic logs, each with its own times
// so that none is a duplicate of another.
QList<Log> sampleManualLogs(LogFormat format);
QList<Log> sampleAutoLogs(LogFormat format);

// Single measurements as a network instrument reports them.
QJsonArray sampleMeasurements();

} // namespace sim
