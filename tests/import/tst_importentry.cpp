// The two ways into the import: the main window's hand-over and file action, and the headless
// command line `quillbox --import FILE [--database PATH]`.
#include "AutomaticLog.h"
#include "ImportTestSupport.h"

#include "app/MainActions.h"
#include "import/HeadlessImport.h"
#include "support/Error.h"
#include "app/MainStatusBar.h"
#include "app/MainWindow.h"
#include "import/BackgroundImport.h"
#include "comm/ConnectionSettings.h"
#include "comm/ReaderOwner.h"
#include "PtyPair.h"
#include "support/Windows1252.h"
#include "support/Language.h"
#include "support/RegionalFormat.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QString markedSeries(const QString& day) {
    return logText("X4711Y<1>\tM1\t\t\tBuche\tMS1\t" + day + "\t11:00:00\t2logs\t" + day +
                   "\t11:05:00\n"
                   "<2>" +
                   day +
                   "\t11:00:00\tNr.: 1\t12.4% 27.8\u00F8C\n"
                   "<2>" +
                   day + "\t11:05:00\tNr.: 2\t13.0% 28.1\u00F8C\n");
}

QString badSecondSeries() {
    return markedSeries("18.03.05") + logText("X4711Y<1>\tM1\t\t\tBuche\tMS1\t18.13.05\t11:00:00"
                                              "\t2logs\t18.03.05\t11:05:00\n"
                                              "<2>18.03.05\t11:00:00\tNr.: 1\t1% 2\u00F8C\n");
}

// Every row a statement selects, its columns joined by "|", "-" for NULL.
QStringList readRows(data::Connection& connection, const QString& sql) {
    data::Statement statement(connection, sql);
    statement.open();
    QStringList rows;
    while (statement.next()) {
        QStringList fields;
        for (int c = 0; c < statement.columnCount(); ++c) {
            const QVariant value = statement.value(c);
            if (value.isNull())
                fields << QStringLiteral("-");
            else if (value.typeId() == QMetaType::QDateTime)
                fields << value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else if (value.typeId() == QMetaType::Double)
                fields << QString::number(value.toDouble(), 'g', 15);
            else
                fields << value.toString();
        }
        rows << fields.join(u'|');
    }
    return rows;
}

// Answers the file dialog with a prepared path and records the messages.
class FilePrompts : public RecordingPrompts {
public:
    QString file;
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return file; }

    // Notes for every message whether this widget was left in the layout behind it, and what
    // the status bar's first panel said meanwhile.
    const QWidget* watched = nullptr;
    QList<bool> watchedShown;
    const app::MainStatusBar* status = nullptr;
    QStringList statusBehind;
    void message(const QString& caption, const QString& text, Icon icon) override {
        if (watched)
            watchedShown << !watched->isHidden();
        if (status)
            statusBehind << status->panelText(0);
        RecordingPrompts::message(caption, text, icon);
    }
};

struct Run {
    int exitCode = -1;
    QStringList out;
    QStringList err;
};

} // namespace

class TestImportEntry : public QObject {
    Q_OBJECT
    DataCases m_cases;

    QString writeFile(const QString& name, const QString& text) {
        const QString path = m_cases.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(support::toWindows1252(text));
        return path;
    }

    // The program itself, started as a user would start it.
    Run quillbox(const QStringList& arguments, const char* locale = nullptr) {
        QProcess process;
        if (locale) { // the regional settings Qt reads from the environment
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
            process.setProcessEnvironment(environment);
        }
        process.setProgram(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR) + "/quillbox");
        process.setArguments(arguments);
        process.start();
        process.waitForFinished(120000);
        const auto lines = [](const QByteArray& bytes) {
            return QString::fromLocal8Bit(bytes).split(u'\n', Qt::SkipEmptyParts);
        };
        return {process.exitCode(), lines(process.readAllStandardOutput()),
                lines(process.readAllStandardError())};
    }

    // The rows of a query on a database file, through a connection of its own: its columns
    // joined by "|".
    static QStringList rowsIn(const QString& database, const char* sql) {
        data::Connection connection;
        connection.open(database, "sysdba", "any");
        data::Statement select(connection, sql);
        select.open();
        QStringList rows;
        while (select.next()) {
            QStringList columns;
            for (int c = 0; c < select.columnCount(); ++c)
                columns << select.value(c).toString();
            rows << columns.join(u'|');
        }
        select.close();
        connection.close();
        return rows;
    }
    // Series with their readings in a database file.
    static int seriesIn(const QString& database) {
        return rowsIn(database, "select count(*) from MEASUREMENT m where exists (select 1 from "
                                "MEASUREMENTVALUE v where v.MEASUREMENTID = m.MEASUREMENTID)")
            .value(0)
            .toInt();
    }

