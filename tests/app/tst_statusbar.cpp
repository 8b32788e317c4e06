#include "TestSandbox.h"
#include "app/ElidingLabel.h"
#include "app/MainStatusBar.h"
#include "app/StatusTexts.h"
#include "data/AggregateBuilder.h"
#include "data/DataModule.h"
#include "support/Language.h"

#include <QCoreApplication>
#include <QtTest>

// The status bar on its own: what the summary after a transfer adds of the connection's and
// the transfer's trouble, and which texts follow a change of language.
class TestStatusBar : public QObject {
    Q_OBJECT

private:
    TestSandbox m_sandbox;

    static importer::ImportReport reportWithOneSeries() {
        importer::ImportReport report;
        report.imported = true;
        report.seriesInText = 1;
        report.series.append(importer::ImportReport::Series{});
        return report;
    }

    static void switchLanguage(int language) {
        support::setActiveLanguage(language);
        QCoreApplication::sendPostedEvents();
    }

private slots:
    void cleanup() { switchLanguage(support::German); }

    // A problem of the transfer is always told; a failed connection only when nothing came,
    // and not once data arrived again. The summary tells each once.
    void summaryTellsTheTrouble_data() {
        QTest::addColumn<QString>("connectionFailure");
        QTest::addColumn<bool>("receivedAfterwards");
        QTest::addColumn<QString>("transferProblem");
        QTest::addColumn<bool>("seriesCame");
        QTest::addColumn<QString>("expected");
        const QString nothing = "Übertragung: keine Messreihe empfangen";
        const QString one = "Übertragung: 1 Messreihe empfangen, 1 gespeichert, 0 abgelehnt";
        QTest::newRow("nothing, no trouble") << "" << false << "" << false << nothing;
        QTest::newRow("nothing, connection failed")
            << "Port weg" << false << "" << false << nothing + " – Port weg";
        QTest::newRow("connection failed, then received")
            << "Port weg" << true << "" << false << nothing;
        QTest::newRow("series came despite a failure") << "Port weg" << false << "" << true << one;
        QTest::newRow("transfer cut off") << "" << false << "abgeschnitten" << true
                                          << one + " – abgeschnitten";
        QTest::newRow("transfer problem before connection failure")
            << "Port weg" << false << "abgeschnitten" << false << nothing + " – abgeschnitten";
    }
    void summaryTellsTheTrouble() {
        QFETCH(QString, connectionFailure);
        QFETCH(bool, receivedAfterwards);
        QFETCH(QString, transferProblem);
        QFETCH(bool, seriesCame);
        QFETCH(QString, expected);
        app::MainStatusBar status(nullptr);
        using Phase = comm::ReaderState::Phase;
        if (!connectionFailure.isEmpty())
            status.showConnectionState({Phase::Failed, "/dev/ttyS0", 0, 0, connectionFailure});
        if (receivedAfterwards)
            status.showConnectionState({Phase::Receiving, "/dev/ttyS0", 3, 0, {}});
        if (!transferProblem.isEmpty())
            status.reportTransferProblem(transferProblem);
        status.showTransferSummary(seriesCame ? reportWithOneSeries() : importer::ImportReport());
        QCOMPARE(status.panelText(0), expected);
        // Told once: the next summary has no trouble to tell.
        status.showTransferSummary(importer::ImportReport());
        QCOMPARE(status.panelText(0), QString("Übertragung: keine Messreihe empfangen"));
    }

    // While aggregates are built panel 0 counts them; afterwards it shows what it showed before.
    void aggregateBuildingGivesThePanelBack() {
        data::DataModule dm; // not opened: only its builder's signals are used
        app::MainStatusBar status(nullptr);
        status.followAggregateBuilding(dm.aggregateBuilder());
        status.showCommandNotSent();
        const QString before = status.panelText(0);
        emit dm.aggregateBuilder().progress(1, 3);
        QCOMPARE(status.panelText(0), QString("Mittelwerte werden berechnet: 1 von 3 Messreihen"));
        emit dm.aggregateBuilder().progress(2, 3);
        emit dm.aggregateBuilder().finished(3);
        QCOMPARE(status.panelText(0), before);
        // A build that had nothing to count leaves the panel alone.
        status.showReaderStatus("SN 4711");
        emit dm.aggregateBuilder().finished(0);
        QCOMPARE(status.panelText(0), QString("SN 4711"));
    }

