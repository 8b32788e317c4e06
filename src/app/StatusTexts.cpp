/*
 * Builds the status bar's sentences from reader and import state. Each goes through tr(), so the
 * active language's translation replaces the German source text. Counts are passed as tr's %n
 * argument, so the noun takes the singular or plural form that fits the number.
 */
#include "app/StatusTexts.h"

#include "import/ImportSummary.h"

namespace app {

QString StatusTexts::connectionState(const comm::ReaderState& state) {
    using Phase = comm::ReaderState::Phase;
    switch (state.phase) {
    case Phase::Waiting:
        return tr("%1: bereit, wartet auf das Messgerät").arg(state.where);
    case Phase::Receiving:
        // %n takes state.lines and picks the plural form; %1 is then filled with state.where.
        return tr("%1: empfängt – %n Zeilen", nullptr, state.lines).arg(state.where);
    case Phase::Settling:
        return tr("%1: %n Zeilen empfangen, Import in %2 s", nullptr, state.lines)
            .arg(state.where)
            .arg(state.secondsLeft);
    case Phase::Connecting:
        return tr("%1: verbindet …").arg(state.where);
    case Phase::Failed:
        break;
    }
    // Failed leaves the switch and ends here, as does any phase the switch does not name, and the
    // reason is shown.
    return tr("Keine Verbindung – %1").arg(state.reason);
}

QString StatusTexts::transferSummary(const importer::ImportReport& report,
                                     const QString& failure) {
    QString text = tr("Übertragung: %1").arg(importer::summaryText(report));
    // The failure follows a dash only when there is one; otherwise the transfer summary stands
    // alone.
    if (!failure.isEmpty())
        text += QStringLiteral(" – ") + failure;
    return text;
}

QString StatusTexts::importSummary(const importer::ImportReport& report) {
    return tr("Import: %1").arg(importer::summaryText(report));
}

QString StatusTexts::importRunning() {
    return tr("Import läuft…");
}

QString StatusTexts::importProgress(const importer::ImportProgress& progress) {
    // Each total with its own singular or plural form.
    return tr("Import: %1 von %n Messreihen", nullptr, progress.seriesTotal)
               .arg(progress.seriesDone) +
           tr(", %1 von %n Messwerten", nullptr, int(progress.readingsTotal))
               .arg(progress.readingsDone);
}

QString StatusTexts::importCancelling() {
    return tr("Import wird abgebrochen…");
}

QString StatusTexts::aggregateProgress(int done, int total) {
    // total picks the plural form and done fills %1, e.g. "3 von 40 Messreihen".
    return tr("Mittelwerte werden berechnet: %1 von %n Messreihen", nullptr, total).arg(done);
}

QString StatusTexts::commandNotSent() {
    return tr("Befehl nicht gesendet: keine Verbindung zum Messgerät");
}

QString StatusTexts::noDatabase() {
    return tr("Keine Datenbank geöffnet");
}

} // namespace app
