#include "app/StartupSequence.h"

#include "app/GridView.h"
#include "app/HeaderColor.h"
#include "app/IndustryProfiles.h"
#include "app/MainActions.h"
#include "app/MainStatusBar.h"
#include "app/MainWindow.h"
#include "app/MeasurementBrowser.h"
#include "app/QuickFilterBar.h"
#include "app/SeriesTreeModel.h"
#include "app/SplashScreen.h"
#include "data/DataModule.h"
#include "data/EditRecovery.h"
#include "data/Firebird.h"
#include "series/ui/SeriesOperations.h"
#include "support/Error.h"
#include "support/EventLog.h"
#include "support/Folders.h"
#include "support/IniFile.h"
#include "support/Language.h"
#include "support/UserPrompts.h"
#include "support/VersionInfo.h"
#include "support/ui/GridLayoutStore.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QTreeView>

#include <utility>

namespace app {
namespace {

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
    return shown + QStringLiteral(" \u2014 ") + MainWindow::productName();
}

// Ends `loop` once `widget` has painted: the quit is queued behind the paint and its flush.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* widget, QEventLoop& loop) : m_loop(loop) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, &m_loop, &QEventLoop::quit);
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& m_loop;
};

} // namespace

StartupSequence::StartupSequence(MainWindow& window, MainStatusBar& status)
    : QObject(&window), m_window(window), m_status(status) {
    QDir().mkpath(QFileInfo(support::mainFormLayoutFile()).path());
    m_layoutStore = std::make_unique<support::GridLayoutStore>(
        &window, support::mainFormLayoutFile(), QStringLiteral("MAINFORM"));
    m_layoutStore->addView(&window.browser().masterView());
    m_layoutStore->addView(&window.browser().detailView());
    m_layoutStore->addView(&window.browser().quickFilter());
}

StartupSequence::~StartupSequence() = default;

QString StartupSequence::editRecoveryFile() {
    return QFileInfo(support::mainFormLayoutFile()).path() + "/unsaved-edit.json";
}

void StartupSequence::runBehind(SplashScreen& splash) {
    run();
    m_splashUp = true;
    connect(&splash, &SplashScreen::dueToClose, this, &StartupSequence::showPainted);
    splash.showModalUntilDue();
    m_splashUp = false;
    QApplication::setApplicationDisplayName(QString());
    support::writeDebugLog(255, QStringLiteral("Window shown with %1 series listed")
                                    .arg(m_window.browser().seriesTree().rowCount()));
    windowShown();
}

void StartupSequence::showPainted() {
    QEventLoop painting;
    FirstPaint listPainted(m_window.browser().tree()->viewport(), painting);
    QTimer::singleShot(2000, &painting, &QEventLoop::quit);
    m_window.show();
    painting.exec();
}

void StartupSequence::run() {
    if (std::exchange(m_ran, true))
        return;
    m_layoutStore->restore();
    try {
        runSteps();
    } catch (const support::Error& error) {
        // What a step did not handle ends the start-up here; the window stays open with what
        // was done so far.
        support::writeLog(error.text());
        support::prompts().message(QString(), error.text(), support::UserPrompts::Icon::Error);
    }
}

void StartupSequence::windowShown() {
    if (m_splashUp)
        return;
    // An edit kept at the last end is offered over the window, its series in view.
    if (std::exchange(m_offerKeptEdit, false))
        QTimer::singleShot(0, &m_window, [this] {
            m_window.seriesOperations().offerKeptEdit(data::EditRecovery(editRecoveryFile()));
        });
}

void StartupSequence::windowClosing() {
    m_layoutStore->save();
    m_window.browser().setCharacteristics(nullptr);
    m_characteristics.reset();
}

void StartupSequence::runSteps() {
    support::VersionInfo versionInfo;
    versionInfo.setFileName(QCoreApplication::applicationFilePath());
    if (versionInfo.versionStrings().size() > 2)
        m_status.showVersion(versionInfo.versionStrings().at(2));
    support::writeDebugLog(255, QStringLiteral("Started"));

    if (m_window.dataModule() && !openDatasets()) {
        showWithoutDatabase();
        return;
    }
    m_window.startReader();

    const int language = support::activeLanguage();
    m_window.action(MainActions::languageMenu().at(language - 1))->setChecked(true);
    showMasterColumns();
    m_window.browser().focusFirstRow();
    m_window.seriesOperations().updateActionStates();
    applyLook();
}

