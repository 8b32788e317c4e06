#include "app/StatusTexts.h"

#include "import/ImportSummary.h"

#include <QCoreApplication>

namespace app {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("app::ConnectionStatus", text);
}

} // namespace

QString connectionStateText(const comm::ReaderState& state) {
    using Phase = comm::ReaderState::Phase;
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
    return tr("Keine Verbindung – %1").arg(state.reason);
}

QString transferSummaryText(const importer::ImportReport& report, const QString& failure) {
    QString text = tr("Übertragung: %1").arg(importer::summaryText(report));
    if (!failure.isEmpty())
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
