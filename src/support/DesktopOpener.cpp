#include "support/DesktopOpener.h"

#include "support/EventLog.h"
#include "support/Language.h"
#include "support/UserPrompts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace support {

bool openWithDesktop(const QUrl& url) {
    // The desktop's opener starts for a missing file too, and fails where nobody sees it.
    const bool missing = url.isLocalFile() && !QFileInfo::exists(url.toLocalFile());
    if (!missing && QDesktopServices::openUrl(url))
        return true;
    const QString name =
        url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    writeLog(QStringLiteral("Cannot open ") + name, false);
    prompts().message(
        dialogText(QStringLiteral("Error")),
        namedString(missing ? QStringLiteral("strconofile") : QStringLiteral("strconoopen"))
            .arg(name),
        UserPrompts::Icon::Warning);
    return false;
}

} // namespace support
