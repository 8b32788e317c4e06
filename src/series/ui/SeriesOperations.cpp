/*
 * Carries out the main window's series actions. Each action is wired through connectAction, which
 * runs it only while a data module is attached and shows any support::Error it throws as a
 * message. setDataModule ties the action states to the series model's edit, reset and row-removal
 * signals. updateActionStates enables actions by edit state and, once followBrowser has been
 * called, also by the browser's current and selected series and its current reading. An edit in
 * progress is settled before a deletion, written to a recovery file when the program is ended from
 * outside, and offered again at start by offerKeptEdit.
 */
#include "series/ui/SeriesOperations.h"

#include "data/DataModule.h"
#include "data/EditRecovery.h"
#include "partners/ui/PartnerWindow.h"
#include "series/ClipboardText.h"
#include "series/SeriesBrowser.h"
#include "series/SeriesCsv.h"
#include "series/SeriesDeletion.h"
#include "series/SeriesMerge.h"
#include "support/EventLog.h"
#include "support/Language.h"
#include "support/RegionalFormat.h"
#include "support/UserPrompts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace series {
namespace {

// Database failures of an action are reported and the program goes on, as with every error
// that reaches the application.
template <typename Work> void reportFailures(Work work) {
    // Only support::Error is caught here; any other exception leaves the slot.
    try {
        work();
    } catch (const support::Error& error) {
        support::writeLog(error.text());
        support::prompts().message(QString(), data::DataModule::failureMessage(error),
                                   support::UserPrompts::Icon::Error);
    }
}

// A series as the user knows it, who sees no ids in the grid: its number with its serial
// number, caption and start. `row` is its row where the model still lists it.
QString described(int measurementId, const data::SeriesRow* row) {
    // Falls back to the bare number when no row is given or when the row belongs to another
    // series.
    if (!row || row->toInt(data::Series::MEASUREMENTID) != measurementId)
        return QString::number(measurementId);
    return QStringLiteral("%1 (%2)").arg(
        QString::number(measurementId),
        support::seriesNamed(row->toString(data::Series::SERIENNUMMER),
                             row->toString(data::Series::CAPTION1),
                             row->toDateTime(data::Series::STARTTIME)));
}

QString described(const data::SeriesModel& model, int measurementId) {
    // A null row from seriesOfId gives the bare number.
    return described(measurementId, model.seriesOfId(measurementId));
}

} // namespace

SeriesOperations::SeriesOperations(ActionLookup actions, SeriesBrowser& browser, QWidget* window)
    : QObject(window), m_actions(std::move(actions)), m_browser(browser), m_window(window) {
    connectAction("acMergeMeasurements", &SeriesOperations::mergeSelected);
    connectAction("acCopyMeasurementToClipboard", &SeriesOperations::copySeries);
    connectAction("acMesswertkopieren", &SeriesOperations::copyValue);
    connectAction("acExportCsv", &SeriesOperations::exportCsv);
    connectAction("acEdit", &SeriesOperations::startEditing);
    connectAction("acSave", &SeriesOperations::saveEdit);
    connectAction("acCancel", &SeriesOperations::cancelEdit);
    connectAction("acDeleteMeasurement", &SeriesOperations::deleteSelectedSeries);
    connectAction("acDeleteMPoint", &SeriesOperations::deleteCurrentValue);
    connectAction("acCustomerEdit", &SeriesOperations::editPartners);
    // Sets the first states: without a data module, acSave and acCancel are disabled and acEdit is
    // enabled.
    updateActionStates();
}

void SeriesOperations::connectAction(const char* name, void (SeriesOperations::*execute)()) {
    // Each name must resolve to an action, because the result is used without a check.
    QAction* action = m_actions(QString::fromLatin1(name));
    action->setEnabled(true);
    connect(action, &QAction::triggered, this, [this, execute] {
        // An action triggered before setDataModule does nothing.
        if (m_dm)
            reportFailures([&] { (this->*execute)(); });
    });
}

