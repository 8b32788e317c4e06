/*
 * Qt Test cases for the main window and its parts: shortcuts and their tooltip hints, the command
 * tabs and their tool buttons, the status bar, memo and pictures, the header colour read from
 * maintenance/defines.ini, the Verholt style's tool-button panel, and the start behind the splash
 * screen. Most cases build a real MainWindow, show it and wait until it is exposed before they
 * check geometry or palettes. The cases that point support::Folders at a temporary program
 * directory do so before the window is built, then set QUILLBOX_TEST_PROGRAM_DIR back so that
 * later cases read from the usual directory. SplashClosing watches the application's events during
 * the splash case and keeps a snapshot of the moment the splash hides.
 */
#include "BrowserFixture.h"
#include "TestSandbox.h"
#include "app/CommandTabs.h"
#include "app/HeaderColor.h"
#include "app/MainActions.h"
#include "app/MainStatusBar.h"
#include "app/MainWindow.h"
#include "app/MeasurementBrowser.h"
#include "app/SeriesTreeModel.h"
#include "app/VerholtStyle.h"
#include "support/Folders.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleOptionToolButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

// What the screen held when the splash went: at its last hiding, how long it had been up
// (from `made`, taken before the splash was made), whether the main window was up and how
// many series the window's list held when it last painted.
class SplashClosing : public QObject {
public:
    // Installed on qApp, the filter sees the events of every object in the application; `made` is
    // held by reference, so the timer must outlive this object.
    explicit SplashClosing(const QElapsedTimer& made) : m_made(made) {
        qApp->installEventFilter(this);
    }
    // Removing the filter on destruction means qApp never calls into this object once it is gone.
    ~SplashClosing() override { qApp->removeEventFilter(this); }

    // Stays -1 if the splash never hid while the filter was installed.
    qint64 splashUpMs = -1;
    bool windowUp = false;
    int seriesPainted = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A tree view's viewport is its child, so when a viewport paints, the watched object's
        // parent is the tree; qobject_cast yields null for a null parent or for any other widget.
        const auto* tree = qobject_cast<const QTreeView*>(watched->parent());
        // Only viewport paints of a tree inside the MainWindow count, so other tree views leave
        // the count alone; each such paint overwrites it, so the last paint before the hide wins.
        if (event->type() == QEvent::Paint && tree && tree->viewport() == watched &&
            qobject_cast<const app::MainWindow*>(tree->window()))
            m_seriesPainted = tree->model()->rowCount();
        // Each hide overwrites the public fields, so they describe the last hiding only.
        if (event->type() == QEvent::Hide && qobject_cast<app::SplashScreen*>(watched)) {
            splashUpMs = m_made.elapsed();
            const auto* window = mainWindow();
            windowUp = window && window->isVisible();
            seriesPainted = m_seriesPainted;
        }
        // The base filter returns false, so every event still reaches its target.
        return QObject::eventFilter(watched, event);
    }

private:
    // Returns the first MainWindow among the top-level widgets, or null when none exists yet.
    static const app::MainWindow* mainWindow() {
        for (const QWidget* each : QApplication::topLevelWidgets())
            if (const auto* window = qobject_cast<const app::MainWindow*>(each))
                return window;
        return nullptr;
    }

    const QElapsedTimer& m_made;
    // Running count, copied to seriesPainted only at a hide, so paints after the splash went
    // cannot change the result.
    int m_seriesPainted = 0;
};

class TestMainWindow : public QObject {
    Q_OBJECT

private:
    TestSandbox m_sandbox;

