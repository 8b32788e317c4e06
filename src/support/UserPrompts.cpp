#include "support/UserPrompts.h"

#include "support/EventLog.h"

namespace support {
namespace {

UserPrompts* g_prompts = nullptr;
thread_local UserPrompts* t_prompts = nullptr;

} // namespace

UserPrompts& prompts() {
    static UnattendedPrompts fallback([](const QString& caption, const QString& text, auto) {
        writeLog(caption.isEmpty() ? text : caption + ": " + text, false);
    });
    if (t_prompts)
        return *t_prompts;
    return g_prompts ? *g_prompts : fallback;
}

void setPrompts(UserPrompts* prompts) { g_prompts = prompts; }

void setThreadPrompts(UserPrompts* prompts) { t_prompts = prompts; }

} // namespace support
