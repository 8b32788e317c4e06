/*
 * Runs protocol generation for one series through ExcelProtocol. Each produced file is opened in
 * the desktop's default application. A support::Error is shown in an error message box instead of
 * propagating to the caller.
 */
#include "output/ui/GenerateProtocol.h"

#include "output/ExcelProtocol.h"
#include "output/ProtocolGenerator.h"
#include "support/Error.h"
#include "support/UserPrompts.h"

#include <QDesktopServices>
#include <QUrl>

namespace output::ui {

// Factory passed to ExcelProtocol; the generator's callback turns a path into a local file URL and
// returns whether the desktop could open it.
std::unique_ptr<ExcelApplication> startProtocolGenerator() {
    return std::make_unique<ProtocolGenerator>(
        [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
}

void generateProtocol(data::DataModule& module, int currentSeriesId,
                      std::function<void(int measurementId)> returnToRow) {
    ExcelProtocol protocol(module, &startProtocolGenerator);
    protocol.setReturnToRow(std::move(returnToRow));
    try {
        protocol.generateProtocol(currentSeriesId);
    } catch (const support::Error& error) {
        support::prompts().message(support::dialogText(QStringLiteral("Error")), error.text(),
                                   support::UserPrompts::Icon::Error);
    }
}

} // namespace output::ui
