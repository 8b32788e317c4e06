/*
 * Exercises the thin Firebird layer against an embedded database copied into the sandbox.
 * initTestCase opens one connection and creates tables T and TEXTS once. Every later case shares
 * that connection and empties its table before writing, so no case depends on another's rows.
 * Statements bind typed parameters, execute and read columns back; the cases check value round
 * trips, NULL and conversions, error texts, the shared transaction across reconnects and the lock
 * folder that prepareEnvironment picks. The server name check needs no database.
 */
#include "TestSandbox.h"

#include "data/Firebird.h"
#include "support/Folders.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using data::Connection;
using data::FbError;
using data::Statement;

// The thin Firebird layer on a real embedded database: typed parameters and columns, NULL,
// errors carrying Firebird's text, the shared transaction and statements across reconnects.
class TestFirebird : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void nullsAndConversions();
    void errorsCarryFirebirdText();
    void tooLongTextIsRefused();
    void textsKeepEveryCharacter_data();
    void textsKeepEveryCharacter();
    void transactionAndReconnect();
    void wallClockTimeInDaylightSavingGap();
    void lockFolderOfOurOwn();
    void plantedLockFoldersAreRefused_data();
    void plantedLockFoldersAreRefused();
    void serverNames_data();
    void serverNames();

private:
    QString newDatabase();

    // Holds the database copies and the temp and runtime folders that the lock tests make.
    TestSandbox m_sandbox;
    // One attachment shared by every case; transactionAndReconnect closes it and reopens it under
    // the same name.
    Connection m_connection;
    // Numbers the copies db1.gdb, db2.gdb and so on, so each call gets a new file.
    int m_count = 0;
};

QString TestFirebird::newDatabase() {
    const QString path = m_sandbox.filePath(QStringLiteral("db%1.gdb").arg(++m_count));
    QFile::copy(support::Folders::programDir() + "/leer.gdb", path);
    // Owner read and write only, so the copy does not keep whatever permissions the source had.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void TestFirebird::initTestCase() {
    m_connection.open(newDatabase(), "sysdba", "any");
    m_connection.execute("create table T (I integer, S smallint, B bigint, D double precision, "
                         "F float, V varchar(10), C char(4), TS timestamp, N numeric(9,2))");
    m_connection.execute("create table TEXTS (UTF varchar(4) character set UTF8, "
                         "WIN varchar(4) character set WIN1252, ASC varchar(4) character set ASCII, "
                         "BYTES varchar(4) character set NONE, FIXED char(4) character set UTF8)");
    // Committed so the tables exist for every later case and no case's rollback can undo them.
    m_connection.commit();
}

void TestFirebird::roundTrip_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    // Each row writes one value into its own column and expects the same QVariant back, type
    // included: -32768 is the smallest smallint, 1 << 40 does not fit in 32 bits, and 2.5 is exact
    // in single precision, so the float column can be compared as a double.
    QTest::newRow("integer") << "I" << QVariant(-2147483647);
    QTest::newRow("smallint") << "S" << QVariant(-32768);
    QTest::newRow("bigint") << "B" << QVariant(qint64(1) << 40);
    QTest::newRow("double") << "D" << QVariant(1.0 / 3.0);
    QTest::newRow("float") << "F" << QVariant(double(2.5f));
    QTest::newRow("varchar utf8") << "V" << QVariant(QStringLiteral("Gebäude°"));
    QTest::newRow("char") << "C" << QVariant(QStringLiteral("ab"));
    // The milliseconds must survive the round trip.
    QTest::newRow("timestamp") << "TS"
                               << QVariant(QDateTime(QDate(2023, 3, 26), QTime(1, 59, 58, 123)));
    QTest::newRow("old timestamp") << "TS" << QVariant(QDateTime(QDate(1858, 11, 17), QTime(0, 0)));
    // 12.34 fits numeric(9,2) exactly and comes back as a double.
    QTest::newRow("numeric") << "N" << QVariant(12.34);
}

void TestFirebird::roundTrip() {
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    // Clears the rows left by the previous data row, since the table persists across cases.
    m_connection.execute("delete from T");
    Statement insert(m_connection, QStringLiteral("insert into T (%1) values (?)").arg(column));
    insert.setValue(0, value);
    insert.execute();
    Statement select(m_connection, QStringLiteral("select %1 from T").arg(column));
    select.open();
    QVERIFY(select.next());
    QCOMPARE(select.columnName(0), column);
    QVERIFY(!select.isNull(0));
    QCOMPARE(select.value(0), value);
    // Exactly one row.
    QVERIFY(!select.next());
}

