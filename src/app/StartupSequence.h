#pragma once

#include <QObject>

#include <memory>

namespace support {
class GridLayoutStore;
class IniFile;
} // namespace support

namespace app {

class MainStatusBar;
class MainWindow;
class SplashScreen;

// The main window's start: the grid layout kept from the last session, the database and the
// shared datasets, the industry profile of the newest series, the reader, the look (ruler,
// header colour, column set) and, once the window shows, the offer of an edit kept at the last
// end. A step that fails ends the start with a message; the window stays open with what was
// done. What the start took up (layout, characteristics.ini) goes back when the window closes.
class StartupSequence : public QObject {
    Q_OBJECT
public:
    StartupSequence(MainWindow& window, MainStatusBar& status);
    ~StartupSequence() override;

    // Runs the start while the splash is up and keeps the splash until it is due; the window
    // then shows beneath it, and the splash goes once the window has painted its list.
    void runBehind(SplashScreen& splash);
    // Runs the start unless it has run; it runs once.
    void run();
    // After the window has shown: the edit kept at the last end is offered over it.
    void windowShown();
    // The window closes: the grid layout is saved, characteristics.ini let go.
    void windowClosing();

    // Where an unsaved edit is kept when the program is ended from outside.
    static QString editRecoveryFile();

private:
    void runSteps();
    // Shows the window and waits until its series list has painted (2 s at most).
    void showPainted();
    // Opens the database and the shared datasets; false when it cannot be opened.
    bool openDatasets();
    void takeProfileFromNewestSeries();
    // Without a database the window says so and offers only what needs none.
    void showWithoutDatabase();
    void showMasterColumns();
    void applyLook();

    MainWindow& m_window;
    MainStatusBar& m_status;
    std::unique_ptr<support::GridLayoutStore> m_layoutStore;
    std::unique_ptr<support::IniFile> m_characteristics; // characteristics.ini while shown
    bool m_ran = false;
    bool m_offerKeptEdit = false;
    bool m_splashUp = false; // the kept edit is offered once the splash has gone
};

} // namespace app
