#include "series/ui/SeriesOperations.h"

#include "data/DataModule.h"
#include "series/ClipboardText.h"
#include "series/SeriesBrowser.h"
#include "series/SeriesDeletion.h"
#include "series/SeriesMerge.h"
#include "partners/ui/PartnerWindow.h"
#include "support/EventLog.h"
#include "support/UserPrompts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace series {
namespace {

// Database failures of an action are reported and the program goes on, as with every error
// that reaches the application.
template <typename Work> void reportFailures(Work work) {
    try {
        work();
    } catch (const support::Error& error) {
        support::writeLog(error.text());
        support::prompts().message(QString(), data::DataModule::failureMessage(error),
                                   support::UserPrompts::Icon::Error);
    }
}

} // namespace

SeriesOperations::SeriesOperations(ActionLookup actions, SeriesBrowser& browser, QWidget* window)
    : QObject(window), m_actions(std::move(actions)), m_browser(browser), m_window(window) {
    connectAction("acMergeMeasurements", &SeriesOperations::mergeSelected);
    connectAction("acCopyMeasurementToClipboard", &SeriesOperations::copySeries);
    connectAction("acMesswertkopieren", &SeriesOperations::copyValue);
    connectAction("acEdit", &SeriesOperations::startEditing);
    connectAction("acSave", &SeriesOperations::saveEdit);
    connectAction("acCancel", &SeriesOperations::cancelEdit);
    connectAction("acDeleteMeasurement", &SeriesOperations::deleteSelectedSeries);
    connectAction("acDeleteMPoint", &SeriesOperations::deleteCurrentValue);
    connectAction("acCustomerEdit", &SeriesOperations::editPartners);
    updateEditActions();
}

void SeriesOperations::connectAction(const char* name, void (SeriesOperations::*execute)()) {
    QAction* action = m_actions(QString::fromLatin1(name));
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, [this, execute] {
        if (m_dm)
            reportFailures([&] { (this->*execute)(); });
    });
}

void SeriesOperations::setDataModule(data::DataModule* dm) {
    if (m_dm)
        disconnect(&m_dm->seriesModel(), nullptr, this, nullptr);
    m_dm = dm;
    if (m_dm) {
        data::SeriesModel* series = &m_dm->seriesModel();
        for (auto signal : {&data::SeriesModel::afterEdit, &data::SeriesModel::afterPost,
                            &data::SeriesModel::afterCancel})
            connect(series, signal, this, &SeriesOperations::updateEditActions);
        // Reloading or removing rows can end an edit without a notification.
        connect(series, &QAbstractItemModel::modelReset, this,
                &SeriesOperations::updateEditActions);
        connect(series, &QAbstractItemModel::rowsRemoved, this,
                &SeriesOperations::updateEditActions);
    }
    updateEditActions();
}

void SeriesOperations::updateEditActions() {
    const bool editing = m_dm && m_dm->seriesModel().isEditing();
    m_actions("acEdit")->setEnabled(!editing);
    m_actions("acSave")->setEnabled(editing);
    m_actions("acCancel")->setEnabled(editing);
}

void SeriesOperations::mergeSelected() {
    const MergeResult result = mergeSeries(*m_dm, m_browser.selectedSeriesIds());
    if (result.outcome == MergeOutcome::Merged)
        m_browser.focusSeries(result.measurementId);
}

void SeriesOperations::copySeries() {
    const int id = m_browser.currentSeriesId();
    if (id == 0)
        return;
    // The row as the browser shows it, with a pending edit; the stored row otherwise.
    m_dm->seriesModel().completeAggregates(id);
    const data::SeriesModel& model = m_dm->seriesModel();
    const int row = model.rowOfId(id);
    const std::optional<data::SeriesRow> series =
        row >= 0 ? std::optional(model.row(row)) : m_dm->store().refreshSeries(id);
    if (!series)
        return;
    QGuiApplication::clipboard()->setText(seriesClipboardText(*series, m_dm->store().values(id)));
}

void SeriesOperations::copyValue() {
    const ValueRowKey key = m_browser.currentValueRow();
    if (key.measurementId == 0)
        return;
    if (const std::optional<data::ValueRow> value =
            m_dm->store().refreshValue(key.measurementId, key.pos))
        QGuiApplication::clipboard()->setText(valueClipboardText(*value));
}

void SeriesOperations::startEditing() {
    data::SeriesModel& model = m_dm->seriesModel();
    const int row = model.rowOfId(m_browser.currentSeriesId());
    if (row < 0)
        return;
    model.edit(row);
    m_browser.openCaptionEditor();
}

void SeriesOperations::saveEdit() {
    m_dm->seriesModel().post();
}

void SeriesOperations::cancelEdit() {
    m_dm->seriesModel().cancel();
}

void SeriesOperations::deleteSelectedSeries() {
    deleteSeries(*m_dm, m_browser.selectedSeriesIds());
}

void SeriesOperations::deleteCurrentValue() {
    deleteValue(*m_dm, m_browser.currentValueRow());
}

void SeriesOperations::editPartners() {
    m_dm->customers().close();
    m_dm->suppliers().close();
    // The pick lists and reports see the changes, also after a failure in the window.
    const auto reopenLists = [this] {
        m_dm->customers().open();
        m_dm->suppliers().open();
    };
    try {
        partners::PartnerWindow form(m_dm->store(), m_window);
        form.partners().open();
        form.exec();
        form.partners().close();
    } catch (const support::Error&) {
        reopenLists();
        throw;
    }
    reopenLists();
}

void openEditorWithTextSelected(QAbstractItemView& view, const QModelIndex& index) {
    view.setFocus();
    view.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    view.edit(index);
    if (auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(index)))
        editor->selectAll();
}

} // namespace series
