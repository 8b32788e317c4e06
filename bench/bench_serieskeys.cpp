// The upgrade step that fills SERIESKEYS from the stored series, on a database of N series
// (default 5,000) that has none: embedded and on a Firebird server of its own (loopback).
// Reference, in the same run and on the same database: reading the same series columns and
// inserting N rows of the same shape into a scratch table through one reused prepared
// statement in one transaction. Prints the fill's time and its ratio to the reference.
//
// Usage: bench_serieskeys [series=5000]

#include "BenchDatabase.h"
#include "FirebirdServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace data;
using namespace bench;

namespace {

void fillSeries(Connection& connection, int count) {
    Statement insert(connection, "insert into MEASUREMENT (MEASUREMENTID, SERIENNUMMER, CAPTION1, "
                                 "SORTE, SENSOR, STARTTIME, ENDTIME, MANLOG) "
                                 "values (?, ?, ?, 'Fichte', 'HM8-WS1', ?, ?, ?)");
    const QDateTime start(QDate(2020, 1, 1), QTime(8, 0));
    for (int id = 1; id <= count; ++id) {
        insert.setInt(0, id);
        if (id % 3 == 0)
            insert.setNull(1); // a legacy log
        else
            insert.setString(1, QString::number(4700 + id % 7));
        insert.setString(2, QStringLiteral("Probe %1").arg(id));
        insert.setDateTime(3, start.addSecs(qint64(id) * 3600));
        insert.setDateTime(4, start.addSecs(qint64(id) * 3600 + 600));
        insert.setSmallInt(5, short(1 + id % 2));
        insert.execute();
    }
    connection.execute(QStringLiteral("set generator GEN_MEASUREMENT_ID to %1").arg(count));
    connection.commit();
}

double referenceMs(Connection& connection) {
    connection.execute("create table BENCH_KEYS (K varchar(40) character set ASCII not null "
                       "primary key, ID integer not null)");
    connection.commit();
    QElapsedTimer timer;
    timer.start();
    Statement read(connection, "select MEASUREMENTID, SERIENNUMMER, STARTTIME, ENDTIME, MANLOG, "
                               "CAPTION1, CAPTION2, CAPTION3, SORTE, SENSOR from MEASUREMENT");
    QList<std::pair<int, QString>> rows;
    read.open();
    while (read.next())
        rows.append({read.toInt(0), read.toString(5) + read.toString(1)});
    read.close();
    Statement insert(connection, "insert into BENCH_KEYS (K, ID) values (?, ?)");
    for (const auto& [id, text] : rows) {
        insert.setString(0, QStringLiteral("%1").arg(id, 40, 10, QChar(u'0')));
        insert.setInt(1, id);
        insert.execute();
    }
    connection.commit();
    return double(timer.nsecsElapsed()) / 1e6;
}

bool filled(const QString& databaseName, const QString& password) {
    Connection connection;
    connection.open(databaseName, "SYSDBA", password);
    return SeriesKeys(connection).isFilled();
}

// The milliseconds of each of `runs` calls of addToSchema on a fresh attachment.
QList<double> addToSchemaMs(const QString& databaseName, const QString& password, int runs) {
    Connection connection;
    connection.open(databaseName, "SYSDBA", password);
    SeriesKeys keys(connection);
    QList<double> times;
    QElapsedTimer timer;
    for (int run = 0; run < runs; ++run) {
        timer.start();
        keys.addToSchema();
        times << double(timer.nsecsElapsed()) / 1e6;
    }
    return times;
}

void measure(const char* where, const QString& databaseName, const QString& emptyName,
             const QString& password, int count) {
    // The table, index, trigger and grant alone: the same steps on an empty database.
    const double schema = addToSchemaMs(emptyName, password, 1).first();
    {
        Connection connection;
        connection.open(databaseName, "SYSDBA", password);
        fillSeries(connection, count);
    }
    double reference = 0;
    {
        Connection connection;
        connection.open(databaseName, "SYSDBA", password);
        reference = referenceMs(connection);
    }
    // The first start fills the keys; every later one finds them filled.
    const QList<double> times = addToSchemaMs(databaseName, password, 2);
    const double fill = times[0];
    const double again = times[1];
    std::printf("%s, %d series: schema and fill %.1f ms (of which the schema on an empty "
                "database %.1f ms), reference %.1f ms, ratio of the fill %.2f; later starts "
                "%.2f ms (filled: %s)\n",
                where, count, fill, schema, reference, (fill - schema) / reference, again,
                filled(databaseName, password) ? "yes" : "no");
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    const int count = args.size() > 1 ? args[1].toInt() : 5000;
    QTemporaryDir folder;
    useFolder(folder.path());

    const auto copyTemplate = [&folder](const QString& name) {
        const QString path = folder.filePath(name);
        QFile::copy(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR "/leer.gdb"), path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    };
    measure("embedded", copyTemplate("embedded.gdb"), copyTemplate("empty.gdb"), QString(),
            count);

    FirebirdServer server(folder.filePath("server"));
    if (!server.start()) {
        std::printf("server: %s\n", qPrintable(server.error()));
        return 1;
    }
    measure("server (loopback)", server.databaseName(server.createDatabase("server.gdb")),
            server.databaseName(server.createDatabase("empty.gdb")), FirebirdServer::kPassword,
            count);
    return 0;
}
