// The database page of the settings dialog: what it shows of the stored database, what it
// writes, and its connection test against a real embedded database file.
#include "DataTestSupport.h"

#include "comm/ui/ConnectionDialog.h"
#include "data/DataModule.h"
#include "data/ui/DatabasePage.h"
#include "support/Settings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

using data::DatabasePage;

class TestDatabasePage : public QObject {
    Q_OBJECT
    DataCases m_cases;

    static QString stored(const char* key) {
        return support::Settings::readString("GENERAL", key, "<none>");
    }

private slots:
    void init() { m_cases.next(); }

    // A name is a plain file path, host:path, host/port:path, or host:alias; fields holds file,
    // host, port and path in that order.
    void namesAndFields_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("server");
        QTest::addColumn<QStringList>("fields"); // file, host, port, path
        QTest::newRow("file") << "/home/lab/DATA.gdb" << false
                              << QStringList{"/home/lab/DATA.gdb", "", "", ""};
        QTest::newRow("server") << "dbserver:/var/lib/firebird/3.0/data/DATA.gdb" << true
                                << QStringList{"", "dbserver", "",
                                               "/var/lib/firebird/3.0/data/DATA.gdb"};
        QTest::newRow("server and port")
            << "127.0.0.1/3055:/tmp/fb/DATA.gdb" << true
            << QStringList{"", "127.0.0.1", "3055", "/tmp/fb/DATA.gdb"};
        QTest::newRow("alias") << "dbserver:quillbox" << true
                               << QStringList{"", "dbserver", "", "quillbox"};
    }
    void namesAndFields() {
        QFETCH(QString, name);
        QFETCH(bool, server);
        QFETCH(QStringList, fields);
        const DatabasePage::Place place = DatabasePage::placeOf(name);
        QCOMPARE(place.server, server);
        QCOMPARE((QStringList{place.file, place.host, place.port, place.path}), fields);
        QCOMPARE(DatabasePage::databaseNameOf(place), name);
    }

    // The page shows the stored server database and writes what the user changes into the
    // same keys the start-up reads.
    void showsAndStoresTheSettings() {
        support::Settings::writeString("GENERAL", "DATABASENAME", "dbserver:/data/DATA.gdb");
        support::Settings::writeString("GENERAL", "USER", "SYSDBA");
        support::Settings::writeString("GENERAL", "PASSWD", "geheim");
        DatabasePage page;
        page.load();
        QVERIFY(page.serverChoice()->isChecked());
        QVERIFY(!page.file()->isEnabled());
        QCOMPARE(page.host()->text(), QString("dbserver"));
        QCOMPARE(page.path()->text(), QString("/data/DATA.gdb"));
        QCOMPARE(page.password()->echoMode(), QLineEdit::Password);

        // Adding port 3051 turns the stored "dbserver:/data/DATA.gdb" into
        // "dbserver/3051:/data/DATA.gdb", while the untouched password is written back unchanged.
        page.port()->setText("3051");
        page.user()->setText("lab");
        page.store();
        QCOMPARE(stored("DATABASENAME"), QString("dbserver/3051:/data/DATA.gdb"));
        QCOMPARE(stored("USER"), QString("lab"));
        QCOMPARE(stored("PASSWD"), QString("geheim"));
        // configuredLogin must see the name the page just wrote.
        QCOMPARE(data::DataModule::configuredLogin().databaseName,
                 QString("dbserver/3051:/data/DATA.gdb"));

        // Choosing the file option enables the file field and disables the server fields.
        page.fileChoice()->setChecked(true);
        QVERIFY(page.file()->isEnabled() && !page.host()->isEnabled());
        page.file()->setText(m_cases.filePath("other.gdb"));
        page.store();
        QCOMPARE(stored("DATABASENAME"), m_cases.filePath("other.gdb"));
    }

    // Nothing changed: nothing is written (the defaults stay defaults).
    void unchangedPageWritesNothing() {
        DatabasePage page;
        page.load();
        // With nothing stored, the page shows file mode with the default database path.
        QVERIFY(page.fileChoice()->isChecked());
        QCOMPARE(page.file()->text(), data::DataModule::defaultDatabasePath());
        page.store();
        QCOMPARE(stored("DATABASENAME"), QString("<none>"));
    }

    void connectionTest() {
        const QString database = m_cases.filePath("test.gdb");
        QVERIFY(QFile::copy(support::Folders::programDir() + "/leer.gdb", database));
        // Gives the owner read and write permission on the copy, so the connection test can open
        // it.
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        DatabasePage page;
        page.load();
        page.file()->setText(database);
        // Both the button and the direct testConnection calls below report their outcome through
        // result().
        page.testButton()->click();
        QCOMPARE(page.result()->text(), QString("Verbindung hergestellt."));
        page.file()->setText(m_cases.filePath("missing.gdb"));
        QVERIFY(!page.testConnection());
        QVERIFY(page.result()->text().startsWith("Keine Verbindung: "));
        QVERIFY(page.result()->text().contains("missing.gdb"));
        page.serverChoice()->setChecked(true);
        page.host()->setText("127.0.0.1");
        page.port()->setText("1"); // nobody listens there
        page.path()->setText("/nowhere/DATA.gdb");
        QVERIFY(!page.testConnection());
        QVERIFY(page.result()->text().startsWith("Keine Verbindung: "));
    }

    // OK on the database page keeps the kind of instrument connection stored.
    void databasePageKeepsTheConnectionKind() {
        // Connection kind 1 is stored before the dialog opens and must still read 1 after OK on
        // the database tab.
        support::Settings::writeString("INTERFACE", "TYPE", "1");
        comm::ConnectionDialog form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The database page is the third of three tabs, index 2.
        QCOMPARE(form.pages()->count(), 3);
        QCOMPARE(form.pages()->tabText(2), QString("Datenbank"));
        form.pages()->setCurrentIndex(2);
        form.databasePage()->file()->setText(m_cases.filePath("lab.gdb"));
        form.okButton()->click();
        QCOMPARE(support::Settings::readString("INTERFACE", "TYPE"), QString("1"));
        QCOMPARE(stored("DATABASENAME"), m_cases.filePath("lab.gdb"));
    }
};

// QTEST_MAIN rather than the GUI-less main, because these tests create and show widgets.
QTEST_MAIN(TestDatabasePage)
#include "tst_databasepage.moc"
