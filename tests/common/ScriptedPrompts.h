#pragma once

#include "support/UserPrompts.h"

#include <QApplication>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the program's prompts from lists a test fills in (file choices, questions and
// choices, each used once in order; an empty list answers with cancel) and records every
// message. Installed for the life of the object.
class ScriptedPrompts : public support::UserPrompts {
public:
    struct Message {
        QString caption;
        QString text;
        Icon icon;
    };

    ScriptedPrompts() { support::setPrompts(this); }
    ~ScriptedPrompts() override { support::setPrompts(nullptr); }

    QStringList openFiles;
    QStringList saveFiles;
    QList<Answer> answers;
    QList<int> choices; // for choose(): the index taken, -1 to close
    QList<Message> messages;

    void message(const QString& caption, const QString& text, Icon icon) override {
        messages.append({caption, text, icon});
    }
    Answer ask(const QString& caption, const QString& text, Icon icon, bool withCancel) override {
        messages.append({caption, text, icon});
        return answers.isEmpty() ? (withCancel ? Answer::Cancel : Answer::No) : answers.takeFirst();
    }
    int choose(const QString& caption, const QString& text, const QStringList&) override {
        messages.append({caption, text, Icon::Information});
        return choices.isEmpty() ? -1 : choices.takeFirst();
    }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override {
        return openFiles.isEmpty() ? QString() : openFiles.takeFirst();
    }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override {
        return saveFiles.isEmpty() ? QString() : saveFiles.takeFirst();
    }
};

// Runs `act` once on the next modal window of type T as soon as it is shown (from inside its
// event loop), so a test can inspect and close a dialog that the code under test runs with
// exec(). Watching ends with the object, so a dialog that never came leaves nothing behind.
template <typename T> class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(T*)> act) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, act] {
            auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!window || !window->isVisible())
                return;
            m_timer.stop();
            m_seen = true;
            act(window);
        });
        m_timer.start();
    }
    bool seen() const { return m_seen; }

private:
    QTimer m_timer;
    bool m_seen = false;
};
