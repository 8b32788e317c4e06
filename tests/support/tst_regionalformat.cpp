// Date-time texts in the user's regional format, for every language's usual locale: written
// without a time-zone remnant, read back to the same moment, two-digit years in the right
// century.
#include "support/RegionalFormat.h"

#include <QLocale>
#include <QtTest>

class TestRegionalFormat : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void dateTimesRoundTrip_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("text");
        const QDateTime afternoon(QDate(2031, 3, 5), QTime(14, 22, 10));
        QTest::newRow("German, 2031") << "de_DE" << afternoon << "05.03.31 14:22:10";
        QTest::newRow("US, 2031") << "en_US" << afternoon << "3/5/31 2:22:10\u202FPM";
        QTest::newRow("French") << "fr_FR" << afternoon << "05/03/2031 14:22:10";
        QTest::newRow("Italian") << "it_IT" << afternoon << "05/03/31 14:22:10";
        QTest::newRow("Spanish: no brackets of a time zone")
            << "es_ES" << afternoon << "5/3/31 14:22:10";
        QTest::newRow("German, 1999") << "de_DE" << QDateTime(QDate(1999, 12, 31), QTime(23, 0))
                                      << "31.12.99 23:00:00";
        QTest::newRow("German, 2000") << "de_DE" << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 1))
                                      << "01.01.00 00:00:01";
    }
    void dateTimesRoundTrip() {
        QFETCH(QString, locale);
        QFETCH(QDateTime, value);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(locale));
        const QString written = support::formatDateTime(value);
        // The AM/PM separator differs between Qt's locale data versions.
        QCOMPARE(QString(written).replace(u'\u202F', u' '), QString(text).replace(u'\u202F', u' '));
        QCOMPARE(support::parseDateTime(written), value);
    }

    // At midnight the written text is the date alone; the grid's text keeps the time.
    void midnight() {
        QLocale::setDefault(QLocale("es_ES"));
        const QDateTime midnight(QDate(2024, 3, 6), QTime(0, 0));
        QCOMPARE(support::formatDateTime(midnight), QString("6/3/24"));
        QCOMPARE(support::formatFullDateTime(midnight), QString("6/3/24 0:00:00"));
        QCOMPARE(support::parseDateTime("6/3/24"), midnight);
    }
};

QTEST_GUILESS_MAIN(TestRegionalFormat)
#include "tst_regionalformat.moc"
