#include "app/MainWindow.h"

#include "app/ConnectionStatus.h"
#include "app/GridView.h"
#include "app/HeaderColor.h"
#include "app/HelpMenu.h"
#include "app/IndustryDialog.h"
#include "app/IndustryProfiles.h"
#include "app/LanguageMenu.h"
#include "app/MainActions.h"
#include "app/MeasurementBrowser.h"
#include "app/ProfileFilterHint.h"
#include "app/QuickFilterBar.h"
#include "app/SeriesTreeModel.h"
#include "app/VerholtStyle.h"
#include "comm/ReaderOwner.h"
#include "comm/RemoteCommands.h"
#include "comm/ui/ConnectionDialog.h"
#include "data/DataModule.h"
#include "data/Firebird.h"
#include "data/EditRecovery.h"
#include "import/MeasurementImport.h"
#include "chart/ChartRows.h"
#include "protocol/ui/GenerateProtocol.h"
#include "report/ui/ReportPrinting.h"
#include "series/ui/SeriesOperations.h"
#include "chart/ui/ShowChart.h"
#include "support/Error.h"
#include "support/EventLog.h"
#include "support/Folders.h"
#include "support/IniFile.h"
#include "support/Settings.h"
#include "support/Language.h"
#include "support/UserPrompts.h"
#include "support/VersionInfo.h"
#include "support/Windows1252.h"
#include "support/ui/GridLayoutStore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QTreeView>

