/*
 * Checks the program's translations: how TranslationCatalogue reads its text format (a "[Context]"
 * line, a key line, bare or quoted, then indented lines of a two-letter language code and a quoted
 * text), how lookups fall back to German, the built-in tables, named strings, dialog and Qt button
 * texts, the start language, a view.sil file beside the program, and the language-dependent file
 * names. Language numbers run 1 German, 2 English, 3 French, 4 Italian, 5 Spanish. init() runs
 * before every test and resets the program folder, base name, translations and active language, so
 * a test that changes them leaves nothing behind for the next.
 */
#include "TestSandbox.h"
#include "support/Folders.h"
#include "support/Language.h"
#include "support/Settings.h"
#include "support/TranslationCatalogue.h"

#include <QFile>
#include <QtTest>

using support::TranslationCatalogue;

class TestLanguage : public QObject {
    Q_OBJECT

private:
    TestSandbox m_sandbox;

    // Writes into the sandbox's program folder, which the caller must create first; Truncate drops
    // any earlier content.
    void writeViewSil(const QByteArray& text) {
        QFile file(m_sandbox.filePath("program/view.sil"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

private slots:
    void init() {
        // Points the program folder at the compile-time QUILLBOX_TEST_PROGRAM_DIR so the built-in
        // texts load from there rather than from a folder an earlier test set.
        support::Folders::setProgramDir(QStringLiteral(QUILLBOX_TEST_PROGRAM_DIR));
        support::Folders::setProgramBaseName({});
        // Reloads after any test that loaded a view.sil, then makes German active as the common
        // starting state.
        support::loadTranslations();
        support::setActiveLanguage(support::German);
    }

    void catalogueTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("expected");
        // German "Ja", an empty Spanish text and an Italian text; the empty Spanish (5) and the
        // absent French (3) both fall back to the German "Ja".
        const QString named = "[C]\nstrA\n  de \"Ja\"\n  es \"\"\n  it \"Sì\"\n";
        QTest::newRow("german") << named << "strA" << 1 << "Ja";
        QTest::newRow("empty translation") << named << "strA" << 5 << "Ja";
        QTest::newRow("missing translation") << named << "strA" << 3 << "Ja";
        // A quoted key with no German line: asking for German returns the key text itself, and a
        // tab indent and CRLF ending are read like blanks and LF.
        const QString quoted = "[C]\n\"Grafik\"\n\ten \"Chart\"\r\n";
        QTest::newRow("source text is German") << quoted << "Grafik" << 1 << "Grafik";
        QTest::newRow("tab indent, CRLF") << quoted << "Grafik" << 2 << "Chart";
        QTest::newRow("escapes, trailing blank") << "[C]\nx\n  de \"a\\tb \\\"c\\\"\\\\ \"\n"
                                                 << "x" << 1 << "a\tb \"c\"\\ ";
        // Two German lines join with a newline, keeping the second line's leading blank; Italian
        // (4) is absent, so the joined German comes back.
        QTest::newRow("repeated line adds a line")
            << "[C]\nlist\n  de \"a=b\"\n  de \" c = d\"\n  en \"x\"\n"
            << "list" << 4 << "a=b\n c = d";
        // Lines starting with #, at the top or indented, and empty lines are skipped.
        QTest::newRow("comments and blank lines")
            << "# c\n[C]\n\n  # note\nk\n  # note\n  es \"uno\"\n"
            << "k" << 5 << "uno";
        // A second block for the same key replaces only the languages it names: English becomes
        // "new" while German stays "alt" in the next row.
        QTest::newRow("later text replaces per language")
            << "[C]\nk\n  de \"alt\"\n  en \"old\"\n[C]\nk\n  en \"new\"\n"
            << "k" << 2 << "new";
        QTest::newRow("later text keeps other languages")
            << "[C]\nk\n  de \"alt\"\n  en \"old\"\n[C]\nk\n  en \"new\"\n"
            << "k" << 1 << "alt";
    }
    void catalogueTexts() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(int, language);
        QFETCH(QString, expected);
        TranslationCatalogue catalogue;
        // merge returns one message per unreadable line; an empty list means every line was read,
        // and the second argument names the source in those messages.
        QCOMPARE(catalogue.merge(text, "t"), QStringList());
        QCOMPARE(catalogue.text("C", key, language), expected);
    }

    void unreadableLinesAreSkippedAndReported() {
        TranslationCatalogue catalogue;
        // Eight lines fail: the language line before any key, the unclosed "[C", the unknown code
        // xx, the unquoted text, the unterminated quote, the key with a blank, the text after a
        // quoted key, and the unknown escape \q; only the German "gut" is kept.
        const QStringList problems = catalogue.merge("  en \"orphan\"\n[C\n"
                                                     "[C]\nk\n  xx \"what\"\n  en missing quotes\n"
                                                     "  en \"open\n  de \"gut\"\n"
                                                     "bad key\n\"a\" b\n  en \"bad \\q\"\n",
                                                     "view.sil");
        QCOMPARE(problems.size(), 8);
        QVERIFY(problems.first().startsWith("view.sil:1: "));
        QCOMPARE(catalogue.text("C", "k", 1), QString("gut"));
        // No English line for k was accepted, so English falls back to the German "gut".
        QCOMPARE(catalogue.text("C", "k", 2), QString("gut"));
        // An unknown key gives a null string, not merely an empty one.
        QVERIFY(catalogue.text("C", "unknown", 1).isNull());
        // namedString finds k though no context is given.
        QVERIFY(catalogue.namedString("k", 1) == "gut");
    }

    // The built-in tables must merge without a single problem message.
    void builtInTablesAreCompleteAndReadable() {
        const QStringList problems = support::loadTranslations();
        QCOMPARE(problems, QStringList());
        const TranslationCatalogue& catalogue = support::translations();
        QVERIFY(catalogue.contexts().contains("MainActions"));
        // An entry translated into one language must be translated into all; an entry with
        // German only is German in every language on purpose.
        for (const QString& context : catalogue.contexts()) {
            for (const QString& key : catalogue.keys(context)) {
                // ownText gives a language's own text without the German fallback, so a
                // German-only entry counts 0 here and a full one 4; any count from 1 to 3 fails
                // the test naming context and key.
                int translated = 0;
                for (int language = 2; language <= 5; ++language)
                    translated += !catalogue.ownText(context, key, language).isEmpty();
                if (translated != 0 && translated != 4)
                    QFAIL(qPrintable(QString("[%1] %2 lacks translations").arg(context, key)));
            }
        }
    }

    // The Spanish strcoError row expects the German text, an entry with German only; strcoQuestion
    // is empty in English, and an unknown name gives an empty string.
    void namedStringsInEveryLanguage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("duplicate, French")
            << "strcomessunghere" << 3 << "Séries de mesures impossible à lire en DB";
        QTest::newRow("duplicate, Spanish")
            << "strcomessunghere" << 5
            << "Serie de mediciones está presente, imposible de leerlo en el banco de datos";
        QTest::newRow("delete, Italian trailing blank")
            << "IDS_60" << 4 << "Vuole veramente cancellare la misurazione? ";
        QTest::newRow("database, English")
            << "strERR_DB_OPEN" << 2 << "The Database could not be opened.";
        QTest::newRow("German only in Spanish")
            << "strcoError" << 5
            << "Excelvorlage ist nicht vorhanden. Excelexport kann nicht gestartet werden.";
        QTest::newRow("axis, Italian") << "strTEMPAXISCAPTION" << 4 << "Temperatura";
        QTest::newRow("no question caption") << "strcoQuestion" << 2 << "";
        QTest::newRow("data folder") << "strappdatadir" << 3 << "tarsel view";
        QTest::newRow("copy header")
            << "strcocopyheader2" << 2 << "Date\tPos\tHum\tE Hum\tTemp\tE Temp";
        QTest::newRow("unknown") << "strNoSuchString" << 1 << "";
    }
    void namedStringsInEveryLanguage() {
        QFETCH(QString, name);
        QFETCH(int, language);
        QFETCH(QString, expected);
        // The explicit-language overload and, after setActiveLanguage, the active-language
        // overload must agree.
        QCOMPARE(support::namedString(name, language), expected);
        support::setActiveLanguage(language);
        QCOMPARE(support::namedString(name), expected);
    }

