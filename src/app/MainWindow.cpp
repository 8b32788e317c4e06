#include "app/MainWindow.h"

#include "app/CommandTabs.h"
#include "app/GridView.h"
#include "app/HelpMenu.h"
#include "app/IndustryDialog.h"
#include "app/IndustryProfiles.h"
#include "app/LanguageMenu.h"
#include "app/MainActions.h"
#include "app/MainStatusBar.h"
#include "app/MeasurementBrowser.h"
#include "app/SeriesTreeModel.h"
#include "app/StartupSequence.h"
#include "chart/ChartRows.h"
#include "chart/ui/ShowChart.h"
#include "comm/ReaderOwner.h"
#include "comm/RemoteCommands.h"
#include "comm/ui/ConnectionDialog.h"
#include "data/DataModule.h"
#include "data/EditRecovery.h"
#include "import/MeasurementImport.h"
#include "protocol/ui/GenerateProtocol.h"
#include "report/ui/ReportPrinting.h"
#include "series/ui/SeriesOperations.h"
#include "support/Error.h"
#include "support/EventLog.h"
#include "support/Folders.h"
#include "support/UserPrompts.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace app {
namespace {

constexpr int kMemoHeight = 202;
// What a window manager's title bar takes at least, where the style cannot tell (device pixels
// at scale 1; Qt scales it with the screen).
constexpr int kTitleBarAllowance = 40;

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), m_actions(new MainActions(this)),
      m_printing(new report::ReportPrinting(this)),
      m_readers(std::make_unique<comm::ReaderOwner>(*this)) {
    setObjectName("Form1");
    setWindowTitle(productName());
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    setFont(font);

    // Create handler: trace everything from here until the database sets the configured level.
    support::getEventLog().setConfiguredDebugLevel(255);

    setCentralWidget(buildCentralArea());
    m_status = new MainStatusBar(this);
    setStatusBar(m_status);
    wireDeleteKeys();
    m_startup = new StartupSequence(*this, *m_status);

    const QString icon = support::Folders::programDir() + "/main.ico";
    if (QFile::exists(icon))
        setWindowIcon(QIcon(icon));

    wireWindowActions();
    wireCommunication();
    wireImport();
    fitToScreen();
    wireSeriesOperations();
    retranslate();
}

// The readers end before the window goes: none may call into it any more.
MainWindow::~MainWindow() {
    m_readers.reset();
}

// From the top: command tabs, ruler, measurement browser, received-text pane; the industry
// picture floats over the tabs at the top right.
QWidget* MainWindow::buildCentralArea() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_tabs = new CommandTabs(*m_actions, central);
    column->addWidget(m_tabs);

    m_ruler = new QLabel(central);
    m_ruler->setObjectName("cxImage2");
    m_ruler->setScaledContents(true);
    m_ruler->setMinimumWidth(1); // scaled to the window: its picture never widens it
    m_ruler->setFixedHeight(24);
    column->addWidget(m_ruler);

    m_gridArea = new QWidget(central);
    m_gridArea->setObjectName("cxgrid1");
    auto* gridLayout = new QVBoxLayout(m_gridArea);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    m_browser = new MeasurementBrowser(*m_actions, m_gridArea);
    gridLayout->addWidget(m_browser);
    column->addWidget(m_gridArea, 1);

    m_receivedText = new QPlainTextEdit(central);
    m_receivedText->setObjectName("Memo1");
    m_receivedText->setReadOnly(true);
    m_receivedText->setFixedHeight(kMemoHeight);
    column->addWidget(m_receivedText);

    m_industryPicture = new QLabel(central);
    m_industryPicture->setObjectName("cxImage1");
    m_industryPicture->setFixedSize(110, 80);
    m_industryPicture->setAlignment(Qt::AlignCenter);
    m_industryPicture->raise();
    return central;
}

// The deletion runs after the key event has been handled, not inside it.
void MainWindow::wireDeleteKeys() {
    m_deleteTimer = new QTimer(this);
    m_deleteTimer->setObjectName("deletetimer");
    m_deleteTimer->setInterval(10);
    m_deleteTimer->setSingleShot(true);
    connect(m_browser, &MeasurementBrowser::deleteKeyPressed, m_deleteTimer,
            qOverload<>(&QTimer::start));
    connect(m_deleteTimer, &QTimer::timeout, this, [this] {
        m_deleteTimer->stop();
        action("acDeleteMeasurement")->trigger();
    });
    // The reading's question, too, comes after the key event.
    connect(m_browser, &MeasurementBrowser::deleteValueKeyPressed, action("acDeleteMPoint"),
            &QAction::trigger, Qt::QueuedConnection);
}

