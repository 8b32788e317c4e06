#include "support/UserPrompts.h"

#include "support/EventLog.h"

namespace support {
namespace {

class LoggingPrompts : public UserPrompts {
public:
    void message(const QString& caption, const QString& text, Icon) override {
        writeLog(caption.isEmpty() ? text : caption + ": " + text, false);
    }
    Answer ask(const QString& caption, const QString& text, Icon icon, bool) override {
        message(caption, text, icon);
        return Answer::No;
    }
    int choose(const QString& caption, const QString& text, const QStringList&) override {
        message(caption, text, Icon::Information);
        return -1;
    }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
};

UserPrompts* g_prompts = nullptr;
thread_local UserPrompts* t_prompts = nullptr;

} // namespace

UserPrompts& prompts() {
    static LoggingPrompts fallback;
    if (t_prompts)
        return *t_prompts;
    return g_prompts ? *g_prompts : fallback;
}

void setPrompts(UserPrompts* prompts) { g_prompts = prompts; }

void setThreadPrompts(UserPrompts* prompts) { t_prompts = prompts; }

} // namespace support
