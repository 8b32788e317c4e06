/*
 * Checks the tab-separated clipboard texts built from a series and from one value row, and the two
 * main-window actions that put them on the clipboard. Each test sets the default QLocale first,
 * because numbers and dates follow it. cleanup puts the C locale back, so no test inherits
 * another's region. The action test wires app::MainActions and series::SeriesOperations to a
 * FakeBrowser, whose current series and value decide what is copied.
 */
#include "SeriesTestSupport.h"

#include "app/MainActions.h"
#include "series/ClipboardText.h"
#include "series/ui/SeriesOperations.h"
#include "support/RegionalFormat.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

using data::MValue;
using data::Series;

namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Builds one value row with fixed units, "%" for the value and "°C" for the temperature, so only
// time, position and the two readings vary; mval or mtemp may be a null QVariant to get an empty
// field.
data::ValueRow valueRow(const QDateTime& at, int pos, const QVariant& mval, const QVariant& mtemp) {
    data::ValueRow row;
    row.setValue(MValue::MEASUREMENTID, 7);
    row.setValue(MValue::POS, pos);
    row.setValue(MValue::MDATE, at);
    row.setValue(MValue::MVAL, mval);
    row.setValue(MValue::MTEMP, mtemp);
    row.setValue(MValue::UNIT, QStringLiteral("%"));
    row.setValue(MValue::UNITTEMP, QStringLiteral("°C"));
    return row;
}

} // namespace

// The clipboard texts of a series and of a value row in the user's regional format, and the
// two actions putting them on the clipboard.
class TestClipboard : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void numbers_data();
    void numbers();
    void seriesText();
    void valueTextAtMidnightShowsTheDateOnly();
    void actionsFillTheClipboard();
};

void TestClipboard::numbers_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("three decimals") << kEnglish << QVariant(0.1234) << "0.123";
    QTest::newRow("rounded up") << kEnglish << QVariant(2.0005) << "2.001";
    QTest::newRow("thousands en") << kEnglish << QVariant(1000.0) << "1,000";
    QTest::newRow("thousands de") << kGerman << QVariant(1000.0) << "1.000";
    QTest::newRow("decimal comma") << kGerman << QVariant(12.5) << "12,5";
    QTest::newRow("decimal point") << kEnglish << QVariant(12.5) << "12.5";
    QTest::newRow("grouped with decimals") << kGerman << QVariant(1234567.25) << "1.234.567,25";
    QTest::newRow("leading zero") << kEnglish << QVariant(0.5) << "0.5";
    QTest::newRow("zero") << kEnglish << QVariant(0.0) << "0";
    QTest::newRow("rounds to a whole") << kEnglish << QVariant(0.9996) << "1";
    QTest::newRow("negative") << kGerman << QVariant(-3.25) << "-3,25";
    // -0.0004 rounds to zero and is written "0", not "-0".
    QTest::newRow("negative rounding to zero") << kEnglish << QVariant(-0.0004) << "0";
    // A null value gives an empty text, which leaves an empty field in the row.
    QTest::newRow("null") << kEnglish << QVariant() << "";
}

void TestClipboard::numbers() {
    QFETCH(QLocale, locale);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QLocale::setDefault(locale);
    QCOMPARE(series::clipboardNumber(value), text);
}

