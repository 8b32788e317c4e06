/*
 * Drives app::DialogPrompts through support::prompts() with real QMessageBox and QFileDialog
 * windows, and plays the user's part from zero-delay timers. Each test creates an
 * app::DialogPrompts, queues a callback, and then makes the blocking prompt call. The callback
 * runs inside the dialog's own modal loop. It finds the dialog through
 * QApplication::activeModalWidget(), records what the dialog shows, and presses a button or key.
 * The callback must be queued before the call, because the call returns only after the dialog has
 * closed.
 */
#include "app/DialogPrompts.h"
#include "support/Language.h"

#include "TestSandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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
        // A zero-delay single shot runs on the first pass of the next event loop, which is the
        // modal loop of the box opened right after, so press() must be called before the prompt.
        QTimer::singleShot(0, [button, seenText] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // QVERIFY here returns only from the lambda, which is why the lambda returns void; the
            // failure is still recorded against the running test.
            QVERIFY(box);
            // Title and text are joined with '|' so one comparison checks both, e.g.
            // "CONFIRMATION|Sure?".
            if (seenText)
                *seenText = box->windowTitle() + '|' + box->text();
            // button() gives null for a standard button the box lacks, so the row that presses
            // Cancel also asks for the question with withCancel set.
            box->button(button)->click();
        });
    }

