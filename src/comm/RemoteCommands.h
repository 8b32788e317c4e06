#pragma once

#include <QList>
#include <QString>

namespace comm {

// A remote log command: the main window action that gives it, the two characters sent to the
// instrument (lower case for manual logs, upper case for automatic logs) and, for the delete
// commands, the named string of the Yes/No question asked first.
struct RemoteCommand {
    QString action;
    QString command;
    QString confirmation; // empty: sent without asking
};

// The six commands in the order of their buttons.
const QList<RemoteCommand>& remoteCommands();

// Asks the question the command needs (through support::prompts(), in the active language);
// true when it may be sent.
bool confirmRemoteCommand(const RemoteCommand& command);

} // namespace comm