void TestClipboard::seriesText() {
    QLocale::setDefault(kEnglish);
    data::SeriesRow series;
    series.setValue(Series::MEASUREMENTID, 42);
    series.setValue(Series::SERIENNUMMER, QStringLiteral("12\t34"));
    series.setValue(Series::CAPTION1, QStringLiteral("Hall\t3"));
    series.setValue(Series::CAPTION2, QStringLiteral("Beam"));
    series.setValue(Series::SORTE, QStringLiteral("Spruce"));
    series.setValue(Series::SENSOR, QStringLiteral("HM1"));
    const QDateTime start(QDate(2024, 1, 2), QTime(0, 0));
    const QDateTime end(QDate(2024, 1, 2), QTime(14, 5, 9));
    series.setValue(Series::STARTTIME, start);
    series.setValue(Series::ENDTIME, end);
    // The value 1000 + pos / 8.0 is 1000.125 at POS 1 and 1031.25 at POS 250; the English locale
    // writes them "1,000.125" and "1,031.25".
    QList<data::ValueRow> values;
    for (int pos = 1; pos <= 250; ++pos)
        values << valueRow(end.addSecs(pos), pos, 1000 + pos / 8.0, 20.5);

    const QString text = series::seriesClipboardText(series, values);
    QVERIFY(text.endsWith("\r\n"));
    const QStringList lines = text.split("\r\n");
    // Three header lines and 250 value lines, each ended by CR LF: 254 lines where an editor
    // counts the empty one after the last line end.
    QCOMPARE(lines.size(), 254);
    QCOMPARE(lines.last(), QString());
    QCOMPARE(lines[0], QString("ID\tSerial number\tCaption1\tCaption2\tCaption3\tSort\tSensor\t"
                               "Start\tEnd"));
    // The tab inside the serial number is removed, so "12\t34" becomes "1234". The start lies at
    // midnight and shows only its date in M/d/yy form, while the end keeps its time.
    QCOMPARE(lines[1], "42\t1234\tHall\t3\tBeam\t\tSpruce\tHM1\t" +
                           start.date().toString("M/d/yy") + "\t" + support::formatDateTime(end));
    QCOMPARE(lines[2], QString("Date\tPos\tHum\tE Hum\tTemp\tE Temp"));
    QCOMPARE(lines[3], support::formatDateTime(end.addSecs(1)) + "\t1\t1,000.125\t%\t20.5\t°C");
    QVERIFY(lines[252].startsWith(support::formatDateTime(end.addSecs(250)) + "\t250\t1,031.25\t"));
    // Two line feeds never stand together, so no line ends in a bare line feed followed by an
    // empty line.
    QVERIFY(!text.contains('\n' + QString("\n")));
}

void TestClipboard::valueTextAtMidnightShowsTheDateOnly() {
    QLocale::setDefault(kGerman);
    const QDateTime midnight(QDate(2023, 12, 24), QTime(0, 0));
    // At exactly midnight the date-time is written as the date alone. The null temperature leaves
    // an empty field between "%" and "°C".
    QCOMPARE(series::valueClipboardText(valueRow(midnight, 3, 17.25, QVariant())),
             QString("24.12.23\t3\t17,25\t%\t\t°C"));
    // One second past midnight brings the time back, seconds included. The whole numbers 1 and 2
    // are written without decimals.
    const QString later = series::valueClipboardText(valueRow(midnight.addSecs(1), 3, 1, 2));
    QCOMPARE(later, QString("24.12.23 00:00:01\t3\t1\t%\t2\t°C"));
}

void TestClipboard::actionsFillTheClipboard() {
    QLocale::setDefault(kEnglish);
    SeriesDatabase db;
    // Reading i has the value 10 + i and comes one minute after the reading before it, so POS 1
    // holds 10 and POS 250 holds 259.
    QList<Reading> readings;
    for (int i = 0; i < 250; ++i)
        readings << Reading{db.at(12, 0).addSecs(60 * i), 10.0 + i};
    const int id = db.addSeries(readings, "A", "SN\t9");
    QWidget window;
    app::MainActions actions(&window);
    FakeBrowser browser;
    series::SeriesOperations operations(
        [&](const QString& name) { return actions.get(name); }, browser, &window);
    operations.setDataModule(&db.dm());
    QClipboard* clipboard = QGuiApplication::clipboard();

    clipboard->setText("before");
    actions.get("acCopyMeasurementToClipboard")->trigger(); // no current series: unchanged
    QCOMPARE(clipboard->text(), QString("before"));

    browser.current = id;
    actions.get("acCopyMeasurementToClipboard")->trigger();
    const QStringList lines = clipboard->text().split("\r\n");
    QCOMPARE(lines.size(), 254);
    // The tab in the serial number "SN\t9" is dropped here too.
    QVERIFY(lines[1].startsWith(QString::number(id) + "\tSN9\tfirst "));
    // Fields 1 and 2 of a value line are its position and its value.
    QCOMPARE(lines[3].section('\t', 1, 2), QString("1\t10"));
    QCOMPARE(lines[252].section('\t', 1, 2), QString("250\t259"));

    // POS 17 is reading i = 16, so its value is 10 + 16 = 26.
    browser.value = {id, 17};
    actions.get("acMesswertkopieren")->trigger();
    QCOMPARE(clipboard->text(), support::formatDateTime(db.at(12, 16)) + "\t17\t26\t%\t20\t°C");
}

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
