#include "app/MainWindow.h"

#include "app/BranchenSelectForm.h"
#include "app/FormStorageGrid.h"
#include "app/GridView.h"
#include "app/HeaderColor.h"
#include "app/HelpMenu.h"
#include "app/IndustryProfiles.h"
#include "app/LanguageMenu.h"
#include "app/MainActions.h"
#include "app/MeasurementBrowser.h"
#include "app/SeriesTreeModel.h"
#include "app/VerholtStyle.h"
#include "comm/ReaderOwner.h"
#include "comm/RemoteCommands.h"
#include "comm/ui/SettingsForm.h"
#include "data/DataModule.h"
#include "import/MeasurementImport.h"
#include "output/ChartRows.h"
#include "output/ui/GenerateProtocol.h"
#include "output/ui/ReportPrinting.h"
#include "output/ui/SeriesOperations.h"
#include "output/ui/ShowGraph.h"
#include "support/Error.h"
#include "output/ui/GenerateProtocol.h"
#include "output/ui/ReportPrinting.h"
#include "support/EventLog.h"
#include "support/Folders.h"
#include "support/IniFile.h"
#include "support/Language.h"
#include "support/UserPrompts.h"
#include "support/VersionInfo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QTreeView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {
namespace {

constexpr int kPanelHeight = 72;
constexpr int kButtonSize = 64;
constexpr int kMemoHeight = 202;
constexpr int kPictureRightOffset = 142;
constexpr int kStatusWidths[] = {400, 150, 120};
// Before the settings dialog: long enough for a terminated serial reader to release its port.
constexpr int kSettingsDelayMs = 2200;

} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), m_actions(new MainActions(this)),
      m_printing(new output::ReportPrinting(this)),
      m_buttonLook(new TMyPainter(QApplication::style()->name())),
      m_readers(std::make_unique<comm::ReaderOwner>(*this)) {
    m_buttonLook->setParent(this);
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Quillbox"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    setFont(font);

    // Create handler: trace everything from here until the database sets the configured level.
    support::getEventLog().setDebuglevel(255);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_tabs = new QTabWidget(central);
    m_tabs->setObjectName("cxPageControl1");
    m_panels[0] = buildPanel("Panel1", MainActions::startPanel());
    m_panels[1] = buildPanel("Panel2", MainActions::communicationPanel());
    m_panels[2] = buildPanel("Panel3", MainActions::extrasPanel());
    for (QFrame* panel : m_panels)
        m_tabs->addTab(panel, QString());
    m_tabs->setFixedHeight(kPanelHeight + m_tabs->tabBar()->sizeHint().height() + 4);
    column->addWidget(m_tabs);

    m_cxImage2 = new QLabel(central);
    m_cxImage2->setObjectName("cxImage2");
    m_cxImage2->setScaledContents(true);
    m_cxImage2->setFixedHeight(24);
    column->addWidget(m_cxImage2);

    m_gridArea = new QWidget(central);
    m_gridArea->setObjectName("cxgrid1");
    auto* gridLayout = new QVBoxLayout(m_gridArea);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    m_browser = new MeasurementBrowser(*m_actions, m_gridArea);
    gridLayout->addWidget(m_browser);
    column->addWidget(m_gridArea, 1);

    m_memo1 = new QPlainTextEdit(central);
    m_memo1->setObjectName("Memo1");
    m_memo1->setReadOnly(true);
    m_memo1->setFixedHeight(kMemoHeight);
    column->addWidget(m_memo1);

    // The industry picture floats over the tabs at the top right.
    m_cxImage1 = new QLabel(central);
    m_cxImage1->setObjectName("cxImage1");
    m_cxImage1->setFixedSize(110, 80);
    m_cxImage1->setAlignment(Qt::AlignCenter);
    m_cxImage1->raise();

    setCentralWidget(central);

    for (int i = 0; i < 3; ++i) {
        m_statusPanels[i] = new QLabel(this);
        m_statusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_statusPanels[i]->setFixedWidth(kStatusWidths[i]);
        statusBar()->addWidget(m_statusPanels[i]);
    }
    m_statusPanels[2]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_statusPanels[0]->setText(QStringLiteral("www.verholt.example"));
    m_statusPanels[2]->setText(QStringLiteral("Quillbox by Verholt"));

    m_deletetimer = new QTimer(this);
    m_deletetimer->setObjectName("deletetimer");
    m_deletetimer->setInterval(10);
    m_deletetimer->setSingleShot(true);
    // The deletion runs after the key event has been handled, not inside it.
    connect(m_browser, &MeasurementBrowser::deleteKeyPressed, m_deletetimer,
            qOverload<>(&QTimer::start));
    connect(m_deletetimer, &QTimer::timeout, this, [this] {
        m_deletetimer->stop();
        action("acDeleteMeasurement")->trigger();
    });

    QDir().mkpath(QFileInfo(mainFormLayoutFile()).path());
    m_formStorage = std::make_unique<TFormStorageGrid>(this, mainFormLayoutFile(),
                                                       QStringLiteral("MAINFORM"));
    m_formStorage->addView(&m_browser->masterView());
    m_formStorage->addView(&m_browser->detailView());

    QAction* selectBranchen = action("acSelectBranchen");
    selectBranchen->setEnabled(true);
    connect(selectBranchen, &QAction::triggered, this, &TForm1::acSelectBranchenExecute);

    const QString icon = support::Folders::programDir() + "/main.ico";
    if (QFile::exists(icon))
        setWindowIcon(QIcon(icon));

    connect(action("acPrint"), &QAction::triggered, this,
            [this] { m_printing->acPrintExecute(m_dataModule, currentSeriesId()); });
    connect(action("acPrintLayout"), &QAction::triggered, this,
            [this] { m_printing->acPrintLayoutExecute(m_dataModule, currentSeriesId()); });
    action("acPrint")->setEnabled(true);
    action("acPrintLayout")->setEnabled(true);

    wireCommunication();
    wireImport();
    resize(1499, 874 + statusBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    connectLanguageActions(*m_actions);
    HelpMenu::connectActions(*m_actions, this);
    QAction* showGraph = m_actions->get("acShowGraph");
    showGraph->setEnabled(true);
    connect(showGraph, &QAction::triggered, this, &TForm1::acShowGraphExecute);
    QAction* protocol = m_actions->get("acGenerateProtocol");
    protocol->setEnabled(true);
    connect(protocol, &QAction::triggered, this, &TForm1::acGenerateProtocolExecute);
    m_seriesOperations = new output::ui::SeriesOperations(*m_actions, *this, this);
    retranslate();
}

// The readers end before the window goes: none may call into it any more.
TForm1::~TForm1() { m_readers.reset(); }

void TForm1::acShowGraphExecute() {
    const auto rows = [this](int measurementid) {
        return m_dataModule ? output::fetchChartSeries(m_dataModule->IBDatabase1(), measurementid)
                            : output::ChartSeriesData{measurementid, {}};
    };
    try {
        // The browser adds its bookmark and restore steps here once it exists.
        output::ui::acShowGraphExecute(this, currentSeriesId(), selectedSeriesIds(), rows);
    } catch (const support::Error& error) {
        support::writeLog(error.text(), false);
        support::prompts().message(windowTitle(), error.text(),
                                   support::UserPrompts::Icon::Error);
    }
}

void TForm1::acGenerateProtocolExecute() {
    if (m_dataModule)
        output::ui::acGenerateProtocolExecute(*m_dataModule, currentSeriesId());
}

QAction* TForm1::action(const QString& name) const { return m_actions->get(name); }

QToolButton* TForm1::buildButton(QAction* action, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName("btn_" + action->objectName());
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIconSize(QSize(28, 28));
    button->setAutoRaise(true);
    button->setStyle(m_buttonLook);
    // A tool button does not follow its action's visibility by itself.
    button->setVisible(action->isVisible());
    connect(action, &QAction::changed, button, [button, action] {
        button->setVisible(action->isVisible());
    });
    return button;
}

QFrame* TForm1::buildPanel(const QString& name, const QStringList& actionNames) {
    auto* panel = new QFrame;
    panel->setObjectName(name);
    panel->setFixedHeight(kPanelHeight);
    panel->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 4, 4, 4);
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

void TForm1::applyHeaderColor(int windowsColor) {
    const QColor color = colorFromWindowsNumber(windowsColor);
    for (QFrame* panel : m_panels) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, color);
        palette.setColor(QPalette::Button, color);
        panel->setPalette(palette);
        for (QToolButton* button : panel->findChildren<QToolButton*>())
            button->setPalette(palette);
    }
}

