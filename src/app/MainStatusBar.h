#pragma once

#include "comm/ReaderClient.h"
#include "import/ImportReport.h"

#include <QStatusBar>

#include <functional>
#include <optional>

class QLabel;

namespace data {
class AggregateBuilder;
class ChangeListener;
class SeriesModel;
} // namespace data
namespace importer {
class BackgroundImport;
}

namespace app {

class ProfileFilterHint;
class SeriesTreeModel;

// The main window's status bar: panel 0 with what the reader received or the program last
// said (the summary after a transfer, aggregates being built), the connection's state, the
// version (panel 1), the maker (panel 2), a running import, live updates that are off and the
// profile filter hint. The
// texts the program wrote follow a language change; what the instrument sent stays.
class MainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit MainStatusBar(QWidget* parent);

    QString panelText(int panel) const;
    QString connectionText() const;
    QString importText() const;

    void showVersion(const QString& version);
    // The reader's side (comm::ReaderClient): the progress line of a transfer, the connection's
    // state, a problem of the transfer told in the summary after its import.
    void showReaderStatus(const QString& received);
    void showConnectionState(const comm::ReaderState& state);
    void reportTransferProblem(const QString& problem);
    // The line after a transfer or an import: series arrived, stored and refused, and what
    // went wrong with the transfer (or, when nothing came, why the connection failed).
    void showTransferSummary(const importer::ImportReport& report);
    void showCommandNotSent();
    // Without a database: says so, and no connection state.
    void showNoDatabase();

    // The imports' progress and summary in their own panel, the progress dialog over
    // dialogParent.
    void followImports(importer::BackgroundImport& imports, QWidget* dialogParent);
    // While aggregates are built, panel 0 shows how far; afterwards what it showed before.
    void followAggregateBuilding(data::AggregateBuilder& builder);
    // The profile filter hint over these series, and over the rows the grid lists of them
    // (the quick filter).
    void followSeries(data::SeriesModel* series, const SeriesTreeModel* listed);

    // While the listener cannot hear other workstations' changes, a hint says that F5 shows
    // them.
    void followChangeListener(data::ChangeListener& listener);

    // The program's texts again in the active language.
    void retranslate();

private:
    // Panel 0 with a text of the program's, written again when the language changes.
    void showStatusText(std::function<QString()> text);

    QLabel* m_panels[3];
    QLabel* m_connectionPanel;
    QLabel* m_importStatus;
    QLabel* m_liveUpdatesHint;
    ProfileFilterHint* m_profileHint;
    // What panel 0 shows when the program wrote it, made again in a new language.
    std::function<QString()> m_statusText;
    QString m_statusBeforeBuild; // panel 0 before aggregates were built; null otherwise
    std::optional<comm::ReaderState> m_connectionState; // the one the connection panel shows
    QString m_connectionFailure; // why the connection last failed, until data arrive again
    QString m_transferProblem;   // what went wrong with the transfer being imported
};

} // namespace app
