#include "comm/RemoteCommands.h"

#include "support/UserPrompts.h"

namespace comm {

const QList<RemoteCommand>& remoteCommands() {
    static const QList<RemoteCommand> commands{
        {"acSendAllAutoLogs", "&S", {}},
        {"acSendLastAutoLog", "&L", {}},
        {"acDeleteAllAutoLogs", "&C", "strcodeleteautologs"},
        {"acSendAllManuellLogs", "&s", {}},
        {"acSendlastmanuallog", "&l", {}},
        {"acDeleteAllManuellLogs", "&c", "strcodeletemanlogs"},
    };
    return commands;
}

bool confirmRemoteCommand(const RemoteCommand& command) {
    if (command.confirmation.isEmpty())
        return true;
    return support::prompts().ask(remoteCommandString("strcoQuestion"),
                                  remoteCommandString(command.confirmation),
                                  support::UserPrompts::Icon::Warning) ==
           support::UserPrompts::Answer::Yes;
}

// German texts until the named strings of every language are available; the question's caption
// has no built-in text.
QString remoteCommandString(const QString& key) {
    if (key == QLatin1String("strcodeleteautologs"))
        return QStringLiteral("Wollen Sie wirklich alle Auto Logs löschen?");
    if (key == QLatin1String("strcodeletemanlogs"))
        return QStringLiteral("Wollen Sie wirklich alle manuellen Logs löschen?");
    return {};
}

} // namespace comm
