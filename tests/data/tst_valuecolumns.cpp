#include "DataTestSupport.h"

#include "data/DataModule.h"
#include "data/ValueColumns.h"

#include <QtTest>

#include <algorithm>
#include <numeric>

using namespace data;

// Value rows held by typed column give back what the rows of QVariants give, and order rows as
// a comparison of those values does: nulls first, then numbers, times and texts by value; rows
// held by a sort key alone order the same and are read whole in place later.
class TestValueColumns : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_cases.next();
        QVERIFY(m_module.openDatabase());
        m_module.reconnect();
        SeriesRow series;
        series.setValue(Series::MEASUREMENTID, kId);
        series.setValue(Series::STARTTIME, QDateTime(QDate(2024, 3, 4), QTime(10, 0)));
        series.setValue(Series::ENDTIME, QDateTime(QDate(2024, 3, 4), QTime(11, 0)));
        m_module.store().insertSeries(series);
        // Times out of POS order (one across midnight), texts with a null and repeats, numbers
        // with nulls, a climate that cannot be computed.
        const struct {
            QTime time;
            int dayOffset;
            QVariant mval, bulk;
            const char* unit;
            const char* barcode;
        } rows[] = {
            {QTime(23, 59, 59, 500), 0, 12.5, QVariant(), "%", "b"},
            {QTime(0, 0, 1), 1, -3.0, 450.0, "%", nullptr},
            {QTime(10, 0), 0, 99.0, QVariant(), "g/kg", "a"},
            {QTime(10, 0), 0, 0.0, 12.25, "%", "B"},
            {QTime(8, 30), 0, 12.5, QVariant(), "g/kg", "a"},
        };
        int pos = 0;
        for (const auto& r : rows) {
            ValueRow row;
            row.setValue(MValue::MEASUREMENTID, kId);
            row.setValue(MValue::POS, ++pos);
            row.setValue(MValue::MDATE, QDateTime(QDate(2024, 3, 4).addDays(r.dayOffset), r.time));
            row.setValue(MValue::MVAL, r.mval);
            row.setValue(MValue::MTEMP, 20.0);
            row.setValue(MValue::UNIT, QString::fromLatin1(r.unit));
            row.setValue(MValue::BULK, r.bulk);
            if (r.barcode)
                row.setValue(MValue::BARCODE, QString::fromLatin1(r.barcode));
            m_module.store().insertValue(row);
        }
        QCOMPARE(m_module.store().readValues(m_columns, kId, 0, 100).rows, 5);
        m_rows = m_module.store().values(kId);
    }

    void givesTheStoredValues() {
        QCOMPARE(m_columns.size(), int(m_rows.size()));
        for (int r = 0; r < m_columns.size(); ++r)
            for (int c = 0; c < MValue::ColumnCount; ++c)
                QVERIFY2(m_columns.value(r, c) == m_rows[r].value(c),
                         qPrintable(QStringLiteral("row %1 column %2: %3 / %4")
                                        .arg(r)
                                        .arg(ValueRow::columnName(c))
                                        .arg(m_columns.value(r, c).toString(),
                                             m_rows[r].value(c).toString())));
    }

    void ordersAsTheValuesCompare_data() {
        QTest::addColumn<int>("column");
        for (const int c : {int(MValue::POS), int(MValue::MDATE), int(MValue::MVAL),
                            int(MValue::BULK), int(MValue::UNIT), int(MValue::BARCODE),
                            int(MValue::TAUTEMP), int(MValue::CO2)})
            QTest::newRow(qPrintable(ValueRow::columnName(c))) << c;
    }
    void ordersAsTheValuesCompare() {
        QFETCH(int, column);
        QList<int> order(m_columns.size());
        std::iota(order.begin(), order.end(), 0);
        QList<int> expected = order;
        QList<int> byKeys = order;
        ValueColumns::Order(m_columns, column).sort(order, true);
        // Two rows read whole, the others by the column's key alone.
        ValueColumns keyed;
        m_module.store().readValues(keyed, kId, 0, 2);
        m_module.store().readValueKeys(keyed, kId, keyed.pos(1), column);
        QCOMPARE(keyed.size(), m_columns.size());
        QVERIFY(keyed.isWhole(1) && !keyed.isWhole(2));
        ValueColumns::Order(keyed, column).sort(byKeys, true);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const QVariant& x = m_rows[a].value(column);
            const QVariant& y = m_rows[b].value(column);
            if (x.isNull() || y.isNull())
                return x.isNull() && !y.isNull();
            return QVariant::compare(x, y) == QPartialOrdering::Less;
        });
        QCOMPARE(order, expected);
        QCOMPARE(byKeys, expected);
    }

    // Rows held by a key are read whole in place, one by one or by the pages that follow; a
    // row already held keeps its place.
    void keyedRowsReadWhole() {
        ValueColumns columns;
        m_module.store().readValueKeys(columns, kId, 0, MValue::BARCODE);
        QCOMPARE(columns.size(), 5);
        QVERIFY(columns.isNull(3, MValue::MVAL));
        QCOMPARE(columns.value(3, MValue::BARCODE), QVariant("B"));
        m_module.store().readValues(columns, kId, {3});
        QVERIFY(columns.isWhole(3) && !columns.isWhole(2));
        QCOMPARE(columns.row(3), m_rows[3]);
        QCOMPARE(m_module.store().readValues(columns, kId, 1, 100).rows, 4);
        QCOMPARE(columns.size(), 5);
        QVERIFY(!columns.isWhole(0));
        for (int r = 1; r < columns.size(); ++r) {
            QVERIFY(columns.isWhole(r));
            QCOMPARE(columns.row(r), m_rows[r]);
        }
    }

private:
    static constexpr int kId = 7;
    DataCases m_cases;
    DataModule m_module;
    ValueColumns m_columns;
    QList<ValueRow> m_rows;
};

QTEST_MAIN(TestValueColumns)
#include "tst_valuecolumns.moc"