    // A summary wider than its panel ends in "…", and the tooltip holds all of it; a text that
    // fits has no tooltip. Each panel that shows the program's or the instrument's lines does so.
    void textsWiderThanTheirPanelAreShortenedVisibly() {
        app::MainStatusBar status(nullptr);
        status.resize(700, 30);
        status.show();
        QVERIFY(QTest::qWaitForWindowExposed(&status));
        for (const char* name : {"StatusPanel0", "ConnectionPanel", "ImportStatus"}) {
            auto* panel = status.findChild<app::ElidingLabel*>(name);
            QVERIFY2(panel, name);
            const QString whole = "Import: 400 Messreihen empfangen, 128 gespeichert, 0 "
                                  "abgelehnt, 1 nicht gespeichert – Import abgebrochen, 271 "
                                  "nicht gelesen";
            panel->setText(whole);
            panel->setFixedWidth(200);
            QImage shown = panel->grab().toImage();
            QVERIFY(panel->isElided());
            QCOMPARE(panel->toolTip(), whole);
            // The end of the panel shows the ellipsis, not a letter cut in half: the last
            // pixel columns are background.
            const QRgb background = shown.pixel(shown.width() - 1, shown.height() / 2);
            for (int y = 0; y < shown.height(); ++y)
                QCOMPARE(shown.pixel(shown.width() - 1, y), background);
            panel->setText("kurz");
            panel->grab();
            QVERIFY(!panel->isElided());
            QVERIFY(panel->toolTip().isEmpty());
        }
    }

    // The texts the program wrote are written again in a new language; a line the instrument
    // sent stays as it came. Without a database no connection state is shown.
    void programTextsFollowTheLanguage() {
        app::MainStatusBar status(nullptr);
        status.showConnectionState({comm::ReaderState::Phase::Waiting, "/dev/ttyS0", 0, 0, {}});
        status.showCommandNotSent();
        QCOMPARE(status.connectionText(), QString("/dev/ttyS0: bereit, wartet auf das Messgerät"));
        switchLanguage(support::English);
        status.retranslate();
        QCOMPARE(status.connectionText(), QString("/dev/ttyS0: ready, waiting for the instrument"));
        QCOMPARE(status.panelText(0), QString("Command not sent: no connection to the instrument"));

        status.showReaderStatus("SN 4711 M1");
        switchLanguage(support::French);
        status.retranslate();
        QCOMPARE(status.panelText(0), QString("SN 4711 M1"));
        QVERIFY(status.connectionText().startsWith("/dev/ttyS0 : prêt"));

        status.showNoDatabase();
        QVERIFY(status.connectionText().isEmpty());
        switchLanguage(support::German);
        status.retranslate();
        QCOMPARE(status.panelText(0), QString("Keine Datenbank geöffnet"));
        QVERIFY(status.connectionText().isEmpty());
    }

    // A count of one takes the singular, in French also a count of zero.
    void lineCountsTakeTheirForm_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("text");
        QTest::newRow("German, one") << int(support::German) << 1 << "x: empfängt – 1 Zeile";
        QTest::newRow("German, two") << int(support::German) << 2 << "x: empfängt – 2 Zeilen";
        QTest::newRow("English, one") << int(support::English) << 1 << "x: receiving – 1 line";
        QTest::newRow("French, zero") << int(support::French) << 0 << "x : réception – 0 ligne";
        QTest::newRow("Spanish, many") << int(support::Spanish) << 1234
                                       << "x: recibiendo – 1234 líneas";
    }
    void lineCountsTakeTheirForm() {
        QFETCH(int, language);
        QFETCH(int, lines);
        QFETCH(QString, text);
        switchLanguage(language);
        app::MainStatusBar status(nullptr);
        status.showConnectionState({comm::ReaderState::Phase::Receiving, "x", lines, 0, {}});
        QCOMPARE(status.connectionText(), text);
    }

    // The import's progress: each total takes its own form.
    void progressTotalsTakeTheirForm_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("series");
        QTest::addColumn<int>("readings");
        QTest::addColumn<QString>("text");
        QTest::newRow("German, one of each") << int(support::German) << 1 << 1
                                             << "Import: 0 von 1 Messreihe, 0 von 1 Messwert";
        QTest::newRow("German, many") << int(support::German) << 3 << 40
                                      << "Import: 0 von 3 Messreihen, 0 von 40 Messwerten";
        QTest::newRow("English, one reading") << int(support::English) << 2 << 1
                                              << "Import: 0 of 2 series, 0 of 1 reading";
        QTest::newRow("French, one series") << int(support::French) << 1 << 5
                                            << "Importation : 0 sur 1 série, 0 sur 5 mesures";
    }
    void progressTotalsTakeTheirForm() {
        QFETCH(int, language);
        QFETCH(int, series);
        QFETCH(int, readings);
        QFETCH(QString, text);
        switchLanguage(language);
        QCOMPARE(app::StatusTexts::importProgress({0, series, 0, readings}), text);
    }
};

QTEST_MAIN(TestStatusBar)
#include "tst_statusbar.moc"