#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace app {
namespace {

const QString kProductName = QStringLiteral("Quillbox");

// The window's title names the database it works on, as document windows name their file:
// "~/.local/share/quillbox/DATA.gdb — Quillbox", "dbserver:/data/DATA.gdb — Quillbox".
QString databaseTitle(const QString& databaseName) {
    QString shown = databaseName;
    if (!data::Connection::isServerName(databaseName)) {
        shown = QDir::cleanPath(QFileInfo(databaseName).absoluteFilePath());
        const QString home = QDir::homePath();
        if (shown.startsWith(home + u'/'))
            shown = u'~' + shown.mid(home.size());
    }
    return shown + QStringLiteral(" \u2014 ") + kProductName;
}

constexpr int kPanelHeight = 72;
constexpr int kButtonSize = 64;
constexpr int kMemoHeight = 202;
constexpr int kPictureRightOffset = 142;
// What a window manager's title bar takes at least, where the style cannot tell (device pixels
// at scale 1; Qt scales it with the screen).
constexpr int kTitleBarAllowance = 40;
constexpr int kStatusWidths[] = {400, 150, 120};
// The industry profile the user chose last (1..6), kept across starts.
const QString kGeneral = QStringLiteral("GENERAL");
const QString kChosenProfile = QStringLiteral("INDUSTRYPROFILE");

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), m_actions(new MainActions(this)),
      m_printing(new report::ReportPrinting(this)),
      m_buttonStyle(new VerholtStyle(QApplication::style()->name())),
      m_readers(std::make_unique<comm::ReaderOwner>(*this)) {
    m_buttonStyle->setParent(this);
    setObjectName("Form1");
    setWindowTitle(kProductName);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    setFont(font);

    // Create handler: trace everything from here until the database sets the configured level.
    support::getEventLog().setConfiguredDebugLevel(255);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_tabs = new QTabWidget(central);
    m_tabs->setObjectName("cxPageControl1");
    m_panels[0] = buildPanel("Panel1", MainActions::startPanel());
    m_panels[1] = buildPanel("Panel2", MainActions::communicationPanel());
    m_panels[2] = buildPanel("Panel3", MainActions::extrasPanel());
    // A tab scrolls sideways where the window is narrower than its buttons (captions are long
    // in some languages), so the window fits a small screen.
    for (QFrame* panel : m_panels) {
        auto* area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidgetResizable(true);
        area->setWidget(panel);
        area->viewport()->setAutoFillBackground(true);
        m_tabs->addTab(area, QString());
    }
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_tabs->setFixedHeight(kPanelHeight + scrollBar + m_tabs->tabBar()->sizeHint().height() + 4);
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

    // The industry picture floats over the tabs at the top right.
    m_industryPicture = new QLabel(central);
    m_industryPicture->setObjectName("cxImage1");
    m_industryPicture->setFixedSize(110, 80);
    m_industryPicture->setAlignment(Qt::AlignCenter);
    m_industryPicture->raise();

    setCentralWidget(central);

    // The panels have their designed widths where the screen offers them; on a narrow (or
    // scaled) screen each gives way and cuts its text rather than run into its neighbour.
    const int screenWidth = QGuiApplication::primaryScreen()
                                ? QGuiApplication::primaryScreen()->availableGeometry().width()
                                : kStatusWidths[0] * 4;
    for (int i = 0; i < 3; ++i) {
        m_statusPanels[i] = new QLabel(this);
        m_statusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_statusPanels[i]->setMinimumWidth(std::min(kStatusWidths[i], screenWidth / 8));
        m_statusPanels[i]->setMaximumWidth(kStatusWidths[i]);
        statusBar()->addWidget(m_statusPanels[i]);
    }
    // The first panel grows for the summary after a transfer.
    m_statusPanels[0]->setMinimumWidth(std::min(kStatusWidths[0], screenWidth / 4));
    m_statusPanels[0]->setMaximumWidth(QWIDGETSIZE_MAX);
    m_connectionPanel = new QLabel(this);
    m_connectionPanel->setMinimumWidth(1);
    m_connectionPanel->setObjectName(QStringLiteral("ConnectionPanel"));
    statusBar()->insertWidget(1, m_connectionPanel, 1);
    m_statusPanels[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_statusPanels[0]->setText(QStringLiteral("www.verholt.example"));
    m_statusPanels[2]->setText(QStringLiteral("Quillbox by Verholt"));
    m_importStatus = new QLabel(this);
    m_importStatus->setObjectName(QStringLiteral("ImportStatus"));
    m_importStatus->setMinimumWidth(1);
    statusBar()->addWidget(m_importStatus, 1);
    m_liveUpdatesHint = new QLabel(this);
    m_liveUpdatesHint->setObjectName(QStringLiteral("LiveUpdatesHint"));
    m_liveUpdatesHint->setMinimumWidth(1);
    m_liveUpdatesHint->hide();
    statusBar()->addWidget(m_liveUpdatesHint, 1);
    m_profileHint = new ProfileFilterHint(this);
    statusBar()->addPermanentWidget(m_profileHint);
    m_profileHint->setListed(&m_browser->seriesTree());

    m_deleteTimer = new QTimer(this);
    m_deleteTimer->setObjectName("deletetimer");
    m_deleteTimer->setInterval(10);
    m_deleteTimer->setSingleShot(true);
    // The deletion runs after the key event has been handled, not inside it.
    connect(m_browser, &MeasurementBrowser::deleteKeyPressed, m_deleteTimer,
            qOverload<>(&QTimer::start));
    connect(m_deleteTimer, &QTimer::timeout, this, [this] {
        m_deleteTimer->stop();
        action("acDeleteMeasurement")->trigger();
    });
    // The reading's question, too, comes after the key event.
    connect(m_browser, &MeasurementBrowser::deleteValueKeyPressed, action("acDeleteMPoint"),
            &QAction::trigger, Qt::QueuedConnection);

    QDir().mkpath(QFileInfo(support::mainFormLayoutFile()).path());
    m_layoutStore = std::make_unique<support::GridLayoutStore>(this, support::mainFormLayoutFile(),
                                                               QStringLiteral("MAINFORM"));
    m_layoutStore->addView(&m_browser->masterView());
    m_layoutStore->addView(&m_browser->detailView());
    m_layoutStore->addView(&m_browser->quickFilter());

    QAction* chooseIndustry = action("acSelectBranchen");
    chooseIndustry->setEnabled(true);
    connect(chooseIndustry, &QAction::triggered, this, &MainWindow::chooseIndustry);

    const QString icon = support::Folders::programDir() + "/main.ico";
    if (QFile::exists(icon))
        setWindowIcon(QIcon(icon));

    connect(action("acPrint"), &QAction::triggered, this,
            [this] { m_printing->printReport(m_dataModule, currentSeriesId()); });
    connect(action("acPrintLayout"), &QAction::triggered, this,
            [this] { m_printing->designReportLayout(m_dataModule, currentSeriesId()); });
    action("acPrintLayout")->setEnabled(true);

    wireCommunication();
    wireImport();
    // The designed size, on a smaller screen what it offers less the window's title bar and
    // frame, so that the status bar stays on the screen.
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
    connectLanguageActions(*m_actions);
    HelpMenu::connectActions(*m_actions, this);
    QAction* showGraph = m_actions->get("acShowGraph");
    connect(showGraph, &QAction::triggered, this, &MainWindow::showChart);
    // The shortcuts of the desktop from anywhere in the window, whichever tab is open: F5, Ctrl+P,
    // Ctrl+C on the series (a text field's own copy comes first), Ctrl+Q.
    for (const char* name : {"acRefresh", "acPrint", "acCopyMeasurementToClipboard"})
        addAction(action(name));
    auto* quit = new QAction(this);
    quit->setObjectName(QStringLiteral("acQuit"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    addAction(quit);
    QAction* refresh = action("acRefresh");
    connect(refresh, &QAction::triggered, this, &MainWindow::refreshFromDatabase);
    QAction* protocol = m_actions->get("acGenerateProtocol");
    connect(protocol, &QAction::triggered, this, &MainWindow::generateProtocol);
    m_seriesOperations = new series::SeriesOperations(
        [this](const QString& name) { return action(name); }, *this, this);
    // Chart, protocol, print, copy, edit, merge and delete are enabled when they can act.
    m_seriesOperations->followBrowser();
    connect(m_browser, &MeasurementBrowser::positionChanged, m_seriesOperations,
            &series::SeriesOperations::updateActionStates);
    retranslate();
}

// The readers end before the window goes: none may call into it any more.
MainWindow::~MainWindow() {
    m_readers.reset();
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
    try {
        chart::showChart(this, currentSeriesId(), selectedSeriesIds(), rows, browser);
    } catch (const support::Error& error) {
        support::writeLog(error.text(), false);
        support::prompts().message(kProductName, error.text(), support::UserPrompts::Icon::Error);
    }
}

void MainWindow::refreshFromDatabase() {
    if (!m_dataModule)
        return;
    try {
        m_dataModule->refresh();
    } catch (const support::Error& error) {
        support::writeLog(error.text(), false);
        support::prompts().message(kProductName, data::DataModule::failureMessage(error),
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

QToolButton* MainWindow::buildButton(QAction* action, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName("btn_" + action->objectName());
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIconSize(QSize(28, 28));
    button->setAutoRaise(true);
    button->setStyle(m_buttonStyle);
    // A tool button does not follow its action's visibility by itself.
    button->setVisible(action->isVisible());
    connect(action, &QAction::changed, button, [button, action] {
        button->setVisible(action->isVisible());
    });
    return button;
}

QFrame* MainWindow::buildPanel(const QString& name, const QStringList& actionNames) {
    auto* panel = new QFrame;
    panel->setObjectName(name);
    panel->setFixedHeight(kPanelHeight);
    panel->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(panel);
    // Room at the right for the industry picture that floats there: scrolled to its end, the
    // last button stands clear of it.
    row->setContentsMargins(4, 4, kPictureRightOffset, 4);
    row->setSpacing(2);
    for (const QString& actionName : actionNames) {
        QAction* action = m_actions->get(actionName);
        QToolButton* button = buildButton(action, panel);
        if (actionName == QLatin1String("acSpeech") || actionName == QLatin1String("acHelp")) {
            const QStringList& entries = actionName == QLatin1String("acSpeech")
                                             ? MainActions::languageMenu()
                                             : MainActions::helpMenu();
            auto* menu = new QMenu(button);
            for (const QString& entry : entries)
                menu->addAction(m_actions->get(entry));
            button->setMenu(menu);
            button->setPopupMode(actionName == QLatin1String("acSpeech")
                                     ? QToolButton::InstantPopup
                                     : QToolButton::MenuButtonPopup);
            if (actionName == QLatin1String("acSpeech"))
                action->setEnabled(true);
        }
        row->addWidget(button);
    }
    row->addStretch(1);
    return panel;
}

void MainWindow::applyHeaderColor(int windowsColor) {
    const QColor color = colorFromWindowsNumber(windowsColor);
    const QColor caption = captionColorOn(color);
    QColor disabled = caption;
    disabled.setAlphaF(0.45);
    for (QFrame* panel : m_panels) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, color);
        palette.setColor(QPalette::Button, color);
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText}) {
            palette.setColor(QPalette::Active, role, caption);
            palette.setColor(QPalette::Inactive, role, caption);
            palette.setColor(QPalette::Disabled, role, disabled);
        }
        panel->setPalette(palette);
        panel->parentWidget()->setPalette(palette); // the scroll area's viewport below it
        for (QToolButton* button : panel->findChildren<QToolButton*>())
            button->setPalette(palette);
    }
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
    support::Settings::writeInteger(kGeneral, kChosenProfile, chosen);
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

QString MainWindow::editRecoveryFile() {
    return QFileInfo(support::mainFormLayoutFile()).path() + "/unsaved-edit.json";
}

void MainWindow::showReaderStatus(const QString& received) {
    const QString line = support::readableInstrumentText(received);
    m_statusText = nullptr;
    m_statusPanels[0]->setText(line);
    m_statusPanels[0]->setToolTip(line); // the whole line where the panel cuts it off
}

void MainWindow::showConnectionState(const comm::ReaderState& state) {
    using Phase = comm::ReaderState::Phase;
    if (state.phase == Phase::Failed)
        m_connectionFailure = state.reason;
    else if (state.phase == Phase::Receiving)
        m_connectionFailure.clear();
    m_connectionState = state;
    m_connectionPanel->setText(app::connectionStateText(state));
}

QString MainWindow::connectionStateText() const {
    return m_connectionPanel->text();
}

// A reader hands over a completed transfer here: the status line says what it brought, and a
// new reader waits for the next transfer whatever the import did.
void MainWindow::receiveTransfer(const QString& text) {
    if (text.size() > 3) {
        importReceivedText(text); // the summary follows when the import has finished
    } else {
        showTransferSummary(importer::ImportReport());
    }
    startReader();
}

void MainWindow::reportTransferProblem(const QString& problem) {
    m_transferProblem = problem;
}

void MainWindow::showTransferSummary(const importer::ImportReport& report) {
    // A problem of the transfer itself is always told; a failed connection only when nothing came.
    const QString failure = !m_transferProblem.isEmpty() ? m_transferProblem
                            : report.series.isEmpty()    ? m_connectionFailure
                                                         : QString();
    showStatusText([report, failure] { return transferSummaryText(report, failure); });
    m_connectionFailure.clear();
    m_transferProblem.clear();
}

void MainWindow::showStatusText(std::function<QString()> text) {
    m_statusText = std::move(text);
    m_statusPanels[0]->setText(m_statusText());
}

void MainWindow::startReader() {
    m_readers->startReader();
}

void MainWindow::sendRemoteCommand(const QString& command) {
    if (!m_readers->sendRemoteCommand(command))
        showStatusText(&commandNotSentText);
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
        kProductName,
        tr("Die Datenbank in den Einstellungen wurde geändert. Quillbox jetzt neu starten, um "
           "sie zu öffnen? (Sonst beim nächsten Start.)"),
        support::UserPrompts::Icon::Question);
    if (answer != support::UserPrompts::Answer::Yes)
        return;
    m_restartRequested = true;
    if (!close()) // the user kept an unsaved edit open
        m_restartRequested = false;
}

QString MainWindow::statusPanelText(int panel) const {
    return m_statusPanels[panel]->text();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    startUp();
    // An edit kept at the last end is offered over the window, its series in view.
    if (std::exchange(m_offerKeptEdit, false))
        QTimer::singleShot(0, this, [this] {
            m_seriesOperations->offerKeptEdit(data::EditRecovery(editRecoveryFile()));
        });
}

void MainWindow::startUp() {
    if (m_shown)
        return;
    m_shown = true;
    m_layoutStore->restore();
    onFirstShow();
}

void MainWindow::onFirstShow() {
    try {
        showSteps();
    } catch (const support::Error& error) {
        // What a step did not handle ends the start-up here; the window stays open with what
        // was done so far.
        support::writeLog(error.text());
        support::prompts().message(QString(), error.text(), support::UserPrompts::Icon::Error);
    }
}

void MainWindow::showSteps() {
    support::VersionInfo versionInfo;
    versionInfo.setFileName(QCoreApplication::applicationFilePath());
    if (versionInfo.versionStrings().size() > 2)
        m_statusPanels[1]->setText("v " + versionInfo.versionStrings().at(2));
    support::writeDebugLog(255, QStringLiteral("Started"));

    if (m_dataModule && !openDatasets()) {
        showWithoutDatabase();
        return;
    }
    startReader();

    const int language = support::activeLanguage();
    action(MainActions::languageMenu().at(language - 1))->setChecked(true);

    GridView& master = m_browser->masterView();
    for (const char* name : {"CAPTION4", "CAPTION5", "CAPTION6"})
        master.setVisible(master.indexOf(QString::fromLatin1(name)), false);
    master.setVisible(master.indexOf("SERIENNUMMER"), true);
    for (const char* name : {"CAPTION1", "CAPTION2", "CAPTION3"})
        master.setReadOnly(master.indexOf(QString::fromLatin1(name)), true);
    m_browser->focusFirstRow();
    m_seriesOperations->updateActionStates();

    const QString programDir = support::Folders::programDir();
    // A missing ruler picture is only logged: it must not cost the language, the header colour
    // and the column set applied after it.
    const QString rulerPath = programDir + "/maintenance/lineal.png";
    const QPixmap rulerPicture(rulerPath);
    if (rulerPicture.isNull())
        support::writeLog("Cannot load " + rulerPath, false);
    m_ruler->setPixmap(rulerPicture);

    retranslate();
    QGuiApplication::setApplicationDisplayName(kProductName);
    applyHeaderColor(readHeaderColor(programDir));
    applyProfileColumns(currentProfile());
    m_characteristics = std::make_unique<support::IniFile>(programDir + "/characteristics.ini");
    m_browser->setCharacteristics(m_characteristics.get());
}

// Opens the database and the shared datasets, and takes the industry profile from the newest
// series. The series are read once, with the aggregates the database keeps: the profile filter
// needs no second reading, and no value row is read; aggregates not kept yet are built between
// events with their progress in the status bar. The value rows are read per series when
// needed, never as a whole. False when the database cannot be opened (the data module has told
// the user).
bool MainWindow::openDatasets() {
    data::DataModule& dm = *m_dataModule;
    if (!dm.openDatabase())
        return false;
    setWindowTitle(databaseTitle(dm.login().databaseName));
    dm.reconnect(); // commits the upgrade steps
    showAggregateBuilding(dm.aggregateBuilder());
    data::SeriesModel& series = dm.seriesModel();
    series.setFiltered(false);
    series.open();
    // The newest series with value rows sets the profile: its aggregates are needed now.
    while (!series.allSeries().isEmpty() &&
           series.allSeries().last().isNull(data::Series::AVGPOS))
        series.completeAggregates(series.allSeries().last().toInt(data::Series::MEASUREMENTID));
    if (!series.allSeries().isEmpty())
        setProfileFromSensor(series.allSeries().last().toString(data::Series::SENSOR));
    // A profile the user chose stays chosen across starts.
    if (const int chosen = support::Settings::readInteger(kGeneral, kChosenProfile, 0);
        chosen > 0 && !industryPicturePath(chosen).isEmpty()) {
        setCurrentProfile(chosen);
        showProfilePicture();
        applyProfileColumns(chosen);
    }
    series.setFiltered(true);
    m_profileHint->setModel(&series);
    dm.customers().open();
    dm.suppliers().open();
    m_seriesOperations->setDataModule(&dm);
    connect(&dm.changeListener(), &data::ChangeListener::liveUpdatesChanged, m_liveUpdatesHint,
            &QLabel::setHidden, Qt::UniqueConnection);
    dm.startListening();
    action("acRefresh")->setEnabled(true);
    m_offerKeptEdit = true; // once the window shows
    return true;
}

// While aggregates are built, status panel 0 shows how far; afterwards what it showed before.
void MainWindow::showAggregateBuilding(data::AggregateBuilder& builder) {
    disconnect(&builder, nullptr, this, nullptr);
    connect(&builder, &data::AggregateBuilder::progress, this, [this](int done, int total) {
        if (m_statusBeforeBuild.isNull())
            m_statusBeforeBuild = m_statusPanels[0]->text();
        m_statusPanels[0]->setText(
            tr("Mittelwerte werden berechnet: %1 von %2 Messreihen").arg(done).arg(total));
    });
    connect(&builder, &data::AggregateBuilder::finished, this, [this] {
        if (m_statusBeforeBuild.isNull())
            return;
        m_statusPanels[0]->setText(m_statusBeforeBuild);
        m_statusBeforeBuild = QString();
    });
}

void MainWindow::showWithoutDatabase() {
    const QStringList usable = MainActions::languageMenu() + MainActions::helpMenu() +
                               QStringList{"acSpeech", "acHelp"};
    for (QAction* each : m_actions->all())
        if (!usable.contains(each->objectName()))
            each->setEnabled(false);
    showStatusText(&noDatabaseText);
    m_connectionState.reset();
    m_connectionPanel->clear();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeIndustryPicture();
}

void MainWindow::placeIndustryPicture() {
    m_industryPicture->move(width() - kPictureRightOffset, 0);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // An unsaved edit: the user decides (and may stay), unless nobody can be asked.
    if (m_endingFromOutside) {
        m_seriesOperations->keepPendingEdit(data::EditRecovery(editRecoveryFile()));
    } else if (!m_seriesOperations->settlePendingEdit()) {
        event->ignore();
        return;
    }
    stopImports();
    // A transfer that arrived but waits for its hand-over is imported now, on this thread, not
    // lost.
    const QString undelivered = m_readers->takeUndeliveredTransfer();
    if (undelivered.size() > 3 && m_import) {
        support::writeLog(QStringLiteral("window closed before the hand-over: importing %1 lines")
                              .arg(undelivered.count(QStringLiteral("\r\n"))));
        m_import->importText(undelivered);
    }
    m_layoutStore->save();
    m_browser->setCharacteristics(nullptr);
    m_characteristics.reset();
    QMainWindow::closeEvent(event);
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

void MainWindow::retranslate() {
    // The status texts the program wrote follow the language; what the instrument sent stays.
    if (m_statusText)
        m_statusPanels[0]->setText(m_statusText());
    if (m_connectionState)
        m_connectionPanel->setText(app::connectionStateText(*m_connectionState));
    m_liveUpdatesHint->setText(data::DataModule::liveUpdatesUnavailableText());
    m_liveUpdatesHint->setToolTip(m_liveUpdatesHint->text());
    m_tabs->setTabText(0, tr("Start"));
    m_tabs->setTabText(1, tr("Kommunikation"));
    m_tabs->setTabText(2, tr("Extras"));
    m_actions->retranslate();
    // A button widens where its caption in this language needs it.
    for (QFrame* panel : m_panels)
        for (QToolButton* button : panel->findChildren<QToolButton*>())
            button->setFixedWidth(m_buttonStyle->fittingWidth(
                button->font(), button->text(), QSize(kButtonSize, kButtonSize),
                button->iconSize()));
}

} // namespace app