void StartupSequence::showMasterColumns() {
    GridView& master = m_window.browser().masterView();
    for (const char* name : {"CAPTION4", "CAPTION5", "CAPTION6"})
        master.setVisible(master.indexOf(QString::fromLatin1(name)), false);
    master.setVisible(master.indexOf("SERIENNUMMER"), true);
    for (const char* name : {"CAPTION1", "CAPTION2", "CAPTION3"})
        master.setReadOnly(master.indexOf(QString::fromLatin1(name)), true);
}

void StartupSequence::applyLook() {
    const QString programDir = support::Folders::programDir();
    // A missing ruler picture is only logged: it must not cost the language, the header colour
    // and the column set applied after it.
    const QString rulerPath = programDir + "/maintenance/lineal.png";
    const QPixmap rulerPicture(rulerPath);
    if (rulerPicture.isNull())
        support::writeLog("Cannot load " + rulerPath, false);
    m_window.ruler()->setPixmap(rulerPicture);

    m_window.retranslate();
    QGuiApplication::setApplicationDisplayName(MainWindow::productName());
    m_window.applyHeaderColor(readHeaderColor(programDir));
    m_window.applyProfileColumns(m_window.currentProfile());
    m_characteristics = std::make_unique<support::IniFile>(programDir + "/characteristics.ini");
    m_window.browser().setCharacteristics(m_characteristics.get());
}

// Opens the database and the shared datasets, and takes the industry profile from the newest
// series. The series are read once, with the aggregates the database keeps: the profile filter
// needs no second reading, and no value row is read; aggregates not kept yet are built between
// events with their progress in the status bar. The value rows are read per series when
// needed, never as a whole. False when the database cannot be opened (the data module has told
// the user).
bool StartupSequence::openDatasets() {
    data::DataModule& dm = *m_window.dataModule();
    if (!dm.openDatabase())
        return false;
    m_window.setWindowTitle(databaseTitle(dm.login().databaseName));
    dm.reconnect(); // commits the upgrade steps
    m_status.followAggregateBuilding(dm.aggregateBuilder());
    data::SeriesModel& series = dm.seriesModel();
    series.setFiltered(false);
    series.open();
    takeProfileFromNewestSeries();
    series.setFiltered(true);
    m_status.followSeries(&series, &m_window.browser().seriesTree());
    dm.customers().open();
    dm.suppliers().open();
    m_window.seriesOperations().setDataModule(&dm);
    m_status.followChangeListener(dm.changeListener());
    dm.startListening();
    m_window.action("acRefresh")->setEnabled(true);
    m_offerKeptEdit = true; // once the window shows
    return true;
}

void StartupSequence::takeProfileFromNewestSeries() {
    data::SeriesModel& series = m_window.dataModule()->seriesModel();
    // The newest series with value rows sets the profile: its aggregates are needed now.
    while (!series.allSeries().isEmpty() &&
           series.allSeries().last().isNull(data::Series::AVGPOS))
        series.completeAggregates(series.allSeries().last().toInt(data::Series::MEASUREMENTID));
    if (!series.allSeries().isEmpty())
        m_window.setProfileFromSensor(series.allSeries().last().toString(data::Series::SENSOR));
    // A profile the user chose stays chosen across starts.
    if (const int chosen = chosenProfile();
        chosen > 0 && !industryPicturePath(chosen).isEmpty()) {
        m_window.setCurrentProfile(chosen);
        m_window.showProfilePicture();
        m_window.applyProfileColumns(chosen);
    }
}

void StartupSequence::showWithoutDatabase() {
    const QStringList usable = MainActions::languageMenu() + MainActions::helpMenu() +
                               QStringList{"acSpeech", "acHelp"};
    for (QAction* each : m_window.actions().all())
        if (!usable.contains(each->objectName()))
            each->setEnabled(false);
    m_status.showNoDatabase();
}

} // namespace app
