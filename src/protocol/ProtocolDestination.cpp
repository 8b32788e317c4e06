#include "protocol/ProtocolDestination.h"

#include "support/Error.h"
#include "support/Folders.h"
#include "support/Language.h"
#include "support/Settings.h"
#include "support/UserPrompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace protocol {
namespace {

const QString kGeneral = QStringLiteral("GENERAL");
const QString kFolderKey = QStringLiteral("PROTOCOLFOLDER");

// The path to save under: the default one, or what the user chose when it is taken; empty
// when the user cancelled.
QString chooseTarget(const QString& proposed) {
    if (!QFileInfo::exists(proposed))
        return proposed;
    const int choice =
        support::prompts().choose(support::dialogText(QStringLiteral("Confirm")),
                                  support::namedString(QStringLiteral("strcoprotocolexists"))
                                      .arg(QDir::toNativeSeparators(proposed)),
                                  {support::namedString(QStringLiteral("strcoreplace")),
                                   support::namedString(QStringLiteral("strcosaveas"))});
    if (choice == 0)
        return proposed;
    if (choice != 1)
        return {};
    // The file dialog itself asks before a file the user picks is replaced.
    QString chosen = support::prompts().chooseSaveFile(
        support::namedString(QStringLiteral("strcosaveas")), proposed,
        support::namedString(QStringLiteral("strcoworkbookfilter")));
    if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".xlsx");
    return chosen;
}

} // namespace

QString protocolFolder() {
    const QString stored = support::Settings::readString(kGeneral, kFolderKey).trimmed();
    return stored.isEmpty() ? support::Folders::documentsDir() + QStringLiteral("/Quillbox")
                            : QDir::cleanPath(stored);
}

QString deliverWorkbook(const QString& generated) {
    const QString folder = protocolFolder();
    if (!QDir().mkpath(folder))
        throw support::Error(QStringLiteral("Cannot create the folder %1").arg(folder));
    const QString target =
        chooseTarget(folder + QLatin1Char('/') + QFileInfo(generated).fileName());
    if (target.isEmpty()) {
        QFile::remove(generated);
        return {};
    }
    const QString chosenFolder = QFileInfo(target).absolutePath();
    if (QDir::cleanPath(chosenFolder) != folder)
        support::Settings::writeString(kGeneral, kFolderKey, chosenFolder);
    // Beside the target first, then renamed over it: a failed copy leaves the old file whole.
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!QFile::copy(generated, partial))
        throw support::Error(QStringLiteral("Cannot write %1").arg(partial));
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw support::Error(QStringLiteral("Cannot write %1").arg(target));
    }
    QFile::remove(generated);
    return target;
}

} // namespace protocol
