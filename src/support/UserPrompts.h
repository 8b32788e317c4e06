#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QTextStream;

namespace support {

// Every question or message the program puts to the user goes through this interface; the
// GUI answers with dialogs, tests with recorded answers.
class UserPrompts {
public:
    enum class Icon { Information, Warning, Error, Question };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~UserPrompts() = default;
    virtual void message(const QString& caption, const QString& text, Icon icon) = 0;
    virtual Answer ask(const QString& caption, const QString& text, Icon icon,
                       bool withCancel = false) = 0;
    virtual QString chooseOpenFile(const QString& caption, const QString& folder,
                                   const QString& filter) = 0;
    virtual QString chooseSaveFile(const QString& caption, const QString& folder,
                                   const QString& filter) = 0;
    // A question about unsaved changes with the buttons Save (Yes, the default), Discard (No)
    // and Cancel (Cancel, also for closing the box).
    virtual Answer askToSave(const QString& caption, const QString& text) {
        return ask(caption, text, Icon::Question, true);
    }
    // A message with a button per choice (the first one the default) and a button that
    // closes it; returns the index of the choice taken, -1 for closing. Prompts that offer no
    // choices take the default one.
    virtual int choose(const QString&, const QString&, const QStringList& choices) {
        return choices.isEmpty() ? -1 : 0;
    }
};

// Prompts for work nobody watches (a worker thread, the command line, no window yet): every
// message and question goes to `show`, questions are answered with No, choices and file
// choices with nothing.
class UnattendedPrompts : public UserPrompts {
public:
    using Show = std::function<void(const QString& caption, const QString& text, Icon icon)>;
    explicit UnattendedPrompts(Show show) : m_show(std::move(show)) {}
    // The command line's prompts: each message on a line of `stream`, "caption: text".
    static UnattendedPrompts writingTo(QTextStream& stream);

    void message(const QString& caption, const QString& text, Icon icon) override {
        m_show(caption, text, icon);
    }
    Answer ask(const QString& caption, const QString& text, Icon icon, bool) override {
        m_show(caption, text, icon);
        return Answer::No;
    }
    int choose(const QString& caption, const QString& text, const QStringList&) override {
        m_show(caption, text, Icon::Information);
        return -1;
    }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }

private:
    Show m_show;
};

// The prompts in use: the GUI installs its dialogs at start; without any, messages are
// logged and questions answered with No.
UserPrompts& prompts();
void setPrompts(UserPrompts* prompts);
// Prompts for the calling thread only, in place of the process-wide ones (nullptr: the
// process-wide ones again): a worker thread's messages must not open dialogs on it.
void setThreadPrompts(UserPrompts* prompts);

// Puts prompts in use for its lifetime and restores the ones in use before.
class PromptsScope {
public:
    explicit PromptsScope(UserPrompts* prompts) : m_previous(&support::prompts()) {
        setPrompts(prompts);
    }
    ~PromptsScope() { setPrompts(m_previous); }
    PromptsScope(const PromptsScope&) = delete;
    PromptsScope& operator=(const PromptsScope&) = delete;

private:
    UserPrompts* m_previous;
};

} // namespace support
