/*
 * Chooses the prompts in use: the calling thread's if set, else the process-wide ones, else a
 * fallback that logs each message. It also builds the unattended prompts that write each message
 * as one line of a stream.
 */
#include "support/UserPrompts.h"

#include "support/EventLog.h"

#include <QTextStream>

namespace support {
namespace {

UserPrompts* g_prompts = nullptr;
thread_local UserPrompts* t_prompts = nullptr;

} // namespace

UnattendedPrompts UnattendedPrompts::writingTo(QTextStream& stream) {
    return UnattendedPrompts([&stream](const QString& caption, const QString& text, Icon) {
        stream << (caption.isEmpty() ? text : caption + ": " + text) << Qt::endl;
    });
}

UserPrompts& prompts() {
    static UnattendedPrompts fallback([](const QString& caption, const QString& text, auto) {
        writeLog(caption.isEmpty() ? text : caption + ": " + text, false);
    });
    // The thread's own prompts are checked first, so a worker thread that set them never reaches
    // the process-wide dialogs.
    if (t_prompts)
        return *t_prompts;
    return g_prompts ? *g_prompts : fallback;
}

void setPrompts(UserPrompts* prompts) { g_prompts = prompts; }

void setThreadPrompts(UserPrompts* prompts) { t_prompts = prompts; }

} // namespace support
