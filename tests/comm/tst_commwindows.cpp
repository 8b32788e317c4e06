/*
 * Tests the connection settings dialog and the main window's actions that talk to the instrument.
 * Every test starts without a settings file, with `AnsweringPrompts` emptied again and installed
 * for the whole test case, and with German restored afterwards. Dialog tests write INTERFACE keys
 * through `ConnectionSettings` and read the file back directly. Command tests attach the window's
 * reader to one end of a pseudo-terminal pair and read the bytes at the other end. The settings
 * test answers the modal dialog from a timer while a local TCP server plays the instrument.
 */
#include "PtyPair.h"
#include "TestSandbox.h"
#include "app/MainWindow.h"
#include "comm/ConnectionSettings.h"
#include "comm/ReaderOwner.h"
#include "comm/ui/ConnectionDialog.h"
#include "support/IniFile.h"
#include "support/Language.h"
#include "support/Settings.h"
#include "support/UserPrompts.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QtTest>

using comm::ConnectionSettings;

namespace {

// Writes through `ConnectionSettings`, so the dialog finds a value in the same form the program
// itself would store it.
void store(const char* key, const QString& value) {
    ConnectionSettings::writeText(key, value);
}

QString stored(const char* key) {
    return support::IniFile(support::Settings::filePath()).readString("INTERFACE", key, "<none>");
}

// Answers every question as told and remembers what was asked.
struct AnsweringPrompts : support::UserPrompts {
    // No is the answer until a test changes it; `init` resets it together with the recorded lists.
    Answer answer = Answer::No;
    QStringList captions;
    QStringList questions;
    QList<Icon> icons;
    // Messages are not recorded; only questions are checked.
    void message(const QString&, const QString&, Icon) override {}
    Answer ask(const QString& caption, const QString& text, Icon icon, bool) override {
        captions << caption;
        questions << text;
        icons << icon;
        return answer;
    }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
};

} // namespace

class TestCommWindows : public QObject {
    Q_OBJECT

private:
    // Lives for the whole test case; its folder holds the pseudo-terminals of the command tests.
    TestSandbox m_sandbox;
    AnsweringPrompts m_prompts;

private slots:
    void initTestCase() { support::setPrompts(&m_prompts); }
    // Removed before the member it points to is destroyed with the test object.
    void cleanupTestCase() { support::setPrompts(nullptr); }
    void init() {
        QFile::remove(support::Settings::filePath());
        m_prompts = {};
    }
    // Keeps the German texts expected by the other tests even after the language test fails
    // midway.
    void cleanup() { support::setActiveLanguage(support::German); }

    void dialogOffersDefaultsWithoutSettings() {
        comm::ConnectionDialog form;
        form.show();
        QCOMPARE(form.windowTitle(), QString("Einstellungen"));
        QCOMPARE(form.pages()->tabText(0), QString("Serielle"));
        QCOMPARE(form.pages()->tabText(1), QString("TCP"));
        QCOMPARE(form.ports()->currentText(), ConnectionSettings::defaultPort());
        QCOMPARE(form.baudRates()->currentText(), QString("9600"));
        QCOMPARE(form.dataBits()->currentText(), QString("8"));
        QCOMPARE(form.stopBits()->currentText(), QString("1"));
        QCOMPARE(form.parities()->currentText(), QString("N"));
        QCOMPARE(form.host()->text(), QString("127.0.0.1"));
        QCOMPARE(form.pages()->currentIndex(), 0);
        QVERIFY(form.okButton()->isDefault());
    }