void SeriesOperations::setDataModule(data::DataModule* dm) {
    // Dropping every connection from the old series model stops its signals from changing the
    // states for a module that is no longer used.
    if (m_dm)
        disconnect(&m_dm->seriesModel(), nullptr, this, nullptr);
    m_dm = dm;
    if (m_dm) {
        data::SeriesModel* series = &m_dm->seriesModel();
        for (auto signal : {&data::SeriesModel::afterEdit, &data::SeriesModel::afterPost,
                            &data::SeriesModel::afterCancel})
            connect(series, signal, this, &SeriesOperations::updateActionStates);
        // The signal carries the lost row, so the warning can describe a series the model may no
        // longer list.
        connect(series, &data::SeriesModel::editLost, this,
                [this](int measurementId, const data::SeriesRow& lost) {
                    updateActionStates();
                    support::prompts().message(
                        QString(),
                        tr("Die Messreihe %1 wurde an einem anderen Arbeitsplatz gelöscht. Ihre "
                           "Änderungen daran können nicht mehr gespeichert werden.")
                            .arg(described(measurementId, &lost)),
                        support::UserPrompts::Icon::Warning);
                });
        // Reloading or removing rows can end an edit without a notification.
        connect(series, &QAbstractItemModel::modelReset, this,
                &SeriesOperations::updateActionStates);
        connect(series, &QAbstractItemModel::rowsRemoved, this,
                &SeriesOperations::updateActionStates);
    }
    updateActionStates();
}

void SeriesOperations::followBrowser() {
    m_followsBrowser = true;
    updateActionStates();
}

void SeriesOperations::updateActionStates() {
    const bool editing = m_dm && m_dm->seriesModel().isEditing();
    m_actions("acSave")->setEnabled(editing);
    m_actions("acCancel")->setEnabled(editing);
    // Until followBrowser has been called, only the edit state changes any action; the other
    // actions are left as they are.
    if (!m_followsBrowser) {
        m_actions("acEdit")->setEnabled(!editing);
        return;
    }
    const bool open = m_dm && m_dm->seriesModel().isOpen();
    // A current series id of 0 means there is no current series, and a closed model counts as
    // having none.
    const bool current = open && m_browser.currentSeriesId() != 0;
    // Two selected ids enable merging and one enables deleting; for example, one selected series
    // disables merging but enables deleting.
    const qsizetype selected = open ? m_browser.selectedSeriesIds().size() : 0;
    const bool reading = open && m_browser.currentValueRow().measurementId != 0;
    for (const char* name :
         {"acShowGraph", "acGenerateProtocol", "acPrint", "acCopyMeasurementToClipboard",
          "acExportCsv"})
        m_actions(QString::fromLatin1(name))->setEnabled(current);
    m_actions("acEdit")->setEnabled(current && !editing);
    m_actions("acMergeMeasurements")->setEnabled(selected >= 2);
    m_actions("acDeleteMeasurement")->setEnabled(selected >= 1);
    m_actions("acMesswertkopieren")->setEnabled(reading);
    m_actions("acDeleteMPoint")->setEnabled(reading);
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
    // Prefers the model's row, as the browser shows it, over a fresh store read.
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

void SeriesOperations::exportCsv() {
    QList<int> ids = m_browser.selectedSeriesIds();
    // With nothing selected, only the current series is exported.
    if (ids.isEmpty() && m_browser.currentSeriesId() != 0)
        ids << m_browser.currentSeriesId();
    if (ids.isEmpty())
        return;
    // The file dialog itself asks before a file the user picks is replaced.
    QString path = support::prompts().chooseSaveFile(tr("CSV-Export"), QString(),
                                                     tr("CSV-Dateien (*.csv)"));
    if (path.isEmpty())
        return;
    // A name without a suffix gets .csv: "report" becomes "report.csv", while "report.txt" is kept
    // as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    try {
        exportSeriesCsv(path, m_dm->store(), ids);
    } catch (const data::FbError&) {
        throw; // told as every database failure of an action
    } catch (const support::Error& error) {
        support::writeLog(error.text());
        support::prompts().message(
            QString(), tr("Die Datei %1 konnte nicht geschrieben werden.").arg(path),
            support::UserPrompts::Icon::Error);
    }
}

void SeriesOperations::startEditing() {
    data::SeriesModel& model = m_dm->seriesModel();
    const int row = model.rowOfId(m_browser.currentSeriesId());
    // A current series the model does not list, where the row is -1, is not edited.
    if (row < 0)
        return;
    model.edit(row);
    m_browser.openCaptionEditor();
}

void SeriesOperations::saveEdit() {
    // The open cell editor is committed first, so its text is part of the posted row.
    m_browser.commitOpenEditor();
    m_dm->seriesModel().post();
}

