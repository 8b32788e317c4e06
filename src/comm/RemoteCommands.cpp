/*
 * Lists the remote log commands in a function-local static built on first use, and asks the user
 * before sending those that carry a confirmation string.
 */
#include "comm/RemoteCommands.h"

#include "support/Language.h"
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
    // Only a Yes answer permits sending; any other answer refuses it.
    return support::prompts().ask(
               support::namedString("strcoQuestion"), support::namedString(command.confirmation),
               support::UserPrompts::Icon::Warning) == support::UserPrompts::Answer::Yes;
}

} // namespace comm