void MainWindow::wireWindowActions() {
    QAction* chooseIndustry = action("acSelectBranchen");
    chooseIndustry->setEnabled(true);
    connect(chooseIndustry, &QAction::triggered, this, &MainWindow::chooseIndustry);
    connect(action("acPrint"), &QAction::triggered, this,
            [this] { m_printing->printReport(m_dataModule, currentSeriesId()); });
    connect(action("acPrintLayout"), &QAction::triggered, this,
            [this] { m_printing->designReportLayout(m_dataModule, currentSeriesId()); });
    action("acPrintLayout")->setEnabled(true);
    connectLanguageActions(*m_actions);
    HelpMenu::connectActions(*m_actions, this);
    connect(action("acShowGraph"), &QAction::triggered, this, &MainWindow::showChart);
    // The shortcuts of the desktop from anywhere in the window, whichever tab is open: F5, Ctrl+P,
    // Ctrl+C on the series (a text field's own copy comes first), Ctrl+Q.
    for (const char* name : {"acRefresh", "acPrint", "acCopyMeasurementToClipboard"})
        addAction(action(name));
    auto* quit = new QAction(this);
    quit->setObjectName(QStringLiteral("acQuit"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    addAction(quit);
    connect(action("acRefresh"), &QAction::triggered, this, &MainWindow::refreshFromDatabase);
    connect(action("acGenerateProtocol"), &QAction::triggered, this,
            &MainWindow::generateProtocol);
}

void MainWindow::wireSeriesOperations() {
    m_seriesOperations = new series::SeriesOperations(
        [this](const QString& name) { return action(name); }, *this, this);
    // Chart, protocol, print, copy, edit, merge and delete are enabled when they can act.
    m_seriesOperations->followBrowser();
    connect(m_browser, &MeasurementBrowser::positionChanged, m_seriesOperations,
            &series::SeriesOperations::updateActionStates);
}

// The designed size, on a smaller screen what it offers less the window's title bar and
// frame, so that the status bar stays on the screen; centred.
void MainWindow::fitToScreen() {
    QSize size(1499, 874 + statusBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        size = size.boundedTo(screen->availableGeometry().size() -
                              QSize(frame, frame + std::max(titleBar, kTitleBarAllowance)));
    }
    resize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void MainWindow::showChart() {
    const auto rows = [this](int measurementid) {
        return m_dataModule ? chart::fetchChartSeries(m_dataModule->connection(), measurementid)
                            : chart::ChartSeriesData{measurementid, {}};
    };
    // After the chart the browser is back on the series the user was on.
    chart::ChartBrowserSteps browser;
    browser.bookmark = [this] { return QVariant(currentSeriesId()); };
    browser.restore = [this](const QVariant& bookmark) { focusSeries(bookmark.toInt()); };
    const auto objects = [this](const QList<int>& ids) {
        return m_dataModule ? chart::fetchSeriesObjects(m_dataModule->connection(), ids)
                            : QList<chart::SeriesObject>();
    };
    try {
        chart::showChart(this, currentSeriesId(), selectedSeriesIds(), rows, browser, objects);
    } catch (const support::Error& error) {
        support::writeLog(error.text(), false);
        support::prompts().message(productName(), error.text(),
                                   support::UserPrompts::Icon::Error);
    }
}

void MainWindow::refreshFromDatabase() {
    if (!m_dataModule)
        return;
    try {
        m_dataModule->refresh();
    } catch (const support::Error& error) {
        support::writeLog(error.text(), false);
        support::prompts().message(productName(), data::DataModule::failureMessage(error),
                                   support::UserPrompts::Icon::Error);
    }
}

void MainWindow::generateProtocol() {
    if (m_dataModule)
        protocol::generateProtocol(*m_dataModule, currentSeriesId(),
                                   [this](int measurementId) { focusSeries(measurementId); });
}

QAction* MainWindow::action(const QString& name) const {
    return m_actions->get(name);
}

void MainWindow::applyHeaderColor(int windowsColor) {
    m_tabs->applyHeaderColor(windowsColor);
}

void MainWindow::setDataModule(data::DataModule* dm) {
    m_dataModule = dm;
    m_import.reset(dm ? new importer::MeasurementImport(*dm) : nullptr);
    attachImports(dm);
    action("acImportLogFile")->setEnabled(dm != nullptr);
    if (dm)
        m_browser->attach(*dm);
}

int MainWindow::currentSeriesId() const {
    return m_browser->currentSeriesId();
}

QList<int> MainWindow::selectedSeriesIds() const {
    return m_browser->selectedSeriesIds();
}

int MainWindow::currentProfile() const {
    return m_dataModule ? m_dataModule->currentProfile() : 0;
}

void MainWindow::setCurrentProfile(int profile) {
    if (m_dataModule)
        m_dataModule->setCurrentProfile(profile); // the series filter follows at once
}

void MainWindow::applyProfileColumns(int profile) {
    app::applyProfileColumns(m_browser->masterView(), m_browser->detailView(), profile);
}

// A sensor whose mask names no profile 1 to 8 leaves the profile in force.
void MainWindow::setProfileFromSensor(const QString& sensor) {
    const SensorEntry entry = readSensorEntry(sensor);
    action("acSelectBranchen")->setVisible(!entry.hideButton);
    if (const int profile = profileOfMask(entry.mask))
        setCurrentProfile(profile);
    showProfilePicture();
    applyProfileColumns(currentProfile());
}

void MainWindow::showProfilePicture() {
    const QString path = industryPicturePath(currentProfile());
    if (!path.isEmpty())
        m_industryPicture->setPixmap(QPixmap(path));
}

void MainWindow::chooseIndustry() {
    int chosen = 0;
    {
        IndustryDialog form(this);
        chosen = form.exec();
    }
    setCurrentProfile(chosen);
    keepChosenProfile(chosen);
    if (m_dataModule)
        m_dataModule->seriesModel().setFiltered(true); // the chosen profile's series
    showProfilePicture();
    applyProfileColumns(currentProfile());
}

series::ValueRowKey MainWindow::currentValueRow() const {
    const std::optional<data::ValueRow> row = m_browser->currentValueRow();
    if (!row)
        return {};
    return {row->toInt(data::MValue::MEASUREMENTID), row->toInt(data::MValue::POS)};
}

void MainWindow::focusSeries(int measurementId) {
    if (m_browser->setCurrentSeries(measurementId))
        m_browser->tree()->setFocus();
}

void MainWindow::openCaptionEditor() {
    const int row = m_browser->seriesTree().rowOfSeries(currentSeriesId());
    if (row < 0)
        return;
    const GridView& master = m_browser->masterView();
    series::openEditorWithTextSelected(
        *m_browser->tree(),
        m_browser->seriesTree().index(row, master.section(master.indexOf("CAPTION1"))));
}

void MainWindow::commitOpenEditor() {
    m_browser->commitOpenEditor();
}

void MainWindow::endFromOutside() {
    m_endingFromOutside = true;
}

void MainWindow::showReaderStatus(const QString& received) {
    m_status->showReaderStatus(received);
}

void MainWindow::showConnectionState(const comm::ReaderState& state) {
    m_status->showConnectionState(state);
}

void MainWindow::reportTransferProblem(const QString& problem) {
    m_status->reportTransferProblem(problem);
}

// A reader hands over a completed transfer here: the status line says what it brought, and a
// new reader waits for the next transfer whatever the import did.
void MainWindow::receiveTransfer(const QString& text) {
    if (text.size() > 3) {
        importReceivedText(text); // the summary follows when the import has finished
    } else {
        m_status->showTransferSummary(importer::ImportReport());
    }
    startReader();
}

void MainWindow::startReader() {
    m_readers->startReader();
}

void MainWindow::sendRemoteCommand(const QString& command) {
    if (!m_readers->sendRemoteCommand(command))
        m_status->showCommandNotSent();
}

void MainWindow::wireCommunication() {
    for (const comm::RemoteCommand& command : comm::remoteCommands()) {
        QAction* remote = action(command.action);
        remote->setEnabled(true);
        connect(remote, &QAction::triggered, this, [this, command] {
            if (comm::confirmRemoteCommand(command))
                sendRemoteCommand(command.command);
        });
    }
    QAction* settings = action("acSettings");
    settings->setEnabled(true);
    connect(settings, &QAction::triggered, this, &MainWindow::editConnectionSettings);
}

// The dialog opens once the reader has ended and released its port; the window goes on
// meanwhile, with the action off so that it is not asked twice.
void MainWindow::editConnectionSettings() {
    QAction* settings = action("acSettings");
    settings->setEnabled(false);
    m_readers->terminateReader();
    m_readers->afterReaderEnded([this, settings] {
        settings->setEnabled(true);
        const data::DatabaseLogin database = data::DataModule::configuredLogin();
        comm::ConnectionDialog form(this);
        form.exec();
        // Cancelled too: the reader ended for the port list starts again, as it was.
        startReader();
        if (!(data::DataModule::configuredLogin() == database))
            offerRestartWithOtherDatabase();
    });
}

// The open database, its models and the change listener belong to one process run: another
// database is opened by a new start, which runs every step of the start again.
void MainWindow::offerRestartWithOtherDatabase() {
    const auto answer = support::prompts().ask(
        productName(),
        tr("Die Datenbank in den Einstellungen wurde geändert. Quillbox jetzt neu starten, um "
           "sie zu öffnen? (Sonst beim nächsten Start.)"),
        support::UserPrompts::Icon::Question);
    if (answer != support::UserPrompts::Answer::Yes)
        return;
    m_restartRequested = true;
    if (!close()) // the user kept an unsaved edit open
        m_restartRequested = false;
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    m_startup->run();
    m_startup->windowShown();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeIndustryPicture();
}

void MainWindow::placeIndustryPicture() {
    m_industryPicture->move(width() - CommandTabs::kPictureRoom, 0);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // An unsaved edit: the user decides (and may stay), unless nobody can be asked.
    if (m_endingFromOutside) {
        m_seriesOperations->keepPendingEdit(
            data::EditRecovery(StartupSequence::editRecoveryFile()));
    } else if (!m_seriesOperations->settlePendingEdit()) {
        event->ignore();
        return;
    }
    stopImports();
    importUndeliveredTransfer();
    m_startup->windowClosing();
    QMainWindow::closeEvent(event);
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

void MainWindow::retranslate() {
    // The status texts the program wrote follow the language; what the instrument sent stays.
    m_status->retranslate();
    m_actions->retranslate();
    m_tabs->retranslate();
}

} // namespace app
