/*
 * Switches the interface language through the main window's actions and checks the results. The
 * tabs, action texts, tooltips and an open industry dialog are retranslated, and the choice is
 * stored in settings. F1 and the help entries open the active language's guide, or name it when it
 * is missing or no PDF program exists. Guides quote only captions the interface shows, and the
 * splash and about pictures follow the program folder. OpenedUrls intercepts file and web URLs,
 * and ScriptedPrompts records messages. init() resets folders, settings, language and the temp
 * folder before every test.
 */
#include "ScriptedPrompts.h"
#include "TestSandbox.h"
#include "app/AboutDialog.h"
#include "app/HelpMenu.h"
#include "app/IndustryDialog.h"
#include "app/CommandTabs.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/SplashScreen.h"
#include "support/DesktopOpener.h"
#include "support/Folders.h"
#include "support/Language.h"
#include "support/TranslationCatalogue.h"
#include "support/Settings.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

// Receives every address the program hands to the desktop's default handler.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // pdfViewer: whether the desktop has a program for PDF documents.
    explicit OpenedUrls(bool pdfViewer = true) {
        // Each scheme is routed to open() instead of the system handler: file carries the help
        // PDF, http and https the web entries.
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(scheme, this, "open");
        // The desktop's lookup of a program for a file type always gives pdfViewer, so the test
        // decides whether a PDF viewer exists.
        support::setDesktopTypeLookup([pdfViewer](const QString&) { return pdfViewer; });
    }
    ~OpenedUrls() override {
        // Unset again on destruction, so code after the test reaches the default handlers.
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(scheme);
        support::setDesktopTypeLookup({});
    }
    // Every URL opened while this object lives, in order; the tests compare the whole list.
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class TestLanguages : public QObject {
    Q_OBJECT

private:
    TestSandbox m_sandbox;

    // Flushes posted events; the checks after a language switch rely on this to see it applied.
    static void languageSwitched() { QCoreApplication::sendPostedEvents(); }

    // Gives an empty program folder holding only a maintenance subfolder, so no guide, splash or
    // about picture is found there, and returns its path.
    QString useProgramFolder() {
        const QString folder = m_sandbox.filePath("program");
        QDir(folder).removeRecursively();
        QDir(folder).mkpath("maintenance");
        support::Folders::setProgramDir(folder);
        return folder;
    }

private slots:
    void init() {
        // Every test starts from the build's program folder, no base name, no settings file,
        // German from a de_DE locale and an empty temp folder.
        support::Folders::setProgramDir(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR));
        support::Folders::setProgramBaseName({});
        QFile::remove(support::Settings::filePath());
        support::initialiseLanguage(QLocale("de_DE"));
        QDir(support::Folders::tempDir()).removeRecursively();
        QDir().mkpath(support::Folders::tempDir());
    }

    // Each row gives the action selecting the language, its number as stored in settings, and the
    // texts expected afterwards on the second tab, the chart action and the industry headline.
    void languageActionRetranslatesOpenWindows_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("communicationTab");
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("industryHeading");
        QTest::newRow("English") << "acSetLanguageToEnglish" << 2 << "Communication"
                                 << "Show Chart"
                                 << "Please choose your industry!";
        QTest::newRow("French") << "acSetToN3" << 3 << "Communication"
                                << "Afficher le diagramme"
                                << "Veuillez choisir votre secteur !";
        QTest::newRow("Italian") << "acSetToN4" << 4 << "Comunicazione"
                                 << "Mostra diagramma"
                                 << "Scegliete il vostro settore!";
        QTest::newRow("Spanish") << "acSetToN5" << 5 << "Comunicación"
                                 << "Mostrar diagrama"
                                 << "¡Elija su sector!";
        QTest::newRow("German") << "acSetLanguageToGerman" << 1 << "Kommunikation"
                                << "Zeige Diagramm"
                                << "Bitte wählen Sie Ihre Branchen aus!";
    }
    // Records each action's German caption and hint, switches language, and then compares every
    // action with its table translation in the new language.
    void languageActionRetranslatesOpenWindows() {
        QFETCH(QString, action);
        QFETCH(int, language);
        QFETCH(QString, communicationTab);
        QFETCH(QString, chart);
        QFETCH(QString, industryHeading);
        app::MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The industry dialog is a child of the window and is open during the switch, so it must
        // retranslate as well.
        app::IndustryDialog industries(&window);
        industries.show();
        // The German source texts of every caption and hint; a hint names the action's keys
        // after it.
        const auto keysOf = [](const QAction* each) {
            // Tooltips end with " (" plus the native shortcut plus ")"; this returns that suffix,
            // or an empty string without a shortcut, so it can be chopped off and appended again.
            return each->shortcut().isEmpty()
                       ? QString()
                       : " (" + each->shortcut().toString(QKeySequence::NativeText) + ")";
        };
        // The table key of a German text: itself, or the key whose German text it is (an
        // English source text with a German translation).
        const auto keyOf = [](const QString& germanText) {
            // The MainActions keys are searched for one whose German text equals the given text;
            // the first match wins, and an unmatched text is its own key.
            const support::TranslationCatalogue& catalogue = support::translations();
            for (const QString& key : catalogue.keys("MainActions"))
                if (catalogue.text("MainActions", key, support::German) == germanText)
                    return key;
            return germanText;
        };
        QHash<QAction*, QPair<QString, QString>> german;
        // Captions and hints are read while German is active, with each hint's shortcut suffix
        // chopped off by length.
        for (QAction* each : window.actions().all())
            german.insert(each, {each->text(), each->toolTip().chopped(keysOf(each).size())});
        // For the German row the window first goes to English, and this is checked, so choosing
        // German afterwards is a real change.
        if (language == support::German) {
            window.action("acSetLanguageToEnglish")->trigger();
            languageSwitched();
            QCOMPARE(window.findChild<app::CommandTabs*>()->tabText(1), QString("Communication"));
        }

        QAction* chosen = window.action(action);
        QVERIFY(chosen->isEnabled());
        chosen->trigger();
        languageSwitched();

        // The switch must show in the active language, the checked action, the setting stored as
        // the language number, and the visible texts.
        QCOMPARE(support::activeLanguage(), language);
        QVERIFY(chosen->isChecked());
        QCOMPARE(support::Settings::readString("GENERAL", "activelanguage"),
                 QString::number(language));
        QCOMPARE(window.findChild<app::CommandTabs*>()->tabText(1), communicationTab);
        QCOMPARE(window.action("acShowGraph")->text(), chart);
        QCOMPARE(industries.findChild<QLabel*>("headline")->text(), industryHeading);
        // Every caption and hint shows its table text in the new language; the language names
        // are the same in every language.
        for (QAction* each : window.actions().all()) {
            const auto& [caption, hint] = german.value(each);
            // These actions skip the table lookup below, so they need no MainActions entry.
            if (app::MainActions::languageMenu().contains(each->objectName())) {
                QCOMPARE(each->text(), caption);
                continue;
            }
            // A null translation means no table entry; this is checked first, so the failure names
            // the action.
            QVERIFY2(!support::translate("MainActions", caption).isNull(),
                     qPrintable(each->objectName() + " has no table entry"));
            QCOMPARE(each->text(), support::translate("MainActions", caption));
            // The hint is translated by its key, since a German hint may be the translation of an
            // English source key, and then gets its shortcut suffix back.
            QCOMPARE(each->toolTip(), support::translate("MainActions", keyOf(hint)) + keysOf(each));
        }
    }

    void helpOpensTheDocumentOfTheActiveLanguage_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("shipped");
        // The document is the file expected beside the program; shipped says whether the test
        // creates it; message is the expected text, with %1 for the native path.
        QTest::addColumn<QString>("message");
        QTest::newRow("German") << "acSetLanguageToGerman"
                                << "My Quillbox_ger.pdf" << true << QString();
        QTest::newRow("French") << "acSetToN3"
                                << "My Quillbox_fre.pdf" << true << QString();
        QTest::newRow("Spanish") << "acSetToN5"
                                 << "My Quillbox_spa.pdf" << true << QString();
        // A missing document is named to the user, in the interface language.
        QTest::newRow("English, missing") << "acSetLanguageToEnglish"
                                          << "My Quillbox_eng.pdf" << false
                                          << "The file %1 does not exist.";
    }
    void helpOpensTheDocumentOfTheActiveLanguage() {
        QFETCH(QString, action);
        QFETCH(QString, document);
        QFETCH(bool, shipped);
        QFETCH(QString, message);
        const QString folder = useProgramFolder();
        // The base name contains a space, which must survive into both the file URL and the
        // message.
        support::Folders::setProgramBaseName("My Quillbox");
        // Only an empty file is written; opening is intercepted, so its content is never read.
        if (shipped) {
            QFile pdf(folder + '/' + document);
            QVERIFY(pdf.open(QIODevice::WriteOnly));
        }
        OpenedUrls opened;
        ScriptedPrompts prompts;
        app::MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.action(action)->trigger();
        languageSwitched();
        // Three help requests follow, yet the checks expect exactly two openings, or exactly two
        // messages.
        QTest::keyClick(&window, Qt::Key_F1);
        // openHelp returns false here whether the document was opened or reported missing.
        QVERIFY(!app::HelpMenu::openHelp(0, 0));
        QVERIFY(!app::HelpMenu::openHelp(1, 0));
        if (shipped) {
            QCOMPARE(opened.urls, (QList<QUrl>(2, QUrl::fromLocalFile(folder + '/' + document))));
            QVERIFY(prompts.messages.isEmpty());
        } else {
            QVERIFY(opened.urls.isEmpty());
            QCOMPARE(prompts.messages.size(), 2);
            // The first message names the missing document with native separators, filled into the
            // row's %1.
            QCOMPARE(prompts.messages[0].text,
                     message.arg(QDir::toNativeSeparators(folder + '/' + document)));
        }
    }

    // Without a program for PDF documents, F1 says so and where the guide is.
    void helpWithoutPdfViewerNamesTheGuide() {
        const QString folder = useProgramFolder();
        support::Folders::setProgramBaseName("quillbox");
        support::setActiveLanguage(support::German);
        QFile pdf(folder + "/quillbox_ger.pdf");
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        // false makes the desktop report no PDF program, so no URL may be handed over even though
        // the guide exists.
        OpenedUrls opened(false);
        ScriptedPrompts prompts;
        QVERIFY(!app::HelpMenu::openHelp(0, 0));
        QVERIFY(opened.urls.isEmpty());
        QCOMPARE(prompts.messages.size(), 1);
        // The message mentions PDF and ends with the guide's native path.
        QVERIFY(prompts.messages[0].text.contains("PDF"));
        QVERIFY(prompts.messages[0].text.endsWith(
            QDir::toNativeSeparators(folder + "/quillbox_ger.pdf")));
    }

    // Every caption a guide quotes ("…" or « … ») is a text the interface shows in the guide's
    // language (without its "&" mnemonic); no guide names a folder of the build.
    void userGuidesNameTheButtonsOfTheirLanguage() {
        // One set per language number; index 0 stays unused because languages run from 1 to
        // kLanguageCount.
        QSet<QString> shown[support::kLanguageCount + 1];
        const support::TranslationCatalogue& catalogue = support::translations();
        for (const QString& context : catalogue.contexts())
            for (const QString& key : catalogue.keys(context))
                for (int language = 1; language <= support::kLanguageCount; ++language)
                    shown[language].insert(
                        catalogue.text(context, key, language).remove(u'&').trimmed());
        // Group 1 takes text in straight double quotes, and group 2 text in « » without the spaces
        // inside; the lazy +? stops at the first ».
        static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\"|«\\s*([^»]+?)\\s*»"));
        for (int language = 1; language <= support::kLanguageCount; ++language) {
            // The language suffix without its first character names the Markdown guide, e.g. a
            // suffix "_ger" gives ger.md.
            const QString guide = QStringLiteral(QUILLBOX_TEST_SOURCE_DIR) + "/../docs/userguide/" +
                                  support::languageSuffix(language).mid(1) + ".md";
            QFile file(guide);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(guide));
            const QString text = QString::fromUtf8(file.readAll());
            // A plain substring test: any occurrence of "build/" fails the guide.
            QVERIFY2(!text.contains("build/"), qPrintable(guide));
            for (auto it = quoted.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                // A caption may wrap in the Markdown text.
                const QString caption =
                    (match.captured(1).isEmpty() ? match.captured(2) : match.captured(1))
                        .simplified();
                QVERIFY2(shown[language].contains(caption),
                         qPrintable(guide + ": " + caption));
            }
        }
    }

    // The build ships a user guide for every language beside the program.
    void userGuidesAreShipped() {
        for (int language = 1; language <= support::kLanguageCount; ++language) {
            const QString guide = QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR) + "/quillbox" +
                                  support::languageSuffix(language) + ".pdf";
            QFile file(guide);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(guide));
            // The file must start with the PDF signature and exceed 2000 bytes, so an empty file
            // or a tiny stub fails.
            QVERIFY(file.read(5) == "%PDF-");
            QVERIFY(file.size() > 2000);
        }
    }

    void webEntriesOpenTheirAddresses_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("expected");
        // With no setting the default address is opened; a file: URL is refused, and the same
        // default is used.
        QTest::newRow("default") << QString() << "https://www.verholt.example/quillbox/";
        QTest::newRow("configured") << "https://quillbox.example.org/start"
                                    << "https://quillbox.example.org/start";
        QTest::newRow("not a web address") << "file:///usr/bin/xterm"
                                           << "https://www.verholt.example/quillbox/";
    }
    void webEntriesOpenTheirAddresses() {
        QFETCH(QString, setting);
        QFETCH(QString, expected);
        // A null setting means the row writes nothing, so the default applies.
        if (!setting.isNull())
            support::Settings::writeString("GENERAL", "homepageurl", setting);
        OpenedUrls opened;
        app::MainWindow window;
        window.action("acHomepage")->trigger();
        window.action("acSupport")->trigger();
        window.action("acInternetHelp")->trigger();
        // Only the homepage follows the setting; support and online help open fixed addresses in
        // every row, in trigger order.
        QCOMPARE(opened.urls,
                 (QList<QUrl>{QUrl(expected), QUrl("https://www.verholt.example/quillbox/support/"),
                              QUrl("https://www.verholt.example/quillbox/help/")}));
    }

    void splashPicture_data() {
        QTest::addColumn<QByteArray>("format"); // empty: no splash.jpg
        QTest::addColumn<bool>("own");
        QTest::newRow("own JPEG") << QByteArray("JPEG") << true;
        QTest::newRow("no file") << QByteArray() << false;
        // PNG data under the .jpg name counts like no file: the built-in picture is shown.
        QTest::newRow("PNG named .jpg") << QByteArray("PNG") << false;
    }
    void splashPicture() {
        QFETCH(QByteArray, format);
        QFETCH(bool, own);
        const QString folder = useProgramFolder();
        if (!format.isEmpty()) {
            QImage picture(300, 200, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            QVERIFY(picture.save(folder + "/maintenance/splash.jpg", format.constData()));
        }
        app::SplashScreen splash;
        // The window keeps this size and stays frameless whatever picture it shows.
        QCOMPARE(splash.size(), QSize(1255, 880));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        const QSize shown = splash.picture()->pixmap().size();
        // An own picture keeps its 300×200 size rather than being scaled to the window.
        QCOMPARE(shown, own ? QSize(300, 200) : app::SplashScreen::builtInPicture().size());
        QVERIFY(!shown.isEmpty());
        // Nothing may be left in the temp folder that init() emptied.
        QCOMPARE(
            QDir(support::Folders::tempDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList());
    }

    void aboutShowsItsPictureAndClosesOnAClick() {
        app::AboutDialog about;
        QCOMPARE(about.size(), QSize(500, 402));
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // The picture label has the dialog's size, 500×402.
        QCOMPARE(about.picture()->pixmap().size(), QSize(500, 402));
        QVERIFY(about.version()->isVisible());
        QCOMPARE(about.version()->text(), QStringLiteral("v " QUILLBOX_VERSION));
        // A left click inside the picture closes the dialog.
        QTest::mouseClick(about.picture(), Qt::LeftButton, {}, QPoint(250, 300));
        QVERIFY(!about.isVisible());

        // In an empty program folder the dialog still opens, but its picture label has a null
        // pixmap.
        useProgramFolder(); // no about picture here
        app::AboutDialog empty;
        empty.show();
        QVERIFY(QTest::qWaitForWindowExposed(&empty));
        QVERIFY(empty.picture()->pixmap().isNull());
    }
};

QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"
