#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;
class QAction;
class QModelIndex;
class QWidget;

namespace data {
class DataModule;
class EditRecovery;
} // namespace data
namespace series {

class SeriesBrowser;

// The main window's actions on stored series: merge, copy to the clipboard, edit mode, delete
// series and value rows, business partners. They work on what the browser reports as current
// and selected, through the data module once it is attached; until then they do nothing.
class SeriesOperations : public QObject {
    Q_OBJECT
public:
    // The window's action of an object name (acEdit, acMergeMeasurements, ...).
    using ActionLookup = std::function<QAction*(const QString& name)>;

    // Connects and enables the actions; `window` owns the object and the dialogs it opens.
    SeriesOperations(ActionLookup actions, SeriesBrowser& browser, QWidget* window);

    void setDataModule(data::DataModule* dm);
    data::DataModule* dataModule() const { return m_dm; }

    void mergeSelected();
    void copySeries();
    void copyValue();
    // The selected series (the current one when none is selected) with their readings into a
    // CSV file the user chooses (SeriesCsv).
    void exportCsv();
    void startEditing();
    void saveEdit();
    void cancelEdit();
    void deleteSelectedSeries();
    void deleteCurrentValue();
    void editPartners();

    // An edit in progress before something that would end it (closing the window, deleting
    // series): the user saves it, discards it or stays. False when the user stays or saving
    // failed (the failure is shown); true when no edit was open.
    bool settlePendingEdit();
    // The program is ended from outside (logout, shutdown): an edit in progress goes into the
    // recovery file unasked and is discarded here; nothing is written to the database.
    void keepPendingEdit(const data::EditRecovery& recovery);
    // At start: an edit kept at the last end on this database is offered again; taken up, the
    // series is in editing with those values for the user to save or discard.
    void offerKeptEdit(const data::EditRecovery& recovery);

    // From now on every action on series is enabled exactly when it can act on what the
    // browser shows (see updateActionStates); before, they all stay enabled and only the edit
    // state switches acEdit, acSave and acCancel.
    void followBrowser();
    // Browsing: acEdit enabled, acSave and acCancel disabled; editing the reverse. Following
    // the browser besides: chart, protocol, print, copy and acEdit need a current series,
    // merging two selected series, deleting a selected one, the reading actions a current
    // reading; without a database none is enabled.
    void updateActionStates();

private:
    void connectAction(const char* name, void (SeriesOperations::*execute)());

    ActionLookup m_actions;
    SeriesBrowser& m_browser;
    QWidget* m_window;
    data::DataModule* m_dm = nullptr;
    bool m_followsBrowser = false;
};

// Gives the view the input focus, makes the index current (keeping the selection) and opens
// its editor with the whole text selected. For the browser's start of editing.
void openEditorWithTextSelected(QAbstractItemView& view, const QModelIndex& index);

} // namespace series
