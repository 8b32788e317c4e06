// The main window's side of the import: the hand-over of received text to the background
// import, the refresh as series arrive and after the import, and the import of a saved log file.
#include "app/MainActions.h"
#include "app/MainStatusBar.h"
#include "app/MainWindow.h"
#include "comm/ReaderOwner.h"
#include "data/DataModule.h"
#include "import/BackgroundImport.h"
#include "import/HeadlessImport.h"
#include "import/MeasurementImport.h"
#include "support/Error.h"
#include "support/EventLog.h"
#include "support/UserPrompts.h"
#include "support/Windows1252.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUrl>

namespace app {
namespace {

// The raw text pane shows the last lines of a transfer, each cut to a length the pane lays out
// at once; the import reads all of it.
constexpr int kMemoLines = 500;
constexpr qsizetype kMemoLineLength = 1000;
// New series join the grid at most this often during an import.
constexpr int kCommittedSeriesDelayMs = 250;
// How long closing the window waits for a cancelled import to roll back its series in
// progress.
constexpr int kImportStopMs = 2000;

QString memoText(const QString& text) {
    // The start of the last kMemoLines lines, found from the end without splitting the text.
    qsizetype from = text.size();
    if (text.endsWith(u'\n'))
        --from;
    int lines = 0;
    while (from > 0 && lines < kMemoLines) {
        from = text.lastIndexOf(u'\n', from - 1);
        if (from < 0)
            break;
        ++lines;
    }
    const bool cutAbove = from > 0;
    QStringList shown;
    if (cutAbove)
        shown << QStringLiteral("[…]");
    for (const QStringView line : QStringView(text).mid(cutAbove ? from + 1 : 0).split(u'\n')) {
        shown << (line.size() <= kMemoLineLength
                      ? line.toString()
                      : line.left(kMemoLineLength).toString() + QStringLiteral(" […]"));
    }
    return support::readableInstrumentText(shown.join(u'\n'));
}

// The local files among dropped URLs.
QStringList droppedFiles(const QMimeData* mime) {
    QStringList files;
    if (mime)
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    return files;
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (m_imports && !droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QStringList files = droppedFiles(event->mimeData());
    if (!m_imports || files.isEmpty())
        return;
    event->acceptProposedAction();
    importFiles(files);
}

void MainWindow::wireImport() {
    connect(action("acImportLogFile"), &QAction::triggered, this, &MainWindow::importLogFile);
    setAcceptDrops(true);
    m_committedSeriesTimer = new QTimer(this);
    m_committedSeriesTimer->setSingleShot(true);
    m_committedSeriesTimer->setInterval(kCommittedSeriesDelayMs);
    connect(m_committedSeriesTimer, &QTimer::timeout, this, &MainWindow::showCommittedSeries);
}

void MainWindow::attachImports(data::DataModule* dm) {
    stopImports();
    delete m_imports;
    m_imports = nullptr;
    if (!dm)
        return;
    m_imports = new importer::BackgroundImport(*dm, this);
    // A transfer's summary goes where the reader's line stands, connected first so that it is
    // shown before the import's end message waits for OK; a file's stays in the import panel.
    connect(m_imports, &importer::BackgroundImport::finished, m_status,
            [this](const importer::ImportReport& report, importer::BackgroundImport::Origin origin) {
                if (origin == importer::BackgroundImport::Origin::Transfer)
                    m_status->showTransferSummary(report);
            });
    m_status->followImports(*m_imports, this);
    connect(m_imports, &importer::BackgroundImport::seriesCommitted, m_committedSeriesTimer,
            [this] {
                if (!m_committedSeriesTimer->isActive())
                    m_committedSeriesTimer->start();
            });
    connect(m_imports, &importer::BackgroundImport::finished, this,
            &MainWindow::refreshAfterImport);
}

void MainWindow::stopImports() {
    if (m_imports && !m_imports->stop(kImportStopMs))
        support::writeLog(QStringLiteral("The import did not end in time"));
}

void MainWindow::importUndeliveredTransfer() {
    const QString undelivered = m_readers->takeUndeliveredTransfer();
    if (undelivered.size() > 3 && m_import) {
        support::writeLog(QStringLiteral("window closed before the hand-over: importing %1 lines")
                              .arg(undelivered.count(QStringLiteral("\r\n"))));
        m_import->importText(undelivered);
    }
}

void MainWindow::importReceivedText(const QString& text, importer::BackgroundImport::Origin origin) {
    memo()->setPlainText(memoText(text));
    if (m_imports)
        m_imports->enqueue(text, origin);
}

// The import committed these series on its own attachment: the window's transaction ends so
// that its next reads see them.
void MainWindow::showCommittedSeries() {
    try {
        m_dataModule->commit();
        data::SeriesModel& series = m_dataModule->seriesModel();
        if (series.isOpen())
            series.loadNewSeries();
        // The first series of an empty database bring their profile with them, so they are
        // listed as they commit rather than when the import ends.
        if (series.isOpen() && currentProfile() == 0 && !series.allSeries().isEmpty())
            setProfileFromSensor(series.allSeries().last().toString(data::Series::SENSOR));
    } catch (const std::exception& e) {
        support::writeLog(QString::fromUtf8(e.what()));
    }
}

void MainWindow::refreshAfterImport() {
    m_committedSeriesTimer->stop();
    showCommittedSeries();
    try {
        setProfileFromSensor(m_import->refreshAfterImport());
    } catch (const std::exception& e) {
        support::writeLog(QString::fromUtf8(e.what()));
    }
}

void MainWindow::importLogFile() {
    const QString path = support::prompts().chooseOpenFile(
        tr("Log-Datei importieren"), QString(),
        tr("Log-Dateien (*.txt *.log *.json)") + QStringLiteral(";;") + tr("Alle Dateien (*)"));
    if (!path.isEmpty())
        importFiles({path});
}

void MainWindow::importFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        QString text;
        try {
            text = importer::readLogFile(path);
        } catch (const support::Error& e) {
            support::writeLog(e.text());
            support::prompts().message(QString(),
                                       tr("Die Datei %1 kann nicht gelesen werden.").arg(path),
                                       support::UserPrompts::Icon::Error);
            continue;
        }
        importReceivedText(text, importer::BackgroundImport::Origin::File);
    }
}

} // namespace app