    // Assumes the window has a CommandTabs child; panels 0 to 2 hold the Start, communication and
    // Extras buttons checked below.
    static QFrame* headerPanel(const app::MainWindow& window, int panel) {
        return window.findChild<app::CommandTabs*>()->panel(panel);
    }
    // The header panels carry their colour in the palette's Window role.
    static QColor panelColor(const app::MainWindow& window, int panel) {
        return headerPanel(window, panel)->palette().color(QPalette::Window);
    }

private slots:
    // The desktop's keys work from anywhere in the window and are named in the hints.
    void standardShortcuts() {
        app::MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Each action name is paired with the keys it must carry; the standard keys resolve per
        // platform, while F1 and F5 are fixed.
        const struct {
            const char* action;
            QKeySequence keys;
        } expected[] = {{"acPrint", QKeySequence::Print},
                        {"acCopyMeasurementToClipboard", QKeySequence::Copy},
                        {"acHelp", QKeySequence(Qt::Key_F1)},
                        {"acRefresh", QKeySequence(Qt::Key_F5)}};
        for (const auto& each : expected) {
            QAction* action = window.action(each.action);
            QCOMPARE(action->shortcut(), each.keys);
            // The tooltip must end with the keys in the platform's native text, e.g. " (Ctrl+P)"
            // where Print maps to Ctrl+P.
            QVERIFY2(action->toolTip().endsWith(
                         " (" + each.keys.toString(QKeySequence::NativeText) + ")"),
                     qPrintable(action->toolTip()));
        }
        // Print and copy must be in the window's own action list, where an action has to be for
        // its shortcut to fire with the focus anywhere in the window.
        QVERIFY(window.QWidget::actions().contains(window.action("acPrint")));
        QVERIFY(window.QWidget::actions().contains(window.action("acCopyMeasurementToClipboard")));
        // Ctrl+Q closes the window, wherever the focus is.
        auto* quit = window.findChild<QAction*>("acQuit");
        QVERIFY(quit && window.QWidget::actions().contains(quit));
        QCOMPARE(quit->shortcut(), QKeySequence(QKeySequence::Quit));
        QCOMPARE(quit->shortcutContext(), Qt::WindowShortcut);
        // Triggering the action runs the same path as a Ctrl+Q press; QTRY_VERIFY polls because
        // the window may hide only after queued events have run.
        quit->trigger();
        QTRY_VERIFY(!window.isVisible());
    }