void TForm1::setDataModule(data::TDataModule1* dm) {
    m_dataModule = dm;
    m_import.reset(dm ? new importer::MeasurementImport(*dm) : nullptr);
    action("acImportLogFile")->setEnabled(dm != nullptr);
    if (dm)
        m_browser->attach(*dm);
}

int TForm1::currentSeriesId() const { return m_browser->currentSeriesId(); }

QList<int> TForm1::selectedSeriesIds() const { return m_browser->selectedSeriesIds(); }

int TForm1::currentBranche() const { return m_dataModule ? m_dataModule->CurrentBranche() : 0; }

void TForm1::setCurrentBranche(int branche) {
    if (m_dataModule)
        m_dataModule->SetCurrentBranche(branche); // the series filter follows at once
}

void TForm1::setColumnsForBranche(int abrancheid) {
    app::setColumnsForBranche(m_browser->masterView(), m_browser->detailView(), abrancheid);
}

// A sensor whose mask names no profile 1 to 8 leaves the profile in force.
void TForm1::setBrancheFromSensor(const QString& sensor) {
    const SensorEntry entry = readSensorEntry(sensor);
    action("acSelectBranchen")->setVisible(!entry.hideButton);
    if (const int profile = profileOfMask(entry.mask))
        setCurrentBranche(profile);
    showBrancheImage();
    setColumnsForBranche(currentBranche());
}