    void dialogShowsStoredValuesAndAnAbsentPort() {
        store("PORT", "ttyGone7");
        store("BAUDRATE", "38400");
        store("DATABITS", "7");
        store("STOPBITS", "2");
        store("PARITY", "O");
        store("HOST", "instrument.local");
        // TYPE 1 chooses the TCP page, as index 1 confirms below.
        store("TYPE", "1");
        comm::ConnectionDialog form;
        form.show();
        // The port that no longer exists is appended as the last entry and selected, not dropped.
        QCOMPARE(form.ports()->findText("ttyGone7"), form.ports()->count() - 1);
        QCOMPARE(form.ports()->currentText(), QString("ttyGone7"));
        QCOMPARE(form.baudRates()->currentText(), QString("38400"));
        QCOMPARE(form.dataBits()->currentText(), QString("7"));
        QCOMPARE(form.stopBits()->currentText(), QString("2"));
        QCOMPARE(form.parities()->currentText(), QString("O"));
        QCOMPARE(form.host()->text(), QString("instrument.local"));
        QCOMPARE(form.pages()->currentIndex(), 1);
    }

    void okStoresTheValuesAsText() {
        comm::ConnectionDialog form;
        form.show();
        // Selects the empty baud-rate entry; it is stored as empty text, and reading it back gives
        // 9600.
        form.baudRates()->setCurrentIndex(form.baudRates()->findText(""));
        form.dataBits()->setCurrentText("7");
        // Even with 1.5 requested, the stored stop bits stay 1.
        form.stopBits()->setCurrentText("1.5");
        form.parities()->setCurrentText("E");
        form.host()->setText("10.0.0.9");
        form.pages()->setCurrentIndex(1);
        QTest::mouseClick(form.okButton(), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The untouched port keeps its default, and it is still written.
        QCOMPARE(stored("PORT"), ConnectionSettings::defaultPort());
        QCOMPARE(stored("BAUDRATE"), QString(""));
        QCOMPARE(stored("DATABITS"), QString("7"));
        QCOMPARE(stored("STOPBITS"), QString("1"));
        QCOMPARE(stored("PARITY"), QString("E"));
        QCOMPARE(stored("HOST"), QString("10.0.0.9"));
        QCOMPARE(stored("TYPE"), QString("1"));
        QCOMPARE(ConnectionSettings::read().baudRate, 9600); // the empty entry reads as 9600
    }

    void cancelStoresNothing() {
        comm::ConnectionDialog form;
        form.show();
        form.pages()->setCurrentIndex(1);
        // Rejecting after switching to the TCP page must still write nothing, so even TYPE stays
        // unwritten.
        form.reject();
        QCOMPARE(stored("TYPE"), QString("<none>"));
    }

    void dialogFollowsTheLanguage() {
        support::setActiveLanguage(support::English);
        comm::ConnectionDialog form;
        QCOMPARE(form.pages()->tabText(0), QString("Serial"));
        support::setActiveLanguage(support::Italian);
        // Polled because the already built form changes its texts after the language switch, not
        // during construction.
        QTRY_COMPARE(form.windowTitle(), QString("Impostazioni"));
        support::setActiveLanguage(support::German);
        QTRY_COMPARE(form.pages()->tabText(0), QString("Serielle"));
    }

    void remoteCommandActionsSendTheirCommand_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("question");
        const QString autoLogs = QString::fromUtf8("Wollen Sie wirklich alle Auto Logs löschen?");
        const QString manLogs =
            QString::fromUtf8("Wollen Sie wirklich alle manuellen Logs löschen?");
        // Columns: action name, answer to the question, bytes expected at the instrument, question
        // expected; an empty question means none is asked, an empty command means nothing is sent.
        QTest::newRow("all auto logs") << "acSendAllAutoLogs" << false << QByteArray("&S") << "";
        QTest::newRow("last auto log") << "acSendLastAutoLog" << false << QByteArray("&L") << "";
        QTest::newRow("all manual logs")
            << "acSendAllManuellLogs" << false << QByteArray("&s") << "";
        QTest::newRow("last manual log")
            << "acSendlastmanuallog" << false << QByteArray("&l") << "";
        QTest::newRow("delete auto logs")
            << "acDeleteAllAutoLogs" << true << QByteArray("&C") << autoLogs;
        QTest::newRow("delete auto logs, No")
            << "acDeleteAllAutoLogs" << false << QByteArray() << autoLogs;
        QTest::newRow("delete manual logs")
            << "acDeleteAllManuellLogs" << true << QByteArray("&c") << manLogs;
        QTest::newRow("delete manual logs, No")
            << "acDeleteAllManuellLogs" << false << QByteArray() << manLogs;
    }
    void remoteCommandActionsSendTheirCommand() {
        QFETCH(QString, action);
        QFETCH(bool, yes);
        QFETCH(QByteArray, sent);
        QFETCH(QString, question);
        // The program end is stored as PORT, so the window's reader opens it while `line` listens
        // on the instrument end.
        PtyPair pair(m_sandbox.path());
        QVERIFY(pair.start());
        InstrumentLine line;
        QVERIFY(line.open(pair.instrumentEnd()));
        store("PORT", pair.programEnd());
        m_prompts.answer =
            yes ? support::UserPrompts::Answer::Yes : support::UserPrompts::Answer::No;

        app::MainWindow window;
        window.startReader();
        QTest::qWait(300); // past the reader's purge of the line
        QVERIFY(window.action(action)->isEnabled());
        window.action(action)->trigger();
        // Waits up to five seconds for exactly as many bytes as expected; when None are expected
        // the next line keeps listening to catch a late send.
        QCOMPARE(line.receive(sent.size(), 5000), sent);
        if (sent.isEmpty())
            QCOMPARE(line.receiveFor(2500), QByteArray()); // a whole idle pass: still nothing
        // Reading logs asks nothing; each deletion asks exactly one question, as a warning.
        QCOMPARE(m_prompts.questions, question.isEmpty() ? QStringList() : QStringList{question});
        if (!question.isEmpty()) {
            QCOMPARE(m_prompts.icons.value(0), support::UserPrompts::Icon::Warning);
            QCOMPARE(m_prompts.captions.value(0), QString()); // no built-in text for strcoQuestion
        }
    }

