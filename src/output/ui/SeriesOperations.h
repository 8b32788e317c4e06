#pragma once

#include <QObject>

class QAbstractItemView;
class QModelIndex;
class QWidget;

namespace app {
class MainActions;
}
namespace data {
class TDataModule1;
}
namespace output {
class SeriesBrowser;
}

namespace output::ui {

// The main window's actions on stored series: merge, copy to the clipboard, edit mode, delete
// series and value rows, business partners. They work on what the browser reports as current
// and selected, through the data module once it is attached; until then they do nothing.
class SeriesOperations : public QObject {
    Q_OBJECT
public:
    // Connects and enables the actions; `window` owns the object and the dialogs it opens.
    SeriesOperations(app::MainActions& actions, SeriesBrowser& browser, QWidget* window);

    void setDataModule(data::TDataModule1* dm);
    data::TDataModule1* dataModule() const { return m_dm; }

    void acMergeMeasurementsExecute();
    void acCopyMeasurementToClipboardExecute();
    void acMesswertkopierenExecute();
    void acEditExecute();
    void acSaveExecute();
    void acCancelExecute();
    void acDeleteMeasurementExecute();
    void acDeleteMPointExecute();
    void acCustomerEditExecute();

private:
    void connectAction(const char* name, void (SeriesOperations::*execute)());
    // Browsing: acEdit enabled, acSave and acCancel disabled; editing the reverse.
    void updateEditActions();

    app::MainActions& m_actions;
    SeriesBrowser& m_browser;
    QWidget* m_window;
    data::TDataModule1* m_dm = nullptr;
};

// Gives the view the input focus, makes the index current (keeping the selection) and opens
// its editor with the whole text selected. For the browser's start of editing.
void openEditorWithTextSelected(QAbstractItemView& view, const QModelIndex& index);

} // namespace output::ui