void TestFirebird::nullsAndConversions() {
    m_connection.execute("delete from T");
    // Five parameters; D at index 1 is left unbound in the first execute.
    Statement insert(m_connection, "insert into T (I, D, V, TS, N) values (?, ?, ?, ?, ?)");
    insert.setNull(0);
    // A null QString and an invalid QDateTime are both written as NULL.
    insert.setString(2, QString());
    insert.setDateTime(3, QDateTime());
    insert.setDouble(4, 1.006); // rounded to the column's two decimals
    insert.execute();
    // Parameters that are not set again keep their earlier binding, so the second row reuses N and
    // TS from the first.
    insert.setInt(0, 7);
    insert.setInt(1, 3); // an integer for a double column
    insert.setString(2, QStringLiteral(""));
    insert.execute();

    Statement select(m_connection, "select I, D, V, TS, N from T order by I nulls first");
    select.open();
    QVERIFY(select.next());
    // I, D, V and TS of the first row are NULL; D is NULL because it was never bound.
    for (int c = 0; c < 4; ++c)
        QVERIFY2(select.isNull(c), qPrintable(select.columnName(c)));
    QCOMPARE(select.value(0), QVariant());
    // toInt of NULL gives 0, while value() gives an empty QVariant.
    QCOMPARE(select.toInt(0), 0);
    // 1.006 rounded to two decimals is 1.01.
    QCOMPARE(select.toDouble(4), 1.01);
    QVERIFY(select.next());
    QCOMPARE(select.toInt(0), 7);
    QCOMPARE(select.toDouble(1), 3.0);
    QVERIFY(!select.isNull(2)); // an empty text is not NULL
    // An empty text reads back as an empty QString even though the column is not NULL.
    QCOMPARE(select.toString(2), QString());
    // Column lookup ignores letter case, and an unknown name gives -1.
    QCOMPARE(select.columnIndex("ts"), 3);
    QCOMPARE(select.columnIndex("missing"), -1);
}

void TestFirebird::errorsCarryFirebirdText() {
    try {
        // The error is raised while the statement is prepared or opened, and its text names the
        // missing table.
        Statement bad(m_connection, "select nonsense from NOWHERE");
        bad.open();
        QFAIL("no error");
    } catch (const FbError& error) {
        QVERIFY2(error.text().contains("NOWHERE"), qPrintable(error.text()));
        QVERIFY(error.errorCode() != 0);
    }
    Statement insert(m_connection, "insert into T (S) values (?)");
    // 40000 is above the smallint range of -32768 to 32767, so setInt refuses it at binding time,
    // before any execute.
    QVERIFY_THROWS_EXCEPTION(FbError, insert.setInt(0, 40000));
}

void TestFirebird::tooLongTextIsRefused() {
    Statement insert(m_connection, "insert into T (V) values (?)");
    insert.setString(0, QString(10, QChar(0x00e4))); // ten characters fit, whatever their bytes
    insert.execute();
    try {
        // The error may come from the bind or from the execute; both are inside the try.
        insert.setString(0, QString(11, 'x'));
        insert.execute();
        QFAIL("eleven characters were stored in varchar(10)");
    } catch (const FbError& error) {
        // Firebird reports the overlong text as a string truncation.
        QVERIFY2(error.text().contains("truncation"), qPrintable(error.text()));
    }
}

// Every character arrives as sent, whatever the column's character set, and a text longer than
// its column is refused: ASCII, Latin-1 letters (two bytes in UTF-8), the euro sign (three) and
// characters beyond the basic plane (four), into columns of four characters.
void TestFirebird::textsKeepEveryCharacter_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    QTest::newRow("ascii") << "UTF" << QStringLiteral("Buch") << true;
    QTest::newRow("empty") << "UTF" << QStringLiteral("") << true;
    QTest::newRow("latin-1") << "UTF" << QStringLiteral("\u00E4\u00F6\u00B0\u00FF") << true;
    QTest::newRow("euro signs") << "UTF" << QStringLiteral("\u20AC1\u20AC2") << true;
    // The two characters beyond the basic plane take four UTF-16 units in the QString, yet the
    // four characters fit, so the length counts characters and not UTF-16 units.
    QTest::newRow("beyond the basic plane")
        << "UTF" << QStringLiteral("\U0001F600a\U0001F4A7b") << true;
    QTest::newRow("five characters") << "UTF" << QStringLiteral("Buche") << false;
    QTest::newRow("five latin-1 characters")
        << "UTF" << QStringLiteral("\u00E4\u00E4\u00E4\u00E4\u00E4") << false;
    // Each of these four characters has a code in windows-1252, so the column can hold them.
    QTest::newRow("windows-1252") << "WIN" << QStringLiteral("\u00E4\u00B5\u00DF\u20AC") << true;
    QTest::newRow("ascii column") << "ASC" << QStringLiteral("m3/h") << true;
    QTest::newRow("a letter ascii lacks") << "ASC" << QStringLiteral("\u00E4") << false;
    // The NONE column counts bytes: two letters of two UTF-8 bytes each fill its four, and an
    // extra "a" makes five.
    QTest::newRow("bytes, filled") << "BYTES" << QStringLiteral("\u00E4\u00FC") << true;
    QTest::newRow("bytes, one too many") << "BYTES" << QStringLiteral("a\u00E4\u00FC") << false;
    // char(4) pads the value to four characters, yet the text reads back without the padding.
    QTest::newRow("fixed length") << "FIXED" << QStringLiteral("\u00B0C") << true;
    QTest::newRow("fixed length, too long") << "FIXED" << QStringLiteral("\u00B0C\u00B0C\u00B0")
                                            << false;
}