void TForm1::showBrancheImage() {
    const QString path = industryPicturePath(currentBranche());
    if (!path.isEmpty())
        m_cxImage1->setPixmap(QPixmap(path));
}

void TForm1::acSelectBranchenExecute() {
    int chosen = 0;
    {
        TBranchenSelectForm form(this);
        chosen = form.exec();
    }
    setCurrentBranche(chosen);
    showBrancheImage();
    setColumnsForBranche(currentBranche());
}

output::ValueRowKey TForm1::currentValueRow() const {
    const std::optional<data::ValueRow> row = m_browser->currentValueRow();
    if (!row)
        return {};
    return {row->toInt(data::MValue::MEASUREMENTID), row->toInt(data::MValue::POS)};
}

void TForm1::focusSeries(int measurementId) {
    if (m_browser->setCurrentSeries(measurementId))
        m_browser->tree()->setFocus();
}

void TForm1::openCaptionEditor() {
    const int row = m_browser->seriesTree().rowOfSeries(currentSeriesId());
    if (row < 0)
        return;
    const GridView& master = m_browser->masterView();
    output::ui::openEditorWithTextSelected(
        *m_browser->tree(),
        m_browser->seriesTree().index(row, master.section(master.indexOf("CAPTION1"))));
}

void TForm1::setStatusbar(const QString& aline) { m_statusPanels[0]->setText(aline); }

// A reader hands over a completed transfer here. A new reader waits for the next transfer
// whatever the import did.
void TForm1::setResult(const QString& asl) {
    if (asl.size() > 3)
        importReceivedText(asl);
    startReader();
}