    void commandTabsHoldTheActionButtons() {
        // The actions are parented to a local owner, so they are deleted with it when the case
        // ends.
        QObject owner;
        auto* actions = new app::MainActions(&owner);
        app::CommandTabs tabs(*actions, nullptr);
        actions->retranslate();
        tabs.retranslate();
        QCOMPARE(tabs.count(), app::CommandTabs::panelCount());
        QCOMPARE(tabs.tabText(0), QString("Start"));
        QCOMPARE(tabs.tabText(1), QString("Kommunikation"));
        QCOMPARE(tabs.tabText(2), QString("Extras"));
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));

        const QStringList* panels[] = {&app::MainActions::startPanel(),
                                       &app::MainActions::communicationPanel(),
                                       &app::MainActions::extrasPanel()};
        // findChildren returns the buttons in child order, so button b must carry the b-th action
        // name of the panel's list.
        for (int i = 0; i < 3; ++i) {
            const auto buttons = tabs.panel(i)->findChildren<QToolButton*>();
            QCOMPARE(buttons.size(), panels[i]->size());
            for (int b = 0; b < buttons.size(); ++b) {
                QCOMPARE(buttons[b]->defaultAction()->objectName(), panels[i]->at(b));
                // 64 x 64, wider where the caption needs it to show whole
                QCOMPARE(buttons[b]->height(), 64);
                QVERIFY(buttons[b]->width() >= 64);
                QVERIFY(buttons[b]->autoRaise());
            }
            // Each panel is 72 pixels high around its 64-pixel buttons.
            QCOMPARE(tabs.panel(i)->height(), 72);
        }
        // The language button opens its menu at once and is always usable; help offers its menu.
        auto* language = tabs.findChild<QToolButton*>("btn_acSpeech");
        QVERIFY(language && language->menu() && language->isEnabled());
        QCOMPARE(language->popupMode(), QToolButton::InstantPopup);
        // The menu holds one entry per item of MainActions::languageMenu().
        QCOMPARE(language->menu()->actions().size(), app::MainActions::languageMenu().size());
        auto* help = tabs.findChild<QToolButton*>("btn_acHelp");
        QVERIFY(help && help->menu());
        QCOMPARE(help->popupMode(), QToolButton::MenuButtonPopup);
    }

    void shellHasTabsButtonsAndStatusPanels() {
        app::MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QString("Quillbox"));
        auto* tabs = window.findChild<app::CommandTabs*>();
        QVERIFY(tabs);
        QCOMPARE(tabs->tabText(1), QString("Kommunikation"));
        // Each of these names must resolve to a non-null action.
        for (const char* name : {"acShowGraph", "acDeleteMPoint", "acMesswertkopieren", "acAbout",
                                 "acSetToN5", "acHomepage"})
            QVERIFY(window.action(name));
        QCOMPARE(window.memo()->height(), 202);
        const auto* status = window.findChild<app::MainStatusBar*>();
        QVERIFY(status && window.statusBar() == status);
        QVERIFY(status->panelText(1).startsWith("v "));
        QVERIFY(status->panelText(1).count('.') == 3);
        // The ruler picture must have loaded, so its pixmap is not null.
        QVERIFY(!window.ruler()->pixmap().isNull());
    }

    void industryPictureFollowsTheRightEdge() {
        app::MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // At each width the picture's left edge sits 142 pixels in from the right edge, e.g. x =
        // 858 at 1000; QTRY waits for the layout to follow the resize.
        for (int width : {1499, 1000, 800}) {
            window.resize(width, 700);
            QTRY_COMPARE(window.industryPicture()->x(), window.width() - 142);
        }
    }

    void headerColourComesFromDefines_data() {
        QTest::addColumn<QByteArray>("defines");
        QTest::addColumn<QColor>("expected");
        // 255 read as 00BBGGRR puts 0xFF in the red byte, and 16711680 = 0xFF0000 puts it in the
        // blue byte; CRLF and LF line endings are both accepted.
        QTest::newRow("red as 00BBGGRR") << QByteArray("[GENERAL]\r\nheadercolor=255\r\n")
                                         << QColor(255, 0, 0);
        QTest::newRow("blue") << QByteArray("[GENERAL]\nheadercolor=16711680\n") << QColor(0, 0, 255);
        // Text that is not a number falls back to kDefaultHeaderColor; with no file the expected
        // colour is the literal 15985366.
        QTest::newRow("not a number") << QByteArray("[GENERAL]\nheadercolor=blue\n")
                                      << app::colorFromWindowsNumber(app::kDefaultHeaderColor);
        QTest::newRow("no file") << QByteArray() << app::colorFromWindowsNumber(15985366);
    }
    void headerColourComesFromDefines() {
        QFETCH(QByteArray, defines);
        QFETCH(QColor, expected);
        // The temporary directory is removed when the case ends, so this defines.ini exists only
        // for this window.
        QTemporaryDir programDir;
        QDir(programDir.path()).mkpath("maintenance");
        // An empty row leaves maintenance/ without defines.ini.
        if (!defines.isEmpty()) {
            QFile file(programDir.filePath("maintenance/defines.ini"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(defines);
        }
        // Set before the MainWindow is built and set back once it is shown; the colour checks run
        // after the reset, so the window must have applied the colour by then.
        support::Folders::setProgramDir(programDir.path());
        app::MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        support::Folders::setProgramDir(QUILLBOX_TEST_PROGRAM_DIR);
        for (int panel = 0; panel < 3; ++panel)
            QCOMPARE(panelColor(window, panel), expected);
        // The buttons of panel 0 take the same colour in their Button role, so they match the
        // panel.
        const auto buttons = headerPanel(window, 0)->findChildren<QToolButton*>();
        QCOMPARE(buttons.first()->palette().color(QPalette::Button), expected);
    }

    // Under a dark desktop palette (light captions) the fixed header colour keeps captions that
    // can be read: at least 4.5:1, as against 1.24:1 with the palette's white text.
    void headerCaptionsReadUnderADarkPalette_data() {
        QTest::addColumn<int>("headerColor");
        QTest::newRow("default light blue") << app::kDefaultHeaderColor;
        // 0x000080 puts 128 in the red byte of 00BBGGRR, a dark header that must reach 4.5:1 as
        // well.
        QTest::newRow("dark red") << 0x000080;
    }
    void headerCaptionsReadUnderADarkPalette() {
        QFETCH(int, headerColor);
        // The application palette is saved so that it can be restored after the check.
        const QPalette before = QApplication::palette();
        QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2a, 0x2a));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::ButtonText, Qt::white);
        QApplication::setPalette(dark);
        QTemporaryDir programDir;
        QDir(programDir.path()).mkpath("maintenance");
        QFile file(programDir.filePath("maintenance/defines.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[GENERAL]\nheadercolor=" + QByteArray::number(headerColor) + "\n");
        file.close();
        support::Folders::setProgramDir(programDir.path());
        {
            app::MainWindow window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            for (int panel = 0; panel < 3; ++panel)
                for (QToolButton* button : headerPanel(window, panel)->findChildren<QToolButton*>()) {
                    const QPalette palette = button->palette();
                    // Checked on every button of all three panels, comparing the active caption
                    // colour with the button colour.
                    QVERIFY(app::contrastRatio(palette.color(QPalette::Active, QPalette::ButtonText),
                                               palette.color(QPalette::Button)) >= 4.5);
                }
        }
        support::Folders::setProgramDir(QUILLBOX_TEST_PROGRAM_DIR);
        QApplication::setPalette(before);
    }

    void verholtLookDrawsTheBorderOnlyWhenHot() {
        // Only the style's drawPrimitive is used; the button supplies the option's palette and
        // font through initFrom.
        app::VerholtStyle painter;
        QCOMPARE(app::VerholtStyle::lookAndFeelName(), QString("Verholt"));
        QToolButton button;
        button.resize(64, 64);
        auto render = [&](QStyle::State state) {
            QImage image(64, 64, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            QStyleOptionToolButton option;
            option.initFrom(&button);
            option.rect = QRect(0, 0, 64, 64);
            // Enabled and AutoRaise are always set, so only the raised and mouse-over bits differ
            // between renders.
            option.state = state | QStyle::State_Enabled | QStyle::State_AutoRaise;
            painter.drawPrimitive(QStyle::PE_PanelButtonTool, &option, &p, &button);
            return image;
        };
        QImage blank(64, 64, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        // Flat or only raised, the panel draws nothing on the white image; only hover together
        // with raised changes pixels.
        QCOMPARE(render(QStyle::State_None), blank);
        QCOMPARE(render(QStyle::State_Raised), blank);
        QVERIFY(render(QStyle::State_MouseOver | QStyle::State_Raised) != blank);
    }

    void startBehindTheSplash_data() {
        // startMs is how long the start blocks the event loop; the second row outlasts the
        // splash's show time by 300 ms.
        QTest::addColumn<int>("startMs");
        QTest::newRow("start within the splash time") << 0;
        QTest::newRow("start longer than the splash time")
            << app::SplashScreen::kShowMilliseconds + 300;
    }
    // The database opens and the list loads behind the splash, which stays its 4 s (and goes
    // at once after a longer start); when it goes, the window is up with its list painted.
    void startBehindTheSplash() {
        QFETCH(int, startMs);
        BrowserCase testCase(m_sandbox);
        testCase.addSeries("HM8-WS1", "erste", {12.5, 13});
        testCase.addSeries("HM8-WS1", "zweite", {14});
        QElapsedTimer made;
        made.start();
        // Installed before the splash shows, so every paint of the list and the splash's hide are
        // seen.
        SplashClosing closing(made);
        app::SplashScreen splash;
        splash.show();
        QThread::msleep(startMs); // a start that keeps the event loop from running
        // Times only startBehind, which must return within the show time when the start already
        // took longer.
        QElapsedTimer behind;
        behind.start();
        app::MainWindow& window = testCase.startBehind(splash);
        // By the time startBehind returns, the splash is hidden and the snapshot shows the window
        // up with both series painted.
        QVERIFY(!splash.isVisible());
        QVERIFY(closing.windowUp);
        QCOMPARE(closing.seriesPainted, 2);
        // In both rows the splash stayed up at least its show time.
        QVERIFY(closing.splashUpMs >= app::SplashScreen::kShowMilliseconds);
        if (startMs > app::SplashScreen::kShowMilliseconds)
            QVERIFY(behind.elapsed() < app::SplashScreen::kShowMilliseconds);
        QCOMPARE(window.browser().seriesTree().rowCount(), 2);
        testCase.stop();
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