void TestFirebird::textsKeepEveryCharacter() {
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(bool, fits);
    m_connection.execute("delete from TEXTS");
    Statement insert(m_connection, QStringLiteral("insert into TEXTS (%1) values (?)").arg(column));
    try {
        insert.setString(0, text);
        insert.execute();
    } catch (const FbError& error) {
        QVERIFY2(!fits, qPrintable(error.text()));
        // Every refusal here must be one that concerns this row alone.
        QVERIFY(error.concernsOneRow());
        return;
    }
    QVERIFY2(fits, "stored");
    Statement select(m_connection, QStringLiteral("select %1 from TEXTS").arg(column));
    select.open();
    QVERIFY(select.next());
    QVERIFY(!select.isNull(0));
    // Compared character for character, so any change made by the character sets fails here.
    QCOMPARE(select.toString(0), text);
}

void TestFirebird::transactionAndReconnect() {
    m_connection.execute("delete from T");
    // Starts from an empty, committed table.
    m_connection.commit();
    Statement insert(m_connection, "insert into T (I) values (?)");
    Statement count(m_connection, "select count(*) from T");
    insert.setInt(0, 1);
    insert.execute();
    // The insert started the shared transaction without any call to begin one.
    QVERIFY(m_connection.inTransaction());
    // The rollback undoes the insert, so count sees 0 rows.
    m_connection.rollback();
    count.open();
    QVERIFY(count.next());
    QCOMPARE(count.toInt(0), 0);

    insert.execute(); // the bound value is kept
    count.open();     // an open cursor is closed by the commit below
    m_connection.commit();
    // The commit closes cursors still open on the connection.
    QVERIFY(!count.isOpen());

    const QString name = m_connection.databaseName();
    insert.execute();
    m_connection.close(); // commits
    m_connection.open(name, "sysdba", "any");
    insert.execute(); // prepared again on the new attachment, same value
    count.open();
    QVERIFY(count.next());
    // Three rows: the second, third and fourth inserts; the first was rolled back.
    QCOMPARE(count.toInt(0), 3);
}

void TestFirebird::wallClockTimeInDaylightSavingGap() {
    // 02:30 does not exist in Berlin on 2024-03-31; an instrument's clock may still show it.
    qputenv("TZ", "Europe/Berlin");
    const QDateTime gap(QDate(2024, 3, 31), QTime(2, 30));
    m_connection.execute("delete from T");
    Statement insert(m_connection, "insert into T (TS) values (?)");
    insert.setDateTime(0, gap);
    insert.execute();
    Statement select(m_connection, "select TS from T");
    select.open();
    QVERIFY(select.next());
    QVERIFY(!select.isNull(0));
    // Date and time are compared separately, as wall-clock values, and not as instants.
    QCOMPARE(select.toDateTime(0).date(), gap.date());
    QCOMPARE(select.toDateTime(0).time(), gap.time());
    qunsetenv("TZ");
}

void TestFirebird::lockFolderOfOurOwn() {
    // The variables are saved and put back, because prepareEnvironment changes the process
    // environment, which later cases also see.
    const QByteArray kept = qgetenv("FIREBIRD_LOCK");
    const QByteArray runtime = m_sandbox.filePath("runtime").toUtf8();
    QDir().mkpath(runtime);
    qunsetenv("FIREBIRD_LOCK");
    qputenv("XDG_RUNTIME_DIR", runtime);
    // With FIREBIRD_LOCK unset and XDG_RUNTIME_DIR set, the lock folder is made inside the runtime
    // folder.
    Connection::prepareEnvironment();
    const QString folder = qEnvironmentVariable("FIREBIRD_LOCK");
    qputenv("FIREBIRD_LOCK", kept);
    qunsetenv("XDG_RUNTIME_DIR");
    QCOMPARE(folder, QString(runtime + "/quillbox-firebird"));
    // 0x0077 covers the group and other permission bits, so none of them may be set.
    QCOMPARE(QFile::permissions(folder) & 0x0077, QFile::Permissions()); // the user's alone
    Connection::prepareEnvironment(); // a folder already named is kept
    // kept was put back before this second call, so the check shows that the call changed nothing.
    QCOMPARE(qgetenv("FIREBIRD_LOCK"), kept);
}

