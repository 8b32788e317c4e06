/*
 * Turns the reader client's connection state and an import report into status-bar sentences in the
 * active language. The local tr translates under the context "app::ConnectionStatus" and passes a
 * count for Qt's %n plural forms, so free functions can translate without a QObject.
 */
#include "app/ConnectionStatus.h"

#include <QCoreApplication>

namespace app {
namespace {

QString tr(const char* text, const char* disambiguation = nullptr, int n = -1) {
    return QCoreApplication::translate("app::ConnectionStatus", text, disambiguation, n);
}

} // namespace

QString connectionStateText(const comm::ReaderState& state) {
    using Phase = comm::ReaderState::Phase;
    // Failed breaks out of the switch, so it shares the "no connection" sentence below with any
    // phase value the switch does not name.
    switch (state.phase) {
    case Phase::Waiting:
        return tr("%1: bereit, wartet auf das Messgerät").arg(state.where);
    case Phase::Receiving:
        return tr("%1: empfängt – %2 Zeilen").arg(state.where).arg(state.lines);
    case Phase::Settling:
        return tr("%1: %2 Zeilen empfangen, Import in %3 s")
            .arg(state.where)
            .arg(state.lines)
            .arg(state.secondsLeft);
    case Phase::Connecting:
        return tr("%1: verbindet …").arg(state.where);
    case Phase::Failed:
        break;
    }
    // Only this sentence shows state.reason; the other phases show where, the line count and,
    // while settling, the seconds left.
    return tr("Keine Verbindung – %1").arg(state.reason);
}

QString transferSummaryText(const importer::ImportReport& report, const QString& failure) {
    // Each count with its own singular or plural form.
    QString text = report.series.isEmpty()
                       ? tr("Übertragung: keine Messreihe empfangen")
                       : tr("Übertragung: %n Messreihen empfangen", nullptr,
                            int(report.series.size())) +
                             tr(", %n gespeichert", nullptr, report.storedCount()) +
                             tr(", %n abgelehnt (schon vorhanden)", nullptr, report.refusedCount());
    // A failed import adds its own error. The connection failure is added only when no series
    // arrived and the import did not fail, so only one cause is appended. For example, no series,
    // no import error and failure "timeout" give "Übertragung: keine Messreihe empfangen –
    // timeout".
    if (report.failed())
        text += QStringLiteral(" – ") + tr("Import abgebrochen: %1").arg(report.error);
    else if (report.series.isEmpty() && !failure.isEmpty())
        text += QStringLiteral(" – ") + failure;
    return text;
}

QString commandNotSentText() {
    return tr("Befehl nicht gesendet: keine Verbindung zum Messgerät");
}

QString noDatabaseText() {
    return tr("Keine Datenbank geöffnet");
}

} // namespace app
