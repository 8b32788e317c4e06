#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;
class QAction;
class QModelIndex;
class QWidget;

namespace data {
class DataModule;
}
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
    void startEditing();
    void saveEdit();
    void cancelEdit();
    void deleteSelectedSeries();
    void deleteCurrentValue();
    void editPartners();

private:
    void connectAction(const char* name, void (SeriesOperations::*execute)());
    // Browsing: acEdit enabled, acSave and acCancel disabled; editing the reverse.
    void updateEditActions();

    ActionLookup m_actions;
    SeriesBrowser& m_browser;
    QWidget* m_window;
    data::DataModule* m_dm = nullptr;
};

// Gives the view the input focus, makes the index current (keeping the selection) and opens
// its editor with the whole text selected. For the browser's start of editing.
void openEditorWithTextSelected(QAbstractItemView& view, const QModelIndex& index);

} // namespace series
