#pragma once

#include "comm/ReaderClient.h"
#include "import/BackgroundImport.h"
#include "series/SeriesBrowser.h"

#include <QMainWindow>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QTimer;

namespace comm {
class ReaderOwner;
}
namespace data {
class DataModule;
}
namespace importer {
class MeasurementImport;
}
namespace report {
class ReportPrinting;
}
namespace series {
class SeriesOperations;
}

namespace app {

class CommandTabs;
class MainActions;
class MainStatusBar;
class MeasurementBrowser;
class StartupSequence;

// The main window: command tabs with the action buttons, industry picture, ruler strip,
// measurement browser, received-text pane and the status bar. It wires the parts together: the
// start is StartupSequence's, the buttons CommandTabs', the status texts MainStatusBar's.
class MainWindow : public QMainWindow, public comm::ReaderClient, public series::SeriesBrowser {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    static QString productName() { return QStringLiteral("Quillbox"); }

    // The start (database, datasets, profile, reader, layout): the program runs it behind the
    // splash; showing the window runs it when it has not run yet.
    StartupSequence& startup() const { return *m_startup; }

    MainActions& actions() const { return *m_actions; }
    QAction* action(const QString& name) const;

    // The data module whose database the window opens when it is shown, whose datasets the
    // browser shows and the import fills; without one the window stays an empty shell.
    void setDataModule(data::DataModule* dm);
    data::DataModule* dataModule() const { return m_dataModule; }
    MeasurementBrowser& browser() const { return *m_browser; }

    // The series the user works on in the browser: the focused row, and every selected row in
    // selection order. 0 / empty while no series is selected.
    int currentSeriesId() const override;
    QList<int> selectedSeriesIds() const override;
    // The browser's side of the series operations (see series::SeriesBrowser).
    series::ValueRowKey currentValueRow() const override;
    void focusSeries(int measurementId) override;
    void openCaptionEditor() override;
    void commitOpenEditor() override;
    // The program is being ended from outside (a signal at logout or shutdown): closing asks
    // nothing, an unsaved edit goes into the recovery file instead (offered at the next start).
    void endFromOutside();
    // The user chose another database in the settings and agreed to start again with it: the
    // window closed, and main() starts the program anew once everything is released.
    bool restartRequested() const { return m_restartRequested; }
    // Merge, clipboard, edit mode, deleting, business partners.
    series::SeriesOperations& seriesOperations() const { return *m_seriesOperations; }

    // Industry profiles: the profile in force (the data module's currentProfile), its column
    // set, the profile of a sensor, the picture of the profile.
    int currentProfile() const;
    void setCurrentProfile(int profile);
    void applyProfileColumns(int profile);
    void setProfileFromSensor(const QString& sensor);
    void showProfilePicture();

    // Writes the protocol data files of the current series and builds its spreadsheet protocol.
    void generateProtocol();

    void showReaderStatus(const QString& line) override;
    // The connection's state in its own status bar panel.
    void showConnectionState(const comm::ReaderState& state) override;
    // Kept for the summary after the import of the transfer that follows.
    void reportTransferProblem(const QString& problem) override;
    // A reader's hand-over: a text of more than 3 characters is imported; the reader is
    // restarted in every case.
    void receiveTransfer(const QString& text) override;

    // Shows the raw text and hands it to the background import (after the texts waiting
    // there); the reader is left alone. The grid shows each series as it is committed and
    // follows the newest series' profile when the import ends.
    void importReceivedText(const QString& text, importer::BackgroundImport::Origin origin =
                                                     importer::BackgroundImport::Origin::Transfer);
    // Imports saved logs (log text or JSON) one after the other, as "Log-Datei importieren"
    // does; a file that cannot be read is named in a message and skipped.
    void importFiles(const QStringList& paths);
    // The imports of this window's data module (nullptr without one).
    importer::BackgroundImport* imports() const { return m_imports; }

    // Ends the current reader thread and starts one for the stored connection settings.
    void startReader();
    // Queues a remote command ("&S", ...) on the current reader.
    void sendRemoteCommand(const QString& command);
    comm::ReaderOwner& readers() const { return *m_readers; }

    QLabel* industryPicture() const { return m_industryPicture; }
    QLabel* ruler() const { return m_ruler; }
    QPlainTextEdit* memo() const { return m_receivedText; }
    QWidget* gridArea() const { return m_gridArea; }

    // Colours the three header panels and their buttons (a Windows colour number).
    void applyHeaderColor(int windowsColor);
    // Tabs, buttons and status texts in the active language.
    void retranslate();

    // Opens the chart window for the current series (acShowGraph).
    void showChart();
    // acRefresh (F5): takes in what other workstations committed, attaching again to a server
    // that was lost; a failure is shown.
    void refreshFromDatabase();
    // Report printing and designing behind acPrint and acPrintLayout.
    report::ReportPrinting& printing() const { return *m_printing; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Log files (or JSON documents) dropped on the window are imported (importFiles).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* buildCentralArea();
    void wireDeleteKeys();
    void wireWindowActions();
    void wireSeriesOperations();
    void fitToScreen();
    void chooseIndustry();
    void placeIndustryPicture();
    void wireCommunication();
    void editConnectionSettings();
    void offerRestartWithOtherDatabase();
    void wireImport();
    void importLogFile();
    void attachImports(data::DataModule* dm);
    void stopImports();
    // A transfer that arrived but waits for its hand-over is imported at the close, on this
    // thread, not lost.
    void importUndeliveredTransfer();
    void showCommittedSeries();
    void refreshAfterImport();

    MainActions* m_actions;
    report::ReportPrinting* m_printing;
    series::SeriesOperations* m_seriesOperations = nullptr;
    data::DataModule* m_dataModule = nullptr;
    CommandTabs* m_tabs;
    QLabel* m_industryPicture;
    QLabel* m_ruler;
    QWidget* m_gridArea;
    MeasurementBrowser* m_browser;
    QPlainTextEdit* m_receivedText;
    MainStatusBar* m_status;
    StartupSequence* m_startup;
    QTimer* m_deleteTimer;
    bool m_endingFromOutside = false;
    bool m_restartRequested = false;
    std::unique_ptr<comm::ReaderOwner> m_readers; // holds m_currentReader
    std::unique_ptr<importer::MeasurementImport> m_import;
    importer::BackgroundImport* m_imports = nullptr;
    QTimer* m_committedSeriesTimer; // gathers the series committed meanwhile into one refresh
};

} // namespace app