private slots:
    // Each row holds the standard button to press, whether Cancel is offered, and the Answer
    // expected, all stored as int so no enum type has to be registered for QTest.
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

    // Converts the fetched ints back to the button and compares ask()'s Answer as int, so one
    // table covers Yes, No and Cancel.
    void answers() {
        QFETCH(int, button);
        QFETCH(bool, withCancel);
        QFETCH(int, answer);
        app::DialogPrompts prompts;
        QString seen;
        press(QMessageBox::StandardButton(button), &seen);
        // ask() blocks in the box's loop until the queued press() lambda clicks the button.
        QCOMPARE(int(support::prompts().ask("CONFIRMATION", "Sure?",
                                            support::UserPrompts::Icon::Question, withCancel)),
                 answer);
        // seen is filled before the click closes the box, so it is set by the time ask() has
        // returned.
        QCOMPARE(seen, QString("CONFIRMATION|Sure?"));
    }

    // A message without a caption is titled after its kind, in the interface language.
    void messagesWaitForOk_data() {
        // The caption column holds the expected window title; the message is then shown with an
        // empty caption.
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("caption");
        QTest::newRow("German information")
            << int(support::German) << int(support::UserPrompts::Icon::Information)
            << "Information";
        QTest::newRow("German error")
            << int(support::German) << int(support::UserPrompts::Icon::Error) << "Fehler";
        QTest::newRow("French warning")
            << int(support::French) << int(support::UserPrompts::Icon::Warning) << "Avertissement";
    }
    // Enter answers a question with Yes (a deletion is confirmed with Enter), with and without
    // a Cancel button.
    void enterAnswersYes_data() {
        // Only withCancel varies; the expected answer is Yes in both rows.
        QTest::addColumn<bool>("withCancel");
        QTest::newRow("yes/no") << false;
        QTest::newRow("yes/no/cancel") << true;
    }
    void enterAnswersYes() {
        QFETCH(bool, withCancel);
        app::DialogPrompts prompts;
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // The key goes to the box itself, not to a button, so the answer depends on which
            // button the box treats as default.
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(support::prompts().ask("CONFIRMATION", "Delete?",
                                        support::UserPrompts::Icon::Question, withCancel),
                 support::UserPrompts::Answer::Yes);
    }

    // Unsaved changes: Save (the default, Enter), Discard, Cancel (also Escape).
    void askToSave_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button"); // empty: press the key
        QTest::addColumn<int>("answer");
        // The key rows leave the button name empty; the button rows give key 0, which is not used,
        // and name the button by its untranslated dialog text key.
        QTest::newRow("enter saves") << int(Qt::Key_Return) << QString()
                                     << int(support::UserPrompts::Answer::Yes);
        QTest::newRow("escape cancels") << int(Qt::Key_Escape) << QString()
                                        << int(support::UserPrompts::Answer::Cancel);
        // Discard maps to Answer::No, the same value as No in a yes/no question.
        QTest::newRow("discard") << 0 << "Discard" << int(support::UserPrompts::Answer::No);
        QTest::newRow("cancel") << 0 << "Cancel" << int(support::UserPrompts::Answer::Cancel);
    }
    // A button's text in the interface language, without its mnemonic.
    static QString buttonText(const char* key) {
        // dialogText gives the key's text in the interface language; dropping every '&' keeps the
        // comparison independent of the mnemonic.
        return support::dialogText(QString::fromLatin1(key)).remove(u'&');
    }
    void askToSave() {
        QFETCH(int, key);
        QFETCH(QString, button);
        QFETCH(int, answer);
        app::DialogPrompts prompts;
        QStringList buttons;
        // Captures by reference are valid because askToSave() blocks until this lambda has run.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // The texts are collected before any key or click, so the full set is seen even though
            // the box then closes.
            for (QAbstractButton* each : box->buttons())
                buttons << each->text().remove(u'&');
            if (button.isEmpty()) {
                QTest::keyClick(box, Qt::Key(key));
                return;
            }
            // Buttons are matched by translated text, so the row names stay the same in every
            // interface language.
            for (QAbstractButton* each : box->buttons())
                if (each->text().remove(u'&') == buttonText(button.toLatin1().constData()))
                    each->click();
        });
        QCOMPARE(int(support::prompts().askToSave("Confirm", "Save?")), answer);
        // Both lists are sorted, so the test fixes which three buttons appear but not their order.
        QStringList expected{buttonText("Save"), buttonText("Discard"), buttonText("Cancel")};
        expected.sort();
        buttons.sort();
        QCOMPARE(buttons, expected);
    }

    void messagesWaitForOk() {
        QFETCH(int, language);
        QFETCH(int, icon);
        QFETCH(QString, caption);
        // The language is set before the DialogPrompts is built and before the message is shown.
        support::setActiveLanguage(language);
        app::DialogPrompts prompts;
        QString seen;
        press(QMessageBox::Ok, &seen);
        support::prompts().message(QString(), "Done", support::UserPrompts::Icon(icon));
        // German is restored before the checks, because a failing QCOMPARE returns early and would
        // leave the next row in another language.
        support::setActiveLanguage(support::German);
        QCOMPARE(seen, caption + "|Done");
        // An empty expected caption could match a box with no title, so the row itself must name
        // one.
        QVERIFY(!caption.isEmpty());
    }

    // The file dialogs start where the last file was chosen, also after a restart.
    void fileDialogsStartInTheFolderUsedLast() {
        TestSandbox sandbox;
        // The first dialog is expected to open in documents, and the second in logs, the folder of
        // the file chosen through the first.
        QDir().mkpath(sandbox.filePath("logs"));
        QDir().mkpath(sandbox.filePath("documents"));
        const QString chosen = sandbox.filePath("logs/saved.txt");
        // The file is created empty so that it exists when the open dialog accepts it.
        QFile(chosen).open(QIODevice::WriteOnly);
        QStringList started; // the folder each dialog opened in
        // answer(file) queues one response: record the start folder, then accept file, or cancel
        // when file is empty.
        const auto answer = [&started](const QString& file) {
            QTimer::singleShot(0, [&started, file] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                // canonicalFilePath resolves links and "..", so the comparison holds where the
                // sandbox path runs through a symbolic link.
                started << QFileInfo(dialog->directory().absolutePath()).canonicalFilePath();
                if (file.isEmpty()) {
                    dialog->reject();
                } else {
                    // selectFile puts the path into the dialog, so accepting returns it as the
                    // choice.
                    dialog->selectFile(file);
                    QMetaObject::invokeMethod(dialog, "accept"); // protected in QFileDialog
                }
            });
        };
        {
            // This DialogPrompts is destroyed at the end of the block, so the next one can learn
            // the last folder only from what outlived the object.
            app::DialogPrompts prompts;
            answer(chosen);
            QCOMPARE(prompts.chooseOpenFile("Open", QString(), "*"), chosen);
        }
        app::DialogPrompts restarted;
        // The second dialog is cancelled: it still records where it opened, and chooseOpenFile
        // returns an empty string.
        answer(QString());
        QCOMPARE(restarted.chooseOpenFile("Open", QString(), "*"), QString());
        const QString documents = QFileInfo(sandbox.filePath("documents")).canonicalFilePath();
        const QString logs = QFileInfo(sandbox.filePath("logs")).canonicalFilePath();
        QCOMPARE(started, (QStringList{documents, logs}));
    }
};

QTEST_MAIN(TestDialogPrompts)
#include "tst_dialogprompts.moc"
