#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QTextStream;

namespace importer {

// Far above any instrument's log; a file beyond it is not one.
inline constexpr qint64 kMaxLogFileSize = 256 * 1024 * 1024;

// A saved instrument log (log text or JSON document) as the import receives it: log text
// decoded as Windows-1252, like the instrument's own transfer, a JSON document as UTF-8 (bytes
// that are no UTF-8 as Windows-1252), like the network instrument's reply. Raises support::Error when the
// file cannot be read or holds more than limit bytes (also a pipe or a device, read as far as
// the limit).
QString readLogFile(const QString& path, qint64 limit = kMaxLogFileSize);

// quillbox --import FILE... [--database PATH]: reads every file first, opens the database as
// the window's start-up does (industry profile from the newest series, series filter on),
// imports the files one after the other through the same path as a transfer, prints one line
// per series (ImportReport::describe) and one summary of all files on out, and messages (the
// refused series, errors, a file holding no log) on err; with showProgress (out is a terminal)
// a line on out shows the progress while the import runs. SIGTERM, SIGINT and SIGHUP end the
// import at the next series boundary. The result is the exit code: 0 when every series of the
// files was stored or refused as already stored; 1 when a series was refused for another
// reason or not stored, an error ended the import (later files are not imported) or a file
// holds no instrument log; 2 when it could not start (no file, a file that cannot be read, no
// database); 128 + the signal's number when a signal ended it (129 SIGHUP, 130 SIGINT, 143
// SIGTERM). An empty database means the setting DATABASENAME.
int runHeadlessImport(const QStringList& files, const QString& database, QTextStream& out,
                      QTextStream& err, bool showProgress = false);

} // namespace importer
