// The command line: what each form asks for, and that help, version and a wrong switch are
// answered without a display, a window, settings or a database.
#include "app/CommandLine.h"

#include "TestSandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <signal.h>

using Mode = app::CommandLine::Mode;

// The two data-driven pairs are linked by QtTest's naming, so parse runs once per row of
// parse_data and answersWithoutDisplay once per row of answersWithoutDisplay_data; the other slots
// run once each.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the arguments after the program name and the mode, files and database
    // expected back, plus a piece of the error message; an empty piece matches any message, since
    // every string contains the empty string.
    void parse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("error"); // a part of the message

        QTest::newRow("nothing") << QStringList{} << Mode::Window << QStringList{} << ""
                                 << "";
        QTest::newRow("files for the window")
            << QStringList{"a.txt", "/tmp/b c.json"} << Mode::Window
            << QStringList{"a.txt", "/tmp/b c.json"} << ""
            << "";
        QTest::newRow("--help") << QStringList{"--help"} << Mode::Help << QStringList{} << ""
                                << "";
        // Help wins over everything else: "x.txt" is dropped and files comes back empty.
        QTest::newRow("-h beside files")
            << QStringList{"x.txt", "-h"} << Mode::Help << QStringList{} << ""
            << "";
        QTest::newRow("--version")
            << QStringList{"--version"} << Mode::Version << QStringList{} << ""
            << "";
        QTest::newRow("--import one file")
            << QStringList{"--import", "a.txt"} << Mode::Import << QStringList{"a.txt"} << ""
            << "";
        // Files are gathered wherever they stand: "c.txt" after the --database value still counts
        // as an import file, while "srv:/d/DATA.gdb" is taken as the database, not as a file.
        QTest::newRow("--import several files and a database")
            << QStringList{"--import", "a.txt", "b.txt", "--database", "srv:/d/DATA.gdb", "c.txt"}
            << Mode::Import << QStringList{"a.txt", "b.txt", "c.txt"} << "srv:/d/DATA.gdb"
            << "";
        QTest::newRow("--import=FILE twice") << QStringList{"--import=a.txt", "--import", "b.txt"}
                                             << Mode::Import << QStringList{"a.txt", "b.txt"} << ""
                                             << "";
        // "-logpath" takes "/tmp/logs" as its value, so only "a.txt" is left as a file; "/d:x" and
        // "-CONSOLEDEBUGOUT" show that the switches are matched regardless of case and of what
        // follows "/D:".
        QTest::newRow("event log switches pass, in any case")
            << QStringList{"/D:255", "-consoledebugout", "-logpath", "/tmp/logs", "a.txt",
                           "/d:x",   "-CONSOLEDEBUGOUT"}
            << Mode::Window << QStringList{"a.txt"} << ""
            << "";
        QTest::newRow("event log switches with --import")
            << QStringList{"-CONSOLEDEBUGOUT", "--import", "a.txt", "/D:1"} << Mode::Import
            << QStringList{"a.txt"} << ""
            << "";
        // "-platform" consumes "offscreen", so the list yields the single file "a.txt" and no
        // error.
        QTest::newRow("Qt's own options pass")
            << QStringList{"-platform", "offscreen", "-reverse", "a.txt"} << Mode::Window
            << QStringList{"a.txt"} << "" << "";
        QTest::newRow("unknown long switch")
            << QStringList{"--frobnicate"} << Mode::Error << QStringList{} << ""
            << "'frobnicate'";
        QTest::newRow("unknown short switch")
            << QStringList{"-x", "a.txt"} << Mode::Error << QStringList{} << ""
            << "'x'";
        QTest::newRow("--import without a file")
            << QStringList{"--import"} << Mode::Error << QStringList{} << ""
            << "--import";
        QTest::newRow("--export-csv ids and a file")
            << QStringList{"--export-csv", "3, 12", "out.csv"} << Mode::ExportCsv
            << QStringList{"out.csv"} << ""
            << "";
        QTest::newRow("--export-csv all with a database")
            << QStringList{"--export-csv=ALL", "/tmp/a b.csv", "--database", "d.gdb"}
            << Mode::ExportCsv << QStringList{"/tmp/a b.csv"} << "d.gdb"
            << "";
        // Even with mode Error, files still holds "a.txt": parsing fills the fields it reached and
        // the message names the conflicting switch.
        QTest::newRow("--export-csv beside --import")
            << QStringList{"--export-csv", "1", "--import", "a.txt"} << Mode::Error
            << QStringList{"a.txt"} << ""
            << "--import";
        // An id of zero is rejected with the id quoted in the message, while the output file is
        // still recorded.
        QTest::newRow("--export-csv with a zero id")
            << QStringList{"--export-csv", "0", "out.csv"} << Mode::Error
            << QStringList{"out.csv"} << ""
            << "'0'";
        // The database is kept in the result although the mode is Error.
        QTest::newRow("--database without --import")
            << QStringList{"--database", "d.gdb"} << Mode::Error << QStringList{} << "d.gdb"
            << "--database";
    }
    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(Mode, mode);
        QFETCH(QStringList, files);
        QFETCH(QString, database);
        QFETCH(QString, error);
        // parse expects the whole argument list including the program name, so a first entry is
        // prepended.
        const app::CommandLine line = app::CommandLine::parse(QStringList{"quillbox"} + arguments);
        QCOMPARE(line.mode, mode);
        QCOMPARE(line.files, files);
        QCOMPARE(line.database, database);
        QVERIFY2(line.error.contains(error), qPrintable(line.error));
    }

    // The ids of --export-csv in the order named; all of them for "all".
    void exportIds() {
        // Each call builds a full, valid export command so that only the id text varies.
        const auto ids = [](const QString& text) {
            return app::CommandLine::parse({"quillbox", "--export-csv", text, "f.csv"}).exportIds;
        };
        QCOMPARE(ids("12,3, 7"), std::optional(QList<int>{12, 3, 7}));
        // "all" gives an empty optional, which is how every id is asked for; it differs from an
        // empty list.
        QCOMPARE(ids("all"), std::optional<QList<int>>());
    }

    // The program itself without a display: answers at once, leaves no settings or database.
    void answersWithoutDisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // The out and err columns are pieces expected in standard output and standard error; an
        // empty one always matches.
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "--import FILE"
                                << "";
        QTest::newRow("--help names the CSV export")
            << QStringList{"--help"} << 0 << "--export-csv IDS|all FILE" << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "-CONSOLEDEBUGOUT"
                            << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "Quillbox "
                                   << "";
        // A wrong switch exits with code 2 and names the switch in quotes on standard error, even
        // after files.
        QTest::newRow("unknown switch") << QStringList{"--no-such-switch"} << 2 << ""
                                        << "'no-such-switch'";
        QTest::newRow("unknown switch after files") << QStringList{"a.txt", "-q"} << 2 << ""
                                                    << "'q'";
    }
    void answersWithoutDisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        TestSandbox sandbox;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without these variables the child has no display to connect to, so help, version and
        // errors must be answered before any window is made.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR) + "/quillbox", arguments);
        // Sixty seconds at most; a child that waits for a display fails here.
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(output.contains(out), qPrintable(output));
        QVERIFY2(errors.contains(err), qPrintable(errors));
        // Every failing run must also point to --help on standard error.
        if (exitCode != 0)
            QVERIFY2(errors.contains("--help"), qPrintable(errors));
        // No settings file, no database, no event log: nothing of a start took place.
        QStringList written;
        // Hidden files and subfolders are included, so a dot-file or a nested settings folder
        // written anywhere under the sandbox counts.
        for (QDirIterator it(sandbox.path(), QDir::Files | QDir::Hidden,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            written << it.next();
        QCOMPARE(written, QStringList{});
    }

    // A window run on a database named in the settings: the settings file loses group and
    // other access although nothing is written to it, and the template is not copied into the
    // default data folder.
    void windowRunLeavesSettingsPrivateAndTheDefaultFolderAlone() {
        TestSandbox sandbox;
        const QString database = sandbox.filePath("other.gdb");
        // The empty template is copied under another name and restricted to its owner, so the run
        // uses this copy and not the default folder.
        QVERIFY(QFile::copy(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR) + "/leer.gdb", database));
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        const QString settings = sandbox.filePath("config/verholt/Quillbox.conf");
        QDir().mkpath(sandbox.filePath("config/verholt"));
        {
            QFile file(settings);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The settings point DATABASENAME at the copy; the file is closed at the end of the
            // block, before its permissions change.
            file.write("[GENERAL]\nactivelanguage=1\nDATABASENAME=" + database.toUtf8() +
                       "\n[INTERFACE]\nTYPE=1\n");
        }
        // 0x6644 is owner and user read and write plus group read and other read, so there are
        // group and other bits for the run to remove.
        QVERIFY(QFile::setPermissions(settings, QFile::Permissions(0x6644)));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR) + "/quillbox",
                    {"/D:255", "-CONSOLEDEBUGOUT"});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        // Output is accumulated, because each read returns only the bytes that arrived since the
        // previous one, and "Started" may arrive split.
        QTRY_VERIFY_WITH_TIMEOUT((output += child.readAllStandardOutput()).contains("Started"),
                                 60000);
        QTest::qWait(3000); // the database opens after "Started"
        QCOMPARE(child.state(), QProcess::Running);
        // The child is stopped with SIGTERM and must still end with exit code 0.
        QVERIFY(::kill(pid_t(child.processId()), SIGTERM) == 0);
        QVERIFY(child.waitForFinished(15000));
        QCOMPARE(child.exitCode(), 0);

        // The mask keeps owner, group and other bits but not the user bits; 0x6644 masked gives
        // 0x6044 before the run, and afterwards only owner read and write, 0x6000, may remain.
        QCOMPARE(QFile::permissions(settings) & QFile::Permissions(0x7077),
                 QFile::Permissions(0x6000));
        // Checks that no DATA.gdb was created in the default data folder inside the sandbox, so
        // the template was not copied there.
        QVERIFY(!QFile::exists(sandbox.filePath("data/quillbox/DATA.gdb")));
    }
};

// The test process needs no GUI: the windowed runs happen in child processes of the built program.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