private slots:
    void initTestCase() {
        support::getEventLog().setLineMemory(1 << 20);
        // The catalogue answers tr() from the start, as in the program (German counts too).
        support::setActiveLanguage(support::German);
    }

    void handOverImportsAndRefreshes() {
        ImportCase db(m_cases);
        FilePrompts prompts;
        app::MainWindow window;
        const app::MainStatusBar& status = *window.findChild<app::MainStatusBar*>();
        QVERIFY(!window.action("acImportLogFile")->isEnabled());
        window.setDataModule(&db.dm);
        QVERIFY(window.action("acImportLogFile")->isEnabled());

        // Three characters or fewer: nothing shown, nothing imported, and the status line says
        // that nothing came.
        window.receiveTransfer(QStringLiteral("ab\n"));
        QVERIFY(window.memo()->toPlainText().isEmpty());
        QVERIFY(db.series().isEmpty());
        QCOMPARE(status.panelText(0), "Übertragung: keine Messreihe empfangen");
        // A reader's problem with the transfer is told with it.
        window.reportTransferProblem("Antwort abgeschnitten");
        window.receiveTransfer(QString());
        QCOMPARE(status.panelText(0),
                 "Übertragung: keine Messreihe empfangen – Antwort abgeschnitten");

        const QString text = markedSeries("18.03.05");
        window.receiveTransfer(text);
        QTRY_VERIFY(!window.imports()->isBusy());
        // The pane shows the lines as a person reads them: the degree sign, no marker
        // characters (the import got the text as received).
        const QString memo = window.memo()->toPlainText();
        QCOMPARE(memo.count(u'\n'), text.count(QStringLiteral("\r\n")));
        QVERIFY2(memo.contains("12.4% 27.8\u00B0C") && !memo.contains(u'\u00F8'), qPrintable(memo));
        QVERIFY(memo.startsWith("X4711Y\tM1\t"));
        for (const QChar c : memo)
            QVERIFY(c == u'\t' || c == u'\n' || c.category() != QChar::Other_Control);
        QCOMPARE(db.series().size(), 1);
        QCOMPARE(db.dm.seriesModel().rowCount(), 1);
        QVERIFY(!window.gridArea()->isHidden());
        QCOMPARE(status.panelText(0),
                 "Übertragung: 1 Messreihe empfangen, 1 gespeichert, 0 abgelehnt");
        QVERIFY(status.importText().isEmpty()); // told once
        QVERIFY(prompts.messages.isEmpty());

        // The same series again, then one with month 13: nothing new, the window usable and
        // laid out behind the messages.
        const QStringList before = db.series();
        prompts.watched = window.gridArea();
        prompts.status = &status;
        window.receiveTransfer(badSecondSeries());
        QTRY_VERIFY(!window.imports()->isBusy());
        QCOMPARE(db.series(), before);
        QVERIFY(!window.gridArea()->isHidden());
        QVERIFY(!prompts.watchedShown.isEmpty());
        QVERIFY(!prompts.watchedShown.contains(false));
        // One message for the import: the refused series named, the duplicate among them.
        QCOMPARE(prompts.messages.size(), 1);
        const QString message = prompts.messages.first();
        QVERIFY2(message.startsWith("Messreihe ist bereits vorhanden und kann nicht in DB "
                                    "eingelesen werden.\n") &&
                     message.contains("SN 4711, M1, Beginn " +
                                      support::formatDateTime(QDateTime(QDate(2018, 3, 5),
                                                                        QTime(11, 0))) +
                                      ": schon vorhanden"),
                 qPrintable(message));
        // The series in month 13 is refused on its own; the import runs to its end.
        QVERIFY2(status.panelText(0).startsWith(
                     "Übertragung: 2 Messreihen empfangen, 0 gespeichert, 2 abgelehnt (1 schon "
                     "vorhanden, 1 mit abgelehntem Messwert)"),
                 qPrintable(status.panelText(0)));
        QVERIFY(!status.panelText(0).contains("Import"));
        QCOMPARE(prompts.statusBehind, QStringList{status.panelText(0)}); // told before the message

        // Every series refused: said in the user's language too.
        support::setActiveLanguage(support::English);
        window.receiveTransfer(text);
        QTRY_VERIFY(!window.imports()->isBusy());
        const QString summary = status.panelText(0);
        support::setActiveLanguage(support::French); // singular and plural by count
        window.receiveTransfer(text + badSecondSeries());
        QTRY_VERIFY(!window.imports()->isBusy());
        const QString french = status.panelText(0);
        // A switch of language writes the summary again in the new one.
        support::setActiveLanguage(support::English);
        QCoreApplication::sendPostedEvents();
        QVERIFY2(status.panelText(0).contains(
                     QRegularExpression("^Transfer: ([2-9]) series received, 0 stored, \\1 refused")),
                 qPrintable(status.panelText(0)));
        support::setActiveLanguage(support::German);
        QCOMPARE(summary, "Transfer: 1 series received, 0 stored, 1 refused (1 already stored)");
        QVERIFY2(french.contains(QRegularExpression(
                     "^Transfert : ([2-9]) séries reçues, 0 enregistrée, \\1 refusées")),
                 qPrintable(french));

        // A reading left out of a stored series is told in the summary and the message, with
        // the series and the reason.
        prompts.messages.clear();
        const QString repeated = QString(markedSeries("18.03.07")).replace("Nr.: 2", "Nr.: 1");
        window.receiveTransfer(repeated);
        QTRY_VERIFY(!window.imports()->isBusy());
        QCOMPARE(status.panelText(0), "Übertragung: 1 Messreihe empfangen, 1 gespeichert, 0 "
                                      "abgelehnt; 1 Messwert abgelehnt");
        QCOMPARE(prompts.messages,
                 QStringList{"Abgelehnte Messwerte:\nSN 4711, M1, Beginn " +
                             support::formatDateTime(QDateTime(QDate(2018, 3, 7), QTime(11, 0))) +
                             ": value line 2: position 1 is repeated"});
        QCOMPARE(readRows(db.dm.connection(),
                          "select v.POS, v.MVAL from MEASUREMENTVALUE v join MEASUREMENT m on "
                          "m.MEASUREMENTID = v.MEASUREMENTID where m.STARTTIME = "
                          "'2018-03-07 11:00:00'"),
                 QStringList{"1|12.4"});
    }

    // A huge reply: the pane shows only its last lines, each cut to a length it lays out at
    // once; the import still reads all of it.
    void rawTextPaneShowsTheEndOfAHugeText() {
        ImportCase db(m_cases);
        RecordingPrompts prompts;
        app::MainWindow window;
        window.setDataModule(&db.dm);
        QString text = QString(1024 * 1024, u'x') + "\r\n";
        for (int i = 0; i < 2000; ++i)
            text += QStringLiteral("Zeile %1\r\n").arg(i);
        window.receiveTransfer(text + markedSeries("18.03.08"));
        QTRY_VERIFY(!window.imports()->isBusy());
        QCOMPARE(db.series().size(), 1);
        const QStringList shown = window.memo()->toPlainText().split(u'\n');
        QVERIFY2(shown.size() <= 502, qPrintable(QString::number(shown.size())));
        QCOMPARE(shown.first(), QStringLiteral("[…]"));
        QVERIFY(shown.contains("Zeile 1999"));
        QVERIFY(std::all_of(shown.cbegin(), shown.cend(),
                            [](const QString& line) { return line.size() <= 1010; }));

        window.receiveTransfer(QString(1024 * 1024, u'y'));
        QTRY_VERIFY(!window.imports()->isBusy());
        QCOMPARE(window.memo()->toPlainText(), QString(1000, u'y') + QStringLiteral(" […]"));
    }

    // The window is closed while a transfer waits for its hand-over (the seconds after the
    // instrument's last byte): what arrived is imported, not lost.
    void closingDuringTheHandOverWaitImports() {
        ImportCase db(m_cases);
        RecordingPrompts prompts;
        PtyPair pair(m_cases.path());
        QVERIFY2(pair.start(), "socat did not start (scripts/install-deps installs it)");
        InstrumentLine line;
        QVERIFY(line.open(pair.instrumentEnd()));
        comm::ConnectionSettings::writeText(comm::ConnectionSettings::kPort, pair.programEnd());
        comm::ConnectionSettings::writeText(comm::ConnectionSettings::kType, "0");
        {
            app::MainWindow window;
            window.setDataModule(&db.dm);
            window.readers().setTimings({700, 700, 700, 60000}, {});
            window.startReader();
            QTest::qWait(300); // past the reader's purge of the line
            line.write(markedSeries("18.03.09").toLatin1());
            QTRY_VERIFY_WITH_TIMEOUT(window.findChild<app::MainStatusBar*>()->connectionText().contains("Import in"), 10000);
            QVERIFY(db.series().isEmpty());
            window.close();
        }
        QCOMPARE(db.values().size(), 2);
        QCOMPARE(db.values().first(), "1|1|2018-03-09 11:00:00|12.4|%|27.8|\u00B0C");
    }

    void logFileAction() {
        ImportCase db(m_cases);
        FilePrompts prompts;
        app::MainWindow window;
        window.setDataModule(&db.dm);

        prompts.file = writeFile("log.txt", markedSeries("18.03.07"));
        window.action("acImportLogFile")->trigger();
        QTRY_VERIFY(!window.imports()->isBusy());
        QCOMPARE(db.values().size(), 2);
        QCOMPARE(db.values().first(), "1|1|2018-03-07 11:00:00|12.4|%|27.8|\u00B0C");

        prompts.file = m_cases.filePath("missing.txt");
        window.action("acImportLogFile")->trigger();
        QCOMPARE(prompts.messages.size(), 1);
        QVERIFY(prompts.messages.first().contains("missing.txt"));

        // The windows hear of a change of language through posted events.
        support::setActiveLanguage(support::English);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(window.action("acImportLogFile")->text(), QStringLiteral("Import log file\u2026"));
        support::setActiveLanguage(support::German);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(window.action("acImportLogFile")->text(),
                 QStringLiteral("Log-Datei importieren\u2026"));
    }

    // Every line and the exit code against the database the run left behind.
    void headless_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("repeat"); // imports of the same file before the checked one
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("out"); // a line ending in "*" is a prefix
        QTest::addColumn<QString>("err");     // contained in the error output
        QTest::addColumn<int>("stored");      // series in the database afterwards
        const QString stored =
            "stored 1 2018-03-05 11:00:00 - 2018-03-05 11:05:00 MS1 SN 4711 \"M1\"";
        QTest::newRow("stored") << markedSeries("18.03.05") << 0 << 0
                                << QStringList{stored, "1 series received, 1 stored, 0 refused"}
                                << QString() << 1;
        QTest::newRow("duplicate: refused and named on the error output")
            << markedSeries("18.03.05") << 1 << 0
            << QStringList{"refused: duplicate 2018-03-05 11:00:00 - 2018-03-05 11:05:00 MS1 SN "
                           "4711 \"M1\"",
                           "1 series received, 0 stored, 1 refused (1 duplicate)"}
            << "strcomessunghere" << 1;
        QTest::newRow("a header that cannot be read refuses its series only, exit 1")
            << badSecondSeries() << 0 << 1
            << QStringList{stored, "refused: reading refused ('18.13.05' is not a valid date)",
                           "2 series received, 1 stored, 1 refused (1 reading refused)"}
            << QString() << 1;
        QTest::newRow("a refused reading is listed with its stored series")
            << QString(markedSeries("18.03.05")).replace("Nr.: 2", "Nr.: 1") << 0 << 0
            << QStringList{stored, "  reading refused (value line 2: position 1 is repeated)",
                           "1 series received, 1 stored, 0 refused; 1 reading refused"}
            << QString() << 1;
        QTest::newRow("error ends the import")
            << QStringLiteral("{\"measurements\": [") << 0 << 1
            << QStringList{"0 series received, 0 stored, 0 refused: the import ended with an "
                           "error: *"}
            << "The import ended with an error: " << 0;
        QTest::newRow("JSON document without measurements")
            << QStringLiteral("{\"measurements\": []}") << 0 << 0
            << QStringList{"0 series received, 0 stored, 0 refused"} << QString() << 0;
        QTest::newRow("no log: a plain text file")
            << QStringLiteral("myhost\n") << 0 << 1
            << QStringList{"0 series received, 0 stored, 0 refused"} << "no instrument log found"
            << 0;
        QTest::newRow("no log: a binary file")
            << QStringLiteral("%PDF-1.4\n%\u00E2\u00E3\u00CF\u00D3\n1 0 obj\n<< /Type /Catalog >>\n"
                              "endobj\n\u0001\u0002\u0003 stream\nendstream\n%%EOF\n")
            << 0 << 1 << QStringList{"0 series received, 0 stored, 0 refused"}
            << "no instrument log found" << 0;
    }
    void headless() {
        QFETCH(QString, text);
        QFETCH(int, repeat);
        QFETCH(int, exitCode);
        QFETCH(QStringList, out);
        QFETCH(QString, err);
        QFETCH(int, stored);
        m_cases.next();
        const QString database = m_cases.filePath("headless.gdb");
        QFile::copy(support::Folders::programDir() + "/leer.gdb", database);
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        const QString file = writeFile("log.txt", text);
        for (int i = 0; i < repeat; ++i)
            QCOMPARE(quillbox({"--import", file, "--database", database}).exitCode, 0);

        const Run run = quillbox({"--import", file, "--database", database});
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out.size(), out.size());
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (out[i].endsWith(u'*'))
                QVERIFY2(run.out[i].startsWith(out[i].chopped(1)), qPrintable(run.out[i]));
            else
                QCOMPARE(run.out[i], out[i]);
        }
        // The program picks its language from the locale on its first start.
        const QString errors = run.err.join('\n');
        if (err == u"strcomessunghere")
            QVERIFY2(errors.contains(support::namedString(err, support::German)) ||
                         errors.contains(support::namedString(err, support::English)),
                     qPrintable(errors));
        else if (!err.isEmpty())
            QVERIFY2(errors.contains(err), qPrintable(errors));
        QCOMPARE(seriesIn(database), stored);
    }

    // The database lies on a small file system that fills up during the import: the import
    // ends at once with one message and exit 1, the event log stays short, and exactly the
    // series reported stored are in the database, each whole. The file system is a tmpfs
    // mounted in a user and mount namespace of the run's own (unshare), so no privilege of the
    // machine is needed; where none can be made the test is skipped.
    void diskFullEndsTheImportAtOnce() {
        m_cases.next();
        const QString mountPoint = m_cases.filePath("small");
        const QString logDir = m_cases.filePath("eventlog");
        QDir().mkpath(mountPoint);
        QDir().mkpath(logDir);
        const QString emptyDatabase = support::Folders::programDir() + "/leer.gdb";
        const qint64 room = QFileInfo(emptyDatabase).size() + 1536 * 1024;
        const int total = 400;
        const int readings = 100;
        const QString log = writeFile("log.txt", automaticLog(total, readings));
        const QString after = m_cases.filePath("after.gdb");
        const QString script = QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$1\" || exit\n"
                                              "echo mounted >&2\n"
                                              "cp \"$2\" \"$1/DATA.gdb\"\n"
                                              "\"$3\" --import \"$4\" --database \"$1/DATA.gdb\" "
                                              "-logpath \"$6\"\n"
                                              "code=$?\n"
                                              "cp \"$1/DATA.gdb\" \"$5\"\n"
                                              "exit $code\n")
                                   .arg(room);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("FIREBIRD_LOCK", m_cases.filePath("lock")); // this namespace's own
        process.setProcessEnvironment(environment);
        process.start("unshare",
                      {"--user", "--map-root-user", "--mount", "sh", "-c", script, "sh",
                       mountPoint, emptyDatabase,
                       QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR) + "/quillbox", log, after,
                       logDir});
        if (!process.waitForStarted())
            QSKIP("unshare is not available");
        QVERIFY(process.waitForFinished(300000));
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        if (!err.startsWith("mounted"))
            QSKIP(qPrintable("no tmpfs can be mounted here: " + err));
        const QStringList out = QString::fromLocal8Bit(process.readAllStandardOutput())
                                    .split(u'\n', Qt::SkipEmptyParts);

        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.contains("No space left on device"), qPrintable(err));
        QVERIFY2(err.contains("The disk holding the database is full"), qPrintable(err));
        QVERIFY2(out.last().contains("No space left on device"), qPrintable(out.last()));
        QCOMPARE(err.count("The import ended with an error"), 1);
        QList<int> reported;
        for (const QString& line : out)
            if (line.startsWith("stored "))
                reported << line.section(u' ', 1, 1).toInt();
        QVERIFY2(reported.size() < total, qPrintable(out.last()));
        QVERIFY2(out.last().startsWith(QStringLiteral("%1 series received, %2 stored, 0 refused")
                                           .arg(total)
                                           .arg(reported.size())),
                 qPrintable(out.last()));

        QStringList held; // exactly the series reported stored, each whole
        for (const int id : reported)
            held << QStringLiteral("%1|%2").arg(id).arg(readings);
        QCOMPARE(rowsIn(after, "select MEASUREMENTID, (select count(*) from MEASUREMENTVALUE v "
                               "where v.MEASUREMENTID = m.MEASUREMENTID) from MEASUREMENT m "
                               "order by 1"),
                 held);

        // One failure is one line, not one per reading that could not be written (the log has a
        // line per series it read).
        qsizetype logLines = 0;
        for (const QFileInfo& file : QDir(logDir).entryInfoList(QDir::Files)) {
            QFile logFile(file.filePath());
            QVERIFY(logFile.open(QIODevice::ReadOnly));
            logLines += logFile.readAll().count('\n');
        }
        QVERIFY2(logLines < 2 * total, qPrintable(QString::number(logLines)));
    }

    void helpNamesTheExitCodes() {
        const Run run = quillbox({"--help"});
        QCOMPARE(run.exitCode, 0);
        const QString help = run.out.join('\n');
        for (const char* code : {"0 ", "1 ", "2 ", "129/130/143"})
            QVERIFY2(help.contains(QLatin1String("  ") + QLatin1String(code)), code);
    }

    // Pipes and devices report no size: the limit must hold while reading.
    void savedLogsAreReadUpToTheLimit_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("bytes"); // written into the file or pipe
        QTest::addColumn<bool>("accepted");
        QTest::newRow("file at the limit") << "file" << 1000 << true;
        QTest::newRow("file over the limit") << "file" << 1001 << false;
        QTest::newRow("pipe within the limit") << "pipe" << 999 << true;
        QTest::newRow("pipe over the limit") << "pipe" << 5000 << false;
        QTest::newRow("endless device") << "/dev/zero" << 0 << false;
    }
    void savedLogsAreReadUpToTheLimit() {
        QFETCH(QString, source);
        QFETCH(int, bytes);
        QFETCH(bool, accepted);
        m_cases.next();
        const QByteArray content(bytes, 'x');
        QString path = source;
        std::thread writer;
        if (source == u"file") {
            path = writeFile("limit.txt", QString::fromLatin1(content));
        } else if (source == u"pipe") {
            path = m_cases.filePath("pipe");
            QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
            // Fewer bytes than the pipe holds: the writer is done before the reader stops.
            writer = std::thread([path, content] {
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
                if (fd < 0)
                    return;
                [[maybe_unused]] const ssize_t written =
                    ::write(fd, content.constData(), size_t(content.size()));
                ::close(fd);
            });
        }
        QString text;
        QString error;
        try {
            text = importer::readLogFile(path, 1000);
        } catch (const support::Error& e) {
            error = e.text();
        }
        if (writer.joinable())
            writer.join();
        QVERIFY2(error.isEmpty() == accepted, qPrintable(error));
        if (accepted)
            QCOMPARE(text.size(), bytes);
        else
            QVERIFY2(error.contains("1000 bytes"), qPrintable(error));
    }

    // A saved file is read in chunks of a megabyte: a log text is decoded as Windows-1252 across
    // them, and a JSON document is told by its mark even where the mark spans two chunks.
    void longFilesAreDecodedWhole_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        const QByteArray line = "<3>Nr.: 1\t12.4% 27.8\xF8" "C\r\n";
        QByteArray log;
        while (log.size() < 2500000)
            log += line;
        QTest::newRow("log text of three chunks") << log << support::fromWindows1252(log);
        const QByteArray json = QByteArray(1024 * 1024 - 6, ' ') +
                                R"({"measurements": [{"note": "Silo 3 – Müller"}]})";
        QTest::newRow("JSON mark across two chunks") << json << QString::fromUtf8(json);
    }
    void longFilesAreDecodedWhole() {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        m_cases.next();
        const QString path = m_cases.filePath("long.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        file.close();
        const QString text = importer::readLogFile(path);
        QCOMPARE(text.size(), expected.size());
        QVERIFY(text == expected);
    }

    // The same saved JSON document (UTF-8) and log text (Windows-1252) store the same rows
    // whatever the regional settings the program starts under.
    void sameRowsUnderEveryRegionalSetting() {
        const QByteArray json = R"({"measurements": [
            {"datetime": "2018-03-05 14:22:31", "barcode": "4006381333931",
             "note": "Silo 3 – Müller", "calibration": "Weizen", "device": "HM8-GR",
             "serial_number": "98765", "version": "3", "result_gauged": "1",
             "moisture": "12.5", "temperature": 21.5, "hl_weight": "76.5",
             "hl_weight_unit": "kg/hl", "temp_unit": "°C", "moisture_unit": "%"}]})";
        const QString log = markedSeries("18.03.06") +
                            logText("\tA\tB\tC\tFichte\tHF1\t18.03.07\t10:00:00\t2logs\t18.03.07"
                                    "\t10:00:10\n"
                                    "Nr.: 1\t79.8%  27.8\u00F8C\n"
                                    "Nr.: 2\t-0.25%  -3.5\u00F8C\n"
                                    "<5>12345:<1>sim\t1.0<1>Probe\tBuche\tCS2\t18.03.08\t10:00:00"
                                    "\t18.03.08\t10:00:20\n"
                                    "<3>pos\tmoisture\ttemp\tweight\n"
                                    "<5><3>Nr. 1\t10.25%\t20.5\u00F8C\t1.125kg\n"
                                    "<3>Nr. 2\t11.0%\t21.5\u00F8C\t1.5kg\n");
        const QString series = QStringLiteral(
            "select MEASUREMENTID, SERIENNUMMER, CAPTION1, CAPTION3, SORTE, SENSOR, STARTTIME, "
            "ENDTIME, MANLOG, VERSION, RESULT_GAUGED from MEASUREMENT order by 1");
        const QString values = QStringLiteral(
            "select MEASUREMENTID, POS, MDATE, MVAL, UNIT, MTEMP, UNITTEMP, WEIGHT, WEIGHTUNIT, "
            "HEKTOLITER, HEKTOLITERUNIT, BARCODE from MEASUREMENTVALUE order by 1, 2");
        QStringList first;
        for (const char* locale : {"C.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "it_IT.UTF-8",
                                   "es_ES.UTF-8", "en_US.UTF-8"}) {
            m_cases.next();
            const QString database = m_cases.filePath("regional.gdb");
            QFile::copy(support::Folders::programDir() + "/leer.gdb", database);
            QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
            const QString jsonFile = m_cases.filePath("all.json");
            QFile file(jsonFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(json);
            file.close();
            for (const QString& path : {jsonFile, writeFile("all.txt", log)}) {
                const Run run = quillbox({"--import", path, "--database", database}, locale);
                QVERIFY2(run.exitCode == 0 && run.out.value(run.out.size() - 1).endsWith(", 0 refused") &&
                             !run.out.join('\n').contains("reading refused"),
                         qPrintable(locale + (':' + run.out.join('\n')) + run.err.join('\n')));
            }
            data::Connection connection;
            connection.open(database, "sysdba", "any");
            QStringList rows = readRows(connection, series) + readRows(connection, values);
            connection.close();
            if (first.isEmpty()) {
                first = rows;
                QCOMPARE(rows.size(), 4 + 7);
                QCOMPARE(rows[0], "1|98765|4006381333931|Silo 3 \u2013 M\u00FCller|Weizen|HM8-GR|"
                                  "2018-03-05 14:22:31|2018-03-05 14:22:31|1|3|1");
                QCOMPARE(rows[4], "1|1|2018-03-05 14:22:00|12.5|%|21.5|\u00B0 C|-|-|76.5|kg/hl|"
                                  "4006381333931");
                QVERIFY2(rows.contains("3|2|2018-03-07 10:00:10|-0.25|% F|-3.5|\u00B0 C|-|-|-|-|-"),
                         qPrintable(rows.join('\n')));
                QVERIFY2(rows.contains("4|1|2018-03-08 10:00:00|10.25|%|20.5|\u00B0C|1.125|kg|-|-|-"),
                         qPrintable(rows.join('\n')));
            }
            QCOMPARE(rows, first);
        }
    }

    void headlessCannotStart() {
        m_cases.next();
        QCOMPARE(quillbox({"--import"}).exitCode, 2);
        const Run missing = quillbox({"--import", m_cases.filePath("none.txt")});
        QCOMPARE(missing.exitCode, 2);
        QVERIFY(missing.err.join('\n').contains("none.txt"));
    }

    // Several files in one run: in their order, one summary; a file that cannot be read stops
    // the run before the database is touched; a file without a log makes the run exit 1.
    void headlessImportsSeveralFiles() {
        m_cases.next();
        const QString database = m_cases.filePath("several.gdb");
        QFile::copy(support::Folders::programDir() + "/leer.gdb", database);
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        const QString first = writeFile("first.txt", markedSeries("18.03.05"));
        const QString second = writeFile("second.txt", markedSeries("18.03.06"));

        const Run unreadable =
            quillbox({"--import", first, m_cases.filePath("none.txt"), "--database", database});
        QCOMPARE(unreadable.exitCode, 2);
        QVERIFY(unreadable.out.isEmpty());

        const Run run = quillbox({"--import", first, second, "--database", database});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out,
                 (QStringList{
                     "stored 1 2018-03-05 11:00:00 - 2018-03-05 11:05:00 MS1 SN 4711 \"M1\"",
                     "stored 2 2018-03-06 11:00:00 - 2018-03-06 11:05:00 MS1 SN 4711 \"M1\"",
                     "2 series received, 2 stored, 0 refused"}));

        // One file holds no log: the others are imported all the same, and the run says which
        // one and exits 1; the series already stored are duplicates, which alone exit 0.
        const QString noLog = writeFile("hostname.txt", "myhost\n");
        const QString third = writeFile("third.txt", markedSeries("18.03.07"));
        const Run mixed = quillbox({"--import", first, noLog, third, "--database", database});
        QCOMPARE(mixed.exitCode, 1);
        QCOMPARE(mixed.out.last(), "2 series received, 1 stored, 1 refused (1 duplicate)");
        QVERIFY2(mixed.err.contains("no instrument log found in " + noLog),
                 qPrintable(mixed.err.join('\n')));
        QCOMPARE(seriesIn(database), 3);
    }

    // quillbox FILE... and files dropped on the window: each readable file is imported, an
    // unreadable one is named.
    void windowImportsFiles() {
        ImportCase db(m_cases);
        FilePrompts prompts;
        app::MainWindow window;
        window.setDataModule(&db.dm);
        const QString first = writeFile("first.txt", markedSeries("18.03.05"));
        const QString second = writeFile("second.txt", markedSeries("18.03.06"));
        QSignalSpy finished(window.imports(), &importer::BackgroundImport::finished);
        window.importFiles({first, m_cases.filePath("none.txt"), second});
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 60000);
        QCOMPARE(db.series().size(), 2);
        QCOMPARE(prompts.messages.size(), 1);
        QVERIFY(prompts.messages.first().contains("none.txt"));
        // A file is no transfer: its summary is the import panel's, the reader's line stays.
        const app::MainStatusBar& status = *window.findChild<app::MainStatusBar*>();
        QCOMPARE(status.importText(), "Import: 1 Messreihe empfangen, 1 gespeichert, 0 abgelehnt");
        QVERIFY(!status.panelText(0).contains("Übertragung"));

        // Dropped on the window: files are taken, other drops are not.
        QMimeData text;
        text.setText("no file");
        QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton,
                                Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &refused);
        QVERIFY(!refused.isAccepted());
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(writeFile("third.txt", markedSeries("18.03.07")))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &drop);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, 60000);
        QCOMPARE(db.series().size(), 3);
    }
};

QTEST_MAIN(TestImportEntry)
#include "tst_importentry.moc"
