#include "app/DialogPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

// The running program's prompts: questions and messages become message boxes whose buttons
// give the answer.
class TestDialogPrompts : public QObject {
    Q_OBJECT

private:
    // Presses a button of the message box that is about to open.
    static void press(QMessageBox::StandardButton button, QString* seenText = nullptr) {
        QTimer::singleShot(0, [button, seenText] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            if (seenText)
                *seenText = box->windowTitle() + '|' + box->text();
            box->button(button)->click();
        });
    }

private slots:
    void answers_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("withCancel");
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(QMessageBox::Yes) << false
                             << int(support::UserPrompts::Answer::Yes);
        QTest::newRow("no") << int(QMessageBox::No) << false
                            << int(support::UserPrompts::Answer::No);
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << true
                                << int(support::UserPrompts::Answer::Cancel);
    }

    void answers() {
        QFETCH(int, button);
        QFETCH(bool, withCancel);
        QFETCH(int, answer);
        app::DialogPrompts prompts;
        QString seen;
        press(QMessageBox::StandardButton(button), &seen);
        QCOMPARE(int(support::prompts().ask("CONFIRMATION", "Sure?",
                                            support::UserPrompts::Icon::Question, withCancel)),
                 answer);
        QCOMPARE(seen, QString("CONFIRMATION|Sure?"));
    }

    void messagesWaitForOk() {
        app::DialogPrompts prompts;
        QString seen;
        press(QMessageBox::Ok, &seen);
        support::prompts().message(QString(), "Done", support::UserPrompts::Icon::Information);
        QVERIFY(seen.endsWith("|Done"));
    }
};

QTEST_MAIN(TestDialogPrompts)
#include "tst_dialogprompts.moc"