void TForm1::startReader() { m_readers->startReader(); }

void TForm1::sendRemoteCommand(const QString& astring) { m_readers->sendRemoteCommand(astring); }

void TForm1::wireCommunication() {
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
    connect(settings, &QAction::triggered, this, &TForm1::acSettingsExecute);
}

void TForm1::acSettingsExecute() {
    m_readers->terminateReader();
    QThread::msleep(kSettingsDelayMs);
    comm::TSettingsForm form(this);
    if (form.exec() == QDialog::Accepted)
        startReader();
}

QString TForm1::statusPanelText(int panel) const { return m_statusPanels[panel]->text(); }

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_formStorage->restore();
    FormShow();
}

void TForm1::FormShow() {
    try {
        showSteps();
    } catch (const support::Error& error) {
        // What a step did not handle ends the start-up here; the window stays open with what
        // was done so far.
        support::writeLog(error.text());
        support::prompts().message(QString(), error.text(), support::UserPrompts::Icon::Error);
    }
}

void TForm1::showSteps() {
    support::TGetVersionInfoFromFile versionInfo;
    versionInfo.setFileName(QCoreApplication::applicationFilePath());
    if (versionInfo.VersionStrings().size() > 2)
        m_statusPanels[1]->setText("v " + versionInfo.VersionStrings().at(2));
    support::writeDebugLog(255, QStringLiteral("Started"));

    if (m_dataModule && !openDatasets())
        return;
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
    for (const char* name : {"acDeleteMeasurement", "acDeleteMPoint", "acMergeMeasurements", "acEdit"})
        action(name)->setEnabled(true);

    const QString programDir = support::Folders::programDir();
    // A missing ruler picture is only logged: it must not cost the language, the header colour
    // and the column set applied after it.
    const QString rulerPath = programDir + "/maintenance/lineal.png";
    const QPixmap rulerPicture(rulerPath);
    if (rulerPicture.isNull())
        support::writeLog("Cannot load " + rulerPath, false);
    m_cxImage2->setPixmap(rulerPicture);

    retranslate();
    QGuiApplication::setApplicationDisplayName(windowTitle());
    applyHeaderColor(readHeaderColor(programDir));
    setColumnsForBranche(currentBranche());
    _kennlinientranslator = std::make_unique<support::IniFile>(programDir + "/characteristics.ini");
    m_browser->setCharacteristics(_kennlinientranslator.get());
}

// Opens the database and the shared datasets, and takes the industry profile from the newest
// series. The series are read once: the profile filter needs no second reading. The value rows
// are read per series when needed, never as a whole. False when the database cannot be opened
// (the data module has told the user).
bool TForm1::openDatasets() {
    data::TDataModule1& dm = *m_dataModule;
    if (!dm.openDatabase())
        return false;
    dm.reconnect(); // commits the upgrade steps
    data::SeriesModel& series = dm.IBTMeasurement();
    series.setFiltered(false);
    series.open();
    if (!series.allSeries().isEmpty())
        setBrancheFromSensor(series.allSeries().last().toString(data::Series::SENSOR));
    series.setFiltered(true);
    dm.qcustomer().open();
    dm.Lieferanten().open();
    m_seriesOperations->setDataModule(&dm);
    return true;
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeIndustryPicture();
}

void TForm1::placeIndustryPicture() { m_cxImage1->move(width() - kPictureRightOffset, 0); }

void TForm1::closeEvent(QCloseEvent* event) {
    m_formStorage->save();
    m_browser->setCharacteristics(nullptr);
    _kennlinientranslator.reset();
    QMainWindow::closeEvent(event);
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

void TForm1::retranslate() {
    m_tabs->setTabText(0, tr("Start"));
    m_tabs->setTabText(1, tr("Kommunikation"));
    m_tabs->setTabText(2, tr("Extras"));
    m_actions->retranslate();
}

} // namespace app
