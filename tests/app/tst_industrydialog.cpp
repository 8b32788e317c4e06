/*
 * Checks app::IndustryDialog: exec() returns p when the button named branche<p> is clicked, and 0
 * when the dialog is closed without a choice. The dialog also has a fixed size, six same-sized
 * buttons that each carry an icon, and a German title.
 */
#include "TestSandbox.h"
#include "app/IndustryDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestIndustryDialog : public QObject {
    Q_OBJECT

private:
    TestSandbox m_sandbox;

private slots:
    void eachButtonReturnsItsProfile_data() {
        QTest::addColumn<int>("profile");
        // Rows are named after captions().at(p - 1), so captions() must list at least six entries
        // in button order.
        for (int p = 1; p <= 6; ++p)
            QTest::newRow(qPrintable(app::IndustryDialog::captions().at(p - 1))) << p;
    }
    void eachButtonReturnsItsProfile() {
        QFETCH(int, profile);
        app::IndustryDialog form;
        // With form as the context object, the click runs inside exec()'s loop and is dropped if
        // form is already gone.
        QTimer::singleShot(0, &form, [&form, profile] {
            form.findChild<QPushButton*>(QStringLiteral("branche%1").arg(profile))->click();
        });
        QCOMPARE(form.exec(), profile);
    }

    void closingWithoutAChoiceGivesZero() {
        app::IndustryDialog form;
        // Closing a modal dialog rejects it, so exec() is expected to return 0.
        QTimer::singleShot(0, &form, &QDialog::close);
        QCOMPARE(form.exec(), 0);
    }

    void layoutAsDesigned() {
        app::IndustryDialog form;
        QCOMPARE(form.size(), QSize(807, 612));
        const auto buttons = form.findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 6);
        for (const QPushButton* button : buttons) {
            QCOMPARE(button->size(), QSize(177, 182));
            QVERIFY(!button->icon().isNull());
        }
        QCOMPARE(form.windowTitle(), QString("Bitte wählen Sie Ihre Branche aus"));
    }
};

QTEST_MAIN(TestIndustryDialog)
#include "tst_industrydialog.moc"
