/*
 * Runs the protocol generator from the main window and shows its results to the user.
 * generateProtocol builds an ExcelProtocol around startProtocolGenerator as its factory, and each
 * generator made there gets offerProtocol as its callback. offerProtocol delivers the generated
 * workbook, then offers to open the file or its folder. Errors are shown as message boxes on both
 * levels: in the callback for delivery, and around generateProtocol for everything else.
 */
#include "protocol/ui/GenerateProtocol.h"

#include "protocol/ExcelProtocol.h"
#include "protocol/ProtocolDestination.h"
#include "protocol/ProtocolGenerator.h"
#include "support/DesktopOpener.h"
#include "support/Error.h"
#include "support/Language.h"
#include "support/UserPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace protocol {
namespace {

// Saves the workbook in the protocol folder, tells where, and offers to open it or its folder.
bool offerProtocol(const QString& generated) {
    QString path;
    try {
        // An empty path means the user cancelled delivery. A support::Error is shown below.
        path = deliverWorkbook(generated);
    } catch (const support::Error& error) {
        support::prompts().message(support::dialogText(QStringLiteral("Error")), error.text(),
                                   support::UserPrompts::Icon::Error);
        // Every path of this function returns true, including this error path, so a delivery
        // failure is reported only through the message box.
        return true;
    }
    if (path.isEmpty())
        return true; // the user cancelled
    const int choice =
        support::prompts().choose(support::dialogText(QStringLiteral("Information")),
                                  support::namedString(QStringLiteral("strcoprotocolwritten"))
                                      .arg(QDir::toNativeSeparators(path)),
                                  {support::namedString(QStringLiteral("strcoopenprotocol")),
                                   support::namedString(QStringLiteral("strcoopenfolder"))});
    // Index 0 opens the workbook and index 1 opens its folder; any other result, such as closing
    // the dialog, opens nothing.
    if (choice == 0)
        support::openWithDesktop(QUrl::fromLocalFile(path));
    else if (choice == 1)
        support::openWithDesktop(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    return true;
}

} // namespace

std::unique_ptr<ExcelApplication> startProtocolGenerator() {
    return std::make_unique<ProtocolGenerator>(&offerProtocol);
}

void generateProtocol(data::DataModule& module, int currentSeriesId,
                      std::function<void(int measurementId)> returnToRow) {
    // The generator is started through this factory, so every run of the protocol ends in
    // offerProtocol.
    ExcelProtocol protocol(module, &startProtocolGenerator);
    protocol.setReturnToRow(std::move(returnToRow));
    try {
        protocol.generateProtocol(currentSeriesId);
    } catch (const support::Error& error) {
        support::prompts().message(support::dialogText(QStringLiteral("Error")), error.text(),
                                   support::UserPrompts::Icon::Error);
    }
}

} // namespace protocol