    // The reader is ended while the dialog lists the ports; OK starts one for the new
    // settings, Cancel starts one for the settings as they were: a reader runs afterwards.
    void settingsActionLeavesAReaderRunning_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("cancel") << false;
    }
    void settingsActionLeavesAReaderRunning() {
        QFETCH(bool, ok);
        // Together with TYPE 1 and its port, the reader connects to this local server instead of a
        // serial port.
        QTcpServer instrument;
        QVERIFY(instrument.listen(QHostAddress::LocalHost));
        store("TYPE", "1");
        store("TCPPORT", QString::number(instrument.serverPort()));
        app::MainWindow window;
        window.startReader();
        // `QPointer` turns null if the thread object is deleted, so the check after the dialog
        // accepts either a finished or a deleted first reader.
        QPointer<comm::SerialReader> first = window.readers().readingThread();
        QVERIFY(first);

        bool shown = false;
        // Triggering the action does not return control here until the dialog is answered, so a
        // timer polls every 50 ms for the modal dialog and stops once it has answered it.
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* form = qobject_cast<comm::ConnectionDialog*>(QApplication::activeModalWidget());
            if (!form)
                return;
            answer.stop();
            shown = true;
            // The dialog opens on the TCP page because TYPE is 1.
            QCOMPARE(form->pages()->currentIndex(), 1);
            if (ok)
                form->okButton()->click();
            else
                form->reject();
        });
        answer.start(50);
        // The dialog opens once the reader has ended; the window goes on meanwhile.
        window.action("acSettings")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(shown, 10000);
        QVERIFY(!first || first->isFinished()); // terminated before the dialog
        // Both OK and Cancel replace the first reader with a new, running one.
        QVERIFY(window.readers().readingThread() != first);
        QVERIFY(window.readers().readingThread()->isRunning());
    }
};

QTEST_MAIN(TestCommWindows)
#include "tst_commwindows.moc"
