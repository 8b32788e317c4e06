/*
 * Opens a URL through QDesktopServices and, when a local file is missing or no handler takes it,
 * writes the name to the event log and warns the user with the catalogue's texts. desktopOpensType
 * asks xdg-mime for the default program of a type and of each ancestor Qt's MIME database knows,
 * unless a replacement lookup was set.
 */
#include "support/DesktopOpener.h"

#include "support/EventLog.h"
#include "support/Language.h"
#include "support/UserPrompts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace support {
namespace {

// Milliseconds one xdg-mime query may run; a slower query counts as naming no program.
constexpr int kLookupMs = 5000;

std::function<bool(const QString&)>& typeLookup() {
    // Shared by setDesktopTypeLookup and desktopOpensType; empty until a lookup is set.
    static std::function<bool(const QString&)> lookup;
    return lookup;
}

// The desktop file xdg-mime names as the default program of one MIME type; empty for none.
QString defaultProgram(const QString& xdgMime, const QString& mimeType) {
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForFinished(kLookupMs)) {
        // A timed-out query is killed and then waited for, so no process is left running.
        query.kill();
        query.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

} // namespace

bool desktopOpensType(const QString& mimeType) {
    if (typeLookup())
        return typeLookup()(mimeType);
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true;
    // The type itself is asked first, then its ancestors, so a type with no default of its own
    // still counts when a type it derives from has one; an unknown type is asked alone.
    QStringList types{mimeType};
    const QMimeType known = QMimeDatabase().mimeTypeForName(mimeType);
    if (known.isValid())
        types += known.allAncestors();
    for (const QString& type : std::as_const(types))
        if (!defaultProgram(xdgMime, type).isEmpty())
            return true;
    return false;
}

void setDesktopTypeLookup(std::function<bool(const QString& mimeType)> lookup) {
    typeLookup() = std::move(lookup);
}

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