    void unitConversionTableIsTheSameInEveryLanguage() {
        // The unit list has 23 newline-separated entries; the same joined text must come back for
        // languages 2 to 5.
        const QStringList german = support::namedString("strunitconvertlist", 1).split('\n');
        QCOMPARE(german.size(), 23);
        QCOMPARE(german.first(), QString("° C= °C"));
        QCOMPARE(german.at(15), QString("Ugl bois   % = EMC Bois"));
        QCOMPARE(german.last(), QString("˜aF Testl % =abs. Feuchte Testliner"));
        for (int language = 2; language <= 5; ++language)
            QCOMPARE(support::namedString("strunitconvertlist", language), german.join('\n'));
    }

    void dialogTextsFollowTheLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("noToAll");
        QTest::newRow("German") << 1 << "&Ja"
                                << "&Abbrechen"
                                << "Alle &Nein";
        // English "Cancel" is expected as "&Abort", taken as the catalogue states it.
        QTest::newRow("English") << 2 << "&Yes"
                                 << "&Abort"
                                 << "N&o to All";
        QTest::newRow("Spanish") << 5 << "&Sí"
                                 << "&Cancelar"
                                 << "N&o a todo";
    }
    void dialogTextsFollowTheLanguage() {
        QFETCH(int, language);
        QFETCH(QString, yes);
        QFETCH(QString, cancel);
        QFETCH(QString, noToAll);
        // Switching the language also changes what QCoreApplication::translate returns in the
        // QPlatformTheme context, checked on the next lines.
        support::setActiveLanguage(language);
        QCOMPARE(support::dialogText("Yes"), yes);
        // Qt's own message box buttons ask the installed translator.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "N&o to All"), noToAll);
    }

    // With no stored value a German locale (de_DE, de_AT, de_CH) gives 1 and any other gives 2;
    // stored values 0, "abc" and 9 fall outside 1 to 5 and are treated as absent, while " 5 " is
    // read despite its blanks.
    void languageAtStart_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("first start, de_DE") << QString() << "de_DE" << 1 << "1";
        QTest::newRow("first start, de_AT") << QString() << "de_AT" << 1 << "1";
        QTest::newRow("first start, de_CH") << QString() << "de_CH" << 1 << "1";
        QTest::newRow("first start, fr_FR") << QString() << "fr_FR" << 2 << "2";
        QTest::newRow("first start, en_US") << QString() << "en_US" << 2 << "2";
        QTest::newRow("zero") << "0"
                              << "de_DE" << 1 << "1";
        QTest::newRow("not a number") << "abc"
                                      << "it_IT" << 2 << "2";
        QTest::newRow("out of range") << "9"
                                      << "de_CH" << 1 << "1";
        QTest::newRow("stored Italian") << "4"
                                        << "de_DE" << 4 << "4";
        QTest::newRow("stored Spanish") << " 5 "
                                        << "en_US" << 5 << "5";
    }
    void languageAtStart() {
        QFETCH(QString, stored);
        QFETCH(QString, locale);
        QFETCH(int, expected);
        QFETCH(QString, storedAfter);
        // Removes the settings file so the no-value rows start with no entry at all.
        QFile::remove(support::Settings::filePath());
        if (!stored.isNull())
            support::Settings::writeString("GENERAL", "activelanguage", stored);
        QCOMPARE(support::initialiseLanguage(QLocale(locale)), expected);
        QCOMPARE(support::activeLanguage(), expected);
        // Whatever language was chosen is written back to the settings as its number in text.
        QCOMPARE(support::Settings::readString("GENERAL", "activelanguage"), storedAfter);
    }

    void viewSilOverridesBuiltInTexts() {
        QVERIFY(QDir().mkpath(m_sandbox.filePath("program")));
        support::Folders::setProgramDir(m_sandbox.filePath("program"));
        // Its one unreadable line is "broken line", a key with a blank, so loadTranslations
        // reports exactly one problem.
        writeViewSil("[app::MainWindow]\nstrcoQuestion\n  de \"Frage\"\n  en \"Question\"\n"
                     "IDS_60\n  es \"¿Borrar?\"\n  it \"\"\n"
                     "[MainActions]\n\"Zeige Diagramm\"\n  fr \"Courbe\"\nbroken line\n");

        QCOMPARE(support::loadTranslations().size(), 1);
        QCOMPARE(support::namedString("strcoQuestion", 1), QString("Frage"));
        QCOMPARE(support::namedString("strcoQuestion", 2), QString("Question"));
        // French is absent in view.sil, so the fallback uses view.sil's German "Frage", not the
        // built-in German.
        QCOMPARE(support::namedString("strcoQuestion", 3), QString("Frage"));
        QCOMPARE(support::namedString("IDS_60", 5), QString("¿Borrar?"));
        // The empty Italian in view.sil removes the built-in Italian, so Italian falls back to
        // German.
        QCOMPARE(support::namedString("IDS_60", 4),
                 QString("Wollen Sie die Messung wirklich löschen?"));
        // French, which view.sil does not name for IDS_60, keeps its built-in text.
        QCOMPARE(support::namedString("IDS_60", 3),
                 QString("Voulez-vous vraiment effacer la mesure ?"));
        support::setActiveLanguage(support::French);
        QCOMPARE(QCoreApplication::translate("MainActions", "Zeige Diagramm"), QString("Courbe"));

        // Without view.sil the built-in texts stand, and the language is still chosen.
        QVERIFY(QFile::remove(m_sandbox.filePath("program/view.sil")));
        // With the settings gone the en_GB locale decides; initialiseLanguage reloads the texts,
        // so the built-in empty German strcoQuestion and English chart caption return.
        QFile::remove(support::Settings::filePath());
        QCOMPARE(support::initialiseLanguage(QLocale("en_GB")), 2);
        QCOMPARE(support::namedString("strcoQuestion", 1), QString(""));
        QCOMPARE(QCoreApplication::translate("MainActions", "Zeige Diagramm"),
                 QString("Show Chart"));
    }

    void fileNamesFollowTheProgramFile_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("helpName");
        // A blank in the program's base name becomes an underscore in the template name but stays
        // in the help file name.
        QTest::newRow("blank, German") << "My Quillbox" << 1 << "My_Quillbox_ger"
                                       << "My Quillbox_ger.pdf";
        QTest::newRow("blank, Italian") << "My Quillbox" << 4 << "My_Quillbox_ita"
                                        << "My Quillbox_ita.pdf";
        QTest::newRow("plain, French") << "quillbox" << 3 << "quillbox_fre"
                                       << "quillbox_fre.pdf";
        QTest::newRow("plain, English") << "quillbox" << 2 << "quillbox_eng"
                                        << "quillbox_eng.pdf";
        QTest::newRow("plain, Spanish") << "quillbox" << 5 << "quillbox_spa"
                                        << "quillbox_spa.pdf";
    }
    void fileNamesFollowTheProgramFile() {
        QFETCH(QString, program);
        QFETCH(int, language);
        QFETCH(QString, templateName);
        QFETCH(QString, helpName);
        const QString folder = m_sandbox.filePath("Program Files/Quillbox");
        support::Folders::setProgramDir(folder);
        support::Folders::setProgramBaseName(program);
        // Suffixes are ger, eng, fre, ita, spa for languages 1 to 5.
        const QString suffix = support::languageSuffix(language);
        QCOMPARE(support::commonFileName(), folder + '/' + program);
        QCOMPARE(support::templateFileWithSuffix(suffix), templateName);
        QCOMPARE(support::helpFileName(language), folder + '/' + helpName);
        // helpFileName(language) and fileNameWithSuffix(suffix + ".pdf") must give the same full
        // path.
        QCOMPARE(support::fileNameWithSuffix(suffix + ".pdf"), folder + '/' + helpName);
    }
};

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
