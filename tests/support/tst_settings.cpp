/*
 * Checks Settings, an INI file at Settings::filePath inside the sandbox, and the helpers around
 * it: integer reading with a default, text storage per section, file permissions limited to the
 * owner, IniFile's encoding guess and case-insensitive lookups, VersionInfo for present and absent
 * files, and how Folders::programDirFor chooses the program folder. Tests that depend on a clean
 * start remove the settings file first.
 */
#include "TestSandbox.h"
#include "support/Folders.h"
#include "support/IniFile.h"
#include "support/Settings.h"
#include "support/VersionInfo.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using support::Settings;


class TestSettings : public QObject {
    Q_OBJECT

private:
    TestSandbox m_sandbox;

private slots:
    // Only a decimal integer with an optional sign counts; "abc", "0x10" and an empty value all
    // give the default 7.
    void integersFallBackToTheirDefault_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("missing") << QString() << 7;
        QTest::newRow("number") << "12" << 12;
        QTest::newRow("negative") << "-3" << -3;
        QTest::newRow("not a number") << "abc" << 7;
        QTest::newRow("hexadecimal") << "0x10" << 7;
        QTest::newRow("empty") << "" << 7;
    }
    void integersFallBackToTheirDefault() {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        // Starting without a file makes the "missing" row truly have no entry.
        QFile::remove(Settings::filePath());
        if (!stored.isNull())
            Settings::writeString("GENERAL", "DEBUG", stored);
        QCOMPARE(Settings::readInteger("GENERAL", "DEBUG", 7), expected);
    }

    void valuesAreStoredAsTextInTheirSection() {
        // An integer is written as its decimal text, read back as "3" through a separate IniFile.
        Settings::writeInteger("INTERFACE", "PORT", 3);
        Settings::writeString("GENERAL", "USER", "sysdba");
        QVERIFY(Settings::filePath().startsWith(m_sandbox.path()));
        const support::IniFile stored(Settings::filePath());
        QCOMPARE(stored.readString("INTERFACE", "PORT"), QString("3"));
        QCOMPARE(stored.readString("GENERAL", "USER"), QString("sysdba"));
    }

    // The settings hold the database password and the instrument's access string: writing a
    // value, and every start of the program (restrictAccess) even without writing, leave the
    // file to its owner.
    void settingsFileIsForTheUserAlone_data() {
        // Qt's permission flags, as hexadecimal digits owner, user, group, other; the "user"
        // digit tells what this process may do and is not compared.
        QTest::addColumn<int>("before"); // of the existing file, -1 for none
        QTest::addColumn<bool>("writes"); // a value, or only restrictAccess()
        QTest::addColumn<int>("after");   // -1: no file
        // Qt's owner digit 4 is read, 2 write, 1 execute: 0x6644 (owner rw, group r, other r)
        // becomes 0x6000, and 0x7744 keeps the owner's execute bit as 0x7000; the last row shows
        // restrictAccess creates no file.
        QTest::newRow("new file") << -1 << true << 0x6000;
        QTest::newRow("readable by all") << 0x6644 << true << 0x6000;
        QTest::newRow("group writable") << 0x6664 << true << 0x6000;
        QTest::newRow("private") << 0x6600 << true << 0x6000;
        QTest::newRow("owner bits kept") << 0x7744 << true << 0x7000;
        QTest::newRow("start: readable by all") << 0x6644 << false << 0x6000;
        QTest::newRow("start: owner bits kept") << 0x7764 << false << 0x7000;
        QTest::newRow("start: private") << 0x6600 << false << 0x6000;
        QTest::newRow("start: no file") << -1 << false << -1;
    }
    void settingsFileIsForTheUserAlone() {
        QFETCH(int, before);
        QFETCH(bool, writes);
        QFETCH(int, after);
        const QString path = Settings::filePath();
        QFile::remove(path);
        // A file with the wanted permissions is made by writing one value first and then setting
        // them.
        if (before >= 0) {
            Settings::writeString("GENERAL", "USER", "sysdba");
            QVERIFY(QFile::setPermissions(path, QFile::Permissions(before)));
        }
        if (writes)
            Settings::writeString("GENERAL", "PASSWD", "geheim");
        else
            Settings::restrictAccess();
        QCOMPARE(QFile::exists(path), after >= 0);
        if (after < 0)
            return;
        // The mask 0x7077 drops the user digit, which reflects this process, and keeps owner,
        // group and other.
        QCOMPARE(QFile::permissions(path) & QFile::Permissions(0x7077), QFile::Permissions(after));
        QCOMPARE(Settings::readString("GENERAL", "USER", "sysdba"), QString("sysdba"));
    }

    // Files written on Windows: UTF-8 where it is valid, else Windows-1252 (not Latin-1, whose
    // 0x80-0x9F are control characters).
    void iniFileReadsUtf8OrWindows1252_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("value");
        // The same four characters as UTF-8 multi-byte sequences and as single Windows-1252 bytes;
        // 0x80, 0x84, 0x93 and 0xFC cannot stand alone in UTF-8, so the second row is read as
        // Windows-1252.
        QTest::newRow("UTF-8") << QByteArray("\xE2\x82\xAC \xE2\x80\x9Equote\xE2\x80\x9C \xC3\xBC")
                               << QString::fromUtf8("€ „quote“ ü");
        QTest::newRow("Windows-1252")
            << QByteArray("\x80 \x84quote\x93 \xFC") << QString::fromUtf8("€ „quote“ ü");
    }
    void iniFileReadsUtf8OrWindows1252() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, value);
        const QString path = m_sandbox.filePath("encoded.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // CRLF line endings, as on Windows.
        file.write("[GENERAL]\r\ntext=" + bytes + "\r\n");
        file.close();
        QCOMPARE(support::IniFile(path).readString("GENERAL", "text"), value);
    }

    void iniFileReadsCaseInsensitivelyWithDefaults() {
        const QString path = m_sandbox.filePath("defines.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A ';' comment, a mixed-case section and key with blanks around '=', and a value "x1"
        // that is not an integer.
        file.write("; comment\r\n[General]\r\nHeaderColor = 255\r\nbad=x1\r\n");
        file.close();
        const support::IniFile ini(path);
        // Section and key match regardless of case and the blanks around the value are dropped,
        // giving 255.
        QCOMPARE(ini.readInteger("GENERAL", "headercolor", 1), 255);
        QCOMPARE(ini.readInteger("GENERAL", "bad", 5), 5);
        QCOMPARE(ini.readString("OTHER", "x", "dflt"), QString("dflt"));
        // A file that does not exist reports exists() false and every read returns its default.
        const support::IniFile missing(m_sandbox.filePath("absent.ini"));
        QVERIFY(!missing.exists());
        QCOMPARE(missing.readInteger("GENERAL", "headercolor", 15985366), 15985366);
    }

    void versionOfExistingAndMissingFiles() {
        support::VersionInfo info;
        info.setFileName(QCoreApplication::applicationFilePath());
        // The test executable itself yields three version strings, the third of the form n.n.n.n.
        QCOMPARE(info.versionStrings().size(), 3);
        static const QRegularExpression fourNumbers("^\\d+\\.\\d+\\.\\d+\\.\\d+$");
        QVERIFY(fourNumbers.match(info.versionStrings().at(2)).hasMatch());
        info.setFileName(m_sandbox.filePath("no-such-program"));
        // Naming a file that does not exist clears both the file name and the version strings.
        QVERIFY(info.fileName().isEmpty());
        QVERIFY(info.versionStrings().isEmpty());
    }

    // A build tree holds the program files beside the executable; an installed /usr/bin/quillbox
    // finds them in /usr/share/quillbox.
    void programFolderBesideOrInstalled_data() {
        // Each row builds its folders under its own root named after the data tag, so rows never
        // see each other's folders.
        QTest::addColumn<QStringList>("folders"); // below the sandbox; the executable in bin
        QTest::addColumn<QString>("expected");
        QTest::newRow("build tree") << QStringList{"bin/maintenance"} << "bin";
        QTest::newRow("build tree beside an install")
            << QStringList{"bin/maintenance", "share/quillbox/maintenance"} << "bin";
        QTest::newRow("installed") << QStringList{"bin", "share/quillbox/maintenance"}
                                   << "share/quillbox";
        QTest::newRow("neither") << QStringList{"bin"} << "bin";
    }
    void programFolderBesideOrInstalled() {
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        const QString root = m_sandbox.filePath(QTest::currentDataTag());
        for (const QString& folder : folders)
            QVERIFY(QDir().mkpath(root + '/' + folder));
        // bin wins when bin/maintenance exists, even beside an install; share/quillbox is chosen
        // only when it has maintenance and bin does not; with neither, bin is kept.
        QCOMPARE(support::Folders::programDirFor(root + "/bin"), root + '/' + expected);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