// Without XDG_RUNTIME_DIR the folder's name in the temp folder is predictable: another user may
// have made it first, or planted a link there.
void TestFirebird::plantedLockFoldersAreRefused_data() {
    QTest::addColumn<QString>("planted"); // what is at the folder's name beforehand
    QTest::addColumn<bool>("kept");
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("private folder") << "folder 700" << true;
    QTest::newRow("folder open to all") << "folder 777" << false;
    QTest::newRow("folder readable by the group") << "folder 750" << false;
    QTest::newRow("link to a private folder") << "link" << false;
    QTest::newRow("file") << "file" << false;
}

void TestFirebird::plantedLockFoldersAreRefused() {
    QFETCH(QString, planted);
    QFETCH(bool, kept);
    const QByteArray previous = qgetenv("FIREBIRD_LOCK");
    // A temp folder per data row, so one row's planted entry never meets the next row.
    const QString temp = m_sandbox.filePath(QTest::currentDataTag());
    QDir().mkpath(temp);
    support::Folders::setTempDir(temp);
    // The name that prepareEnvironment uses in the temp folder, ending in the effective user id.
    const QString name = temp + QStringLiteral("/quillbox-firebird-%1").arg(geteuid());
    const QString elsewhere = temp + "/elsewhere";
    QDir().mkpath(elsewhere);
    // An owner-only target for the link row; it must still be empty at the end, so nothing was
    // made through the link.
    QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (planted.startsWith("folder")) {
        QVERIFY(QDir().mkpath(name));
        // mid(7) skips "folder " and reads the rest as octal: "folder 750" gives mode 0750.
        QVERIFY(chmod(QFile::encodeName(name).constData(), planted.mid(7).toUInt(nullptr, 8)) == 0);
    } else if (planted == u"link") {
        QVERIFY(QFile::link(elsewhere, name));
    } else if (planted == u"file") {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    qunsetenv("FIREBIRD_LOCK");
    // With neither variable set, the temp folder is used.
    qunsetenv("XDG_RUNTIME_DIR");
    Connection::prepareEnvironment();
    const QString folder = qEnvironmentVariable("FIREBIRD_LOCK");
    qputenv("FIREBIRD_LOCK", previous);
    // Points the temp folder back at the sandbox's tmp for the cases that follow.
    support::Folders::setTempDir(m_sandbox.filePath("tmp"));

    QCOMPARE(folder == name, kept);
    // A refused entry is left in place, and a folder with a further suffix is made instead.
    if (!kept)
        QVERIFY2(folder.startsWith(name + '-'), qPrintable(folder));
    const QFileInfo info(folder);
    // Whatever was planted, the result is a real folder owned by this user with no group or other
    // bits.
    QVERIFY(info.isDir() && !info.isSymLink());
    QCOMPARE(info.ownerId(), uint(geteuid()));
    QCOMPARE(QFile::permissions(folder) & QFile::Permissions(0x0077), QFile::Permissions());
    QVERIFY(QDir(elsewhere).isEmpty());
}

void TestFirebird::serverNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("server");
    QTest::newRow("absolute") << "/var/data/DATA.gdb" << false;
    QTest::newRow("relative") << "data/DATA.gdb" << false;
    // A colon alone does not make a server name: here it follows a slash, and in the drive letter
    // row a single letter comes before it.
    QTest::newRow("colon in file name") << "/tmp/a:b.gdb" << false;
    QTest::newRow("drive letter") << "C:\\ProgramData\\quillbox\\DATA.gdb" << false;
    QTest::newRow("host") << "dbhost:/srv/DATA.gdb" << true;
    // A host with a port after a slash, then a colon and the path.
    QTest::newRow("host and port") << "127.0.0.1/3051:/srv/DATA.gdb" << true;
    QTest::newRow("url") << "inet://dbhost/srv/DATA.gdb" << true;
}

void TestFirebird::serverNames() {
    QFETCH(QString, name);
    QFETCH(bool, server);
    // Static, so no connection is needed.
    QCOMPARE(Connection::isServerName(name), server);
}

QTEST_GUILESS_MAIN(TestFirebird)
#include "tst_firebird.moc"