void SeriesOperations::cancelEdit() {
    m_dm->seriesModel().cancel();
}

bool SeriesOperations::settlePendingEdit() {
    if (!m_dm || !m_dm->seriesModel().isEditing())
        return true;
    // The open cell editor's text is committed before the question, so the pending edit includes
    // it.
    m_browser.commitOpenEditor();
    const int id = m_dm->seriesModel().pendingEdit().measurementId;
    switch (support::prompts().askToSave(
        support::dialogText(QStringLiteral("Confirm")),
        tr("Die Zusatzdaten der Messreihe %1 wurden geändert und noch nicht gespeichert. "
           "Sollen die Änderungen gespeichert werden?")
            .arg(described(m_dm->seriesModel(), id)))) {
    case support::UserPrompts::Answer::Yes: {
        // saved stays false when saveEdit throws; reportFailures has already shown the failure,
        // and the caller stops.
        bool saved = false;
        reportFailures([&] {
            saveEdit();
            saved = true;
        });
        return saved;
    }
    case support::UserPrompts::Answer::No:
        cancelEdit();
        return true;
    // Any other answer keeps the edit and stops the caller.
    default:
        return false;
    }
}

void SeriesOperations::keepPendingEdit(const data::EditRecovery& recovery) {
    if (!m_dm || !m_dm->seriesModel().isEditing())
        return;
    m_browser.commitOpenEditor();
    data::PendingEdit edit = m_dm->seriesModel().pendingEdit();
    // The database name and time are stored with the edit, so offerKeptEdit can match it to a
    // database and show when it was kept.
    edit.databaseName = m_dm->login().databaseName;
    edit.keptAt = QDateTime::currentDateTime();
    // An empty edit is not written, and a failed write is only logged; the edit is cancelled in
    // every case.
    if (!edit.isEmpty() && !recovery.keep(edit))
        support::writeLog(QStringLiteral("cannot keep the unsaved edit in ") + recovery.path());
    m_dm->seriesModel().cancel();
}

void SeriesOperations::offerKeptEdit(const data::EditRecovery& recovery) {
    const std::optional<data::PendingEdit> kept = recovery.read();
    if (!kept || !m_dm)
        return;
    // The edit is offered only on the same database and only for a series the model lists;
    // otherwise resume stays false and nothing is asked.
    const bool listed = kept->databaseName == m_dm->login().databaseName &&
                        m_dm->seriesModel().rowOfId(kept->measurementId) >= 0;
    const bool resume =
        listed && support::prompts().ask(
                      support::dialogText(QStringLiteral("Confirm")),
                      tr("Beim Beenden am %1 waren Änderungen der Zusatzdaten der Messreihe %2 "
                         "nicht gespeichert. Sollen sie wieder aufgenommen werden?")
                          .arg(support::formatDateTime(kept->keptAt),
                               described(m_dm->seriesModel(), kept->measurementId)),
                      support::UserPrompts::Icon::Question) == support::UserPrompts::Answer::Yes;
    // The window closed while the question was open: the program is being ended from outside
    // (logout, shutdown), which closed the question too. Nobody answered; the edit stays kept
    // for the next start.
    if (!m_window->isVisible())
        return;
    if (resume) {
        m_browser.focusSeries(kept->measurementId);
        m_dm->seriesModel().resumeEdit(*kept);
    }
    // Once handled on its own database, the kept edit is discarded whether the answer was Yes or
    // No; an edit kept on another database stays in the file.
    if (kept->databaseName == m_dm->login().databaseName)
        recovery.discard();
}

void SeriesOperations::deleteSelectedSeries() {
    // Deleting ends an edit in progress: the user decides about it first.
    if (!settlePendingEdit())
        return;
    // Nothing is asked when no series is selected, because deleteSeries then returns 0.
    deleteSeries(*m_dm, m_browser.selectedSeriesIds());
}

void SeriesOperations::deleteCurrentValue() {
    if (!settlePendingEdit())
        return;
    deleteValue(*m_dm, m_browser.currentValueRow());
}

void SeriesOperations::editPartners() {
    // The customer and supplier lists are closed while the partner window is open, and reopened
    // afterwards even when the window throws.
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
    // NoUpdate makes the index current without changing the selection.
    view.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    view.edit(index);
    // Only a line edit gets its text selected; any other editor is left as it opened.
    if (auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(index)))
        editor->selectAll();
}

} // namespace series
