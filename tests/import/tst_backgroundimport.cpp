// The window's import on its worker thread: the window keeps turning and shows the series as
// they arrive, Cancel keeps what was committed and nothing half, and a transfer arriving during
// an import waits for it.
#include "AutomaticLog.h"
#include "ImportTestSupport.h"

#include "app/MainWindow.h"
#include "import/BackgroundImport.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTimer>

namespace {

constexpr int kReadings = 200; // per generated series

// Automatic series in the marked format, one a day from the given day on.
QString generatedLog(int seriesCount, int firstDay = 0) {
    return automaticLog(seriesCount, kReadings, firstDay);
}

// Watches the window's event loop while an import runs: the longest gap between two ticks of
// a 10 ms timer, how many series the grid listed when it first listed any, and whether the
// progress dialog showed.
class LoopProbe : public QObject {
public:
    LoopProbe(app::MainWindow& window, data::DataModule& dm) : m_window(window), m_dm(dm) {
        m_clock.start();
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }
    // Measures from now on.
    void restart() { m_last = m_clock.elapsed(); }
    qint64 longestGapMs = 0;
    int firstRowsListed = 0;
    bool dialogShown = false;

private:
    void tick() {
        const qint64 now = m_clock.elapsed();
        if (m_window.imports()->isBusy()) {
            longestGapMs = std::max(longestGapMs, now - m_last);
            if (firstRowsListed == 0)
                firstRowsListed = m_dm.seriesModel().rowCount();
            const auto* dialog = m_window.findChild<QProgressDialog*>("ImportProgress");
            dialogShown = dialogShown || (dialog && dialog->isVisible());
        }
        m_last = now;
    }

    app::MainWindow& m_window;
    data::DataModule& m_dm;
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
};

} // namespace

class TestBackgroundImport : public QObject {
    Q_OBJECT
    DataCases m_cases;

    // Series ids with their reading counts, in id order.
    static QStringList seriesReadings(ImportCase& db) {
        return db.rows("select m.MEASUREMENTID || ':' || (select count(*) from MEASUREMENTVALUE v "
                       "where v.MEASUREMENTID = m.MEASUREMENTID) from MEASUREMENT m order by m.MEASUREMENTID");
    }

    static void waitUntilIdle(app::MainWindow& window) {
        QTRY_VERIFY_WITH_TIMEOUT(!window.imports()->isBusy(), 300000);
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { support::getEventLog().setLineMemory(1 << 20); }

    void windowKeepsTurningDuringALongImport() {
        ImportCase db(m_cases);
        RecordingPrompts prompts;
        app::MainWindow window;
        window.setDataModule(&db.dm);
        LoopProbe probe(window, db.dm);
        const int total = 150;
        // A saved log: its summary stays in the import panel. The hand-over is not measured.
        window.importReceivedText(generatedLog(total), importer::BackgroundImport::Origin::File);
        probe.restart();
        QVERIFY(window.imports()->isBusy());
        waitUntilIdle(window);

        // The grid listed series before the import ended, and the import stored them all.
        qInfo("first listed %d series, longest event-loop gap %lld ms", probe.firstRowsListed,
              probe.longestGapMs);
        QVERIFY(probe.firstRowsListed > 0 && probe.firstRowsListed < total);
        QCOMPARE(db.dm.seriesModel().rowCount(), total);
        QCOMPARE(db.series().size(), total);
        QVERIFY(probe.dialogShown);
        // Generous for a loaded test machine; bench_worker measures the real gap.
        QVERIFY2(probe.longestGapMs < 250, qPrintable(QString::number(probe.longestGapMs)));
        const auto* status = window.findChild<QLabel*>("ImportStatus");
        QCOMPARE(status->text(),
                 QStringLiteral("Import: 150 Messreihen empfangen, 150 gespeichert, 0 abgelehnt"));
    }

    void cancelKeepsWhatWasCommitted() {
        ImportCase db(m_cases);
        RecordingPrompts prompts;
        app::MainWindow window;
        window.setDataModule(&db.dm);
        const int total = 150;
        window.importReceivedText(generatedLog(total), importer::BackgroundImport::Origin::File);
        QTRY_VERIFY_WITH_TIMEOUT(db.dm.seriesModel().rowCount() >= 3, 60000);
        const int shown = db.dm.seriesModel().rowCount();
        auto* dialog = window.findChild<QProgressDialog*>("ImportProgress");
        QVERIFY(dialog);
        emit dialog->canceled(); // what its Cancel button sends
        waitUntilIdle(window);

        const QStringList stored = seriesReadings(db);
        QVERIFY2(stored.size() >= shown && stored.size() < total,
                 qPrintable(QString::number(stored.size())));
        for (qsizetype i = 0; i < stored.size(); ++i)
            QCOMPARE(stored[i], QStringLiteral("%1:%2").arg(i + 1).arg(kReadings));
        QCOMPARE(db.dm.seriesModel().rowCount(), stored.size());
        // The summary matches the database: what was stored, the series cut off by the cancel
        // (if the cancel came inside one) and those never read.
        const auto* status = window.findChild<QLabel*>("ImportStatus");
        const QRegularExpression summary(
            QStringLiteral("^Import: 150 Messreihen empfangen, %1 gespeichert, 0 abgelehnt"
                           "(, ([01]) nicht gespeichert)? – Import abgebrochen, (\\d+) nicht "
                           "gelesen$")
                .arg(stored.size()));
        const QRegularExpressionMatch match = summary.match(status->text());
        QVERIFY2(match.hasMatch(), qPrintable(status->text()));
        QCOMPARE(stored.size() + match.captured(2).toInt() + match.captured(3).toInt(), total);
        QVERIFY(prompts.messages.isEmpty()); // nothing refused, no error: no message
    }

    void transferDuringAnImportWaitsForIt() {
        ImportCase db(m_cases);
        RecordingPrompts prompts;
        app::MainWindow window;
        window.setDataModule(&db.dm);
        window.importReceivedText(generatedLog(60));
        window.receiveTransfer(generatedLog(2, 100)); // the reader's hand-over meanwhile
        QCOMPARE(window.imports()->waiting(), 1);
        waitUntilIdle(window);

        // Both stored, the second after the first.
        const QStringList days =
            db.rows("select datediff(day from cast('2018-01-01' as timestamp) to STARTTIME) from "
                    "MEASUREMENT order by MEASUREMENTID");
        QCOMPARE(days.size(), 62);
        QCOMPARE(days.mid(58), (QStringList{"58", "59", "100", "101"}));
        QCOMPARE(db.dm.seriesModel().rowCount(), 62);
        QVERIFY(prompts.messages.isEmpty());
    }
};

QTEST_MAIN(TestBackgroundImport)
#include "tst_backgroundimport.moc"
