#pragma once

#include "TestSandbox.h"

#include "data/DataModule.h"
#include "series/SeriesBrowser.h"
#include "support/Folders.h"
#include "support/UserPrompts.h"

#include <QDir>
#include <QList>
#include <QTest>

#include <memory>

// Records every message and question and answers questions as the test wishes.
class PromptRecorder : public support::UserPrompts {
public:
    struct Prompt {
        QString caption;
        QString text;
        Icon icon;
    };

    PromptRecorder() { support::setPrompts(this); }
    ~PromptRecorder() override { support::setPrompts(nullptr); }

    void message(const QString& caption, const QString& text, Icon icon) override {
        shown.append({caption, text, icon});
    }
    Answer ask(const QString& caption, const QString& text, Icon icon, bool) override {
        shown.append({caption, text, icon});
        return answer;
    }
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }

    QList<Prompt> shown;
    Answer answer = Answer::No;
};

// The browser as the series operations see it: the test sets where the user is and reads what
// was asked of it.
class FakeBrowser : public series::SeriesBrowser {
public:
    int currentSeriesId() const override { return current; }
    QList<int> selectedSeriesIds() const override { return selected; }
    series::ValueRowKey currentValueRow() const override { return value; }
    void focusSeries(int measurementId) override { focused = measurementId; }
    void openCaptionEditor() override { ++captionEditorOpened; }

    int current = 0;
    QList<int> selected;
    series::ValueRowKey value;
    int focused = 0;
    int captionEditorOpened = 0;
};

struct Reading {
    QDateTime at;
    double mval;
    double mtemp = 20.0;
    QString unit = QStringLiteral("%");
    QString unitTemp = QStringLiteral("°C");
};

// A real embedded database in a temporary folder, opened through the data module as the
// program opens it, with its series and customer datasets open. newDatabase() starts a fresh
// database file; reopen() closes the data module (committing, as closing the program does) and
// opens the same file again.
class SeriesDatabase {
public:
    SeriesDatabase() { newDatabase(); }

    data::DataModule& dm() { return *m_dm; }

    void newDatabase() {
        m_dm.reset();
        const QString folder = m_sandbox.filePath(QStringLiteral("case%1").arg(++m_cases));
        QDir().mkpath(folder);
        support::Folders::setMachineDataDir(folder + "/machine");
        support::Folders::setUserDataDir(folder + "/user");
        reopen();
    }

    // Closes the database (committing), as ending the program does.
    void close() { m_dm.reset(); }

    void reopen() {
        m_dm.reset();
        m_dm = std::make_unique<data::DataModule>();
        QVERIFY(m_dm->openDatabase());
        m_dm->commit(); // the upgrade steps' new columns are usable once committed
        m_dm->seriesModel().open();
        m_dm->customers().open();
        m_dm->suppliers().open();
    }

    // A series with the given value rows (POS 1, 2, ... in the given order), shown at once.
    int addSeries(const QList<Reading>& readings, const QString& material = QStringLiteral("A"),
                  const QString& serialNumber = QStringLiteral("4711"),
                  const QString& sensor = QStringLiteral("S1")) {
        const int id = m_dm->newMeasurementId();
        data::SeriesRow series;
        series.setValue(data::Series::MEASUREMENTID, id);
        series.setValue(data::Series::SERIENNUMMER, serialNumber);
        series.setValue(data::Series::SORTE, material.isEmpty() ? QVariant() : QVariant(material));
        series.setValue(data::Series::SENSOR, sensor);
        series.setValue(data::Series::CAPTION1, QStringLiteral("first %1").arg(id));
        series.setValue(data::Series::CAPTION2, QStringLiteral("second"));
        series.setValue(data::Series::CAPTION3, QStringLiteral("third"));
        series.setValue(data::Series::KENNLINIE, QStringLiteral("K7"));
        series.setValue(data::Series::MANLOG, 2);
        QDateTime start = readings.first().at, end = readings.first().at;
        for (const Reading& reading : readings) {
            start = std::min(start, reading.at);
            end = std::max(end, reading.at);
        }
        series.setValue(data::Series::STARTTIME, start);
        series.setValue(data::Series::ENDTIME, end);
        m_dm->store().insertSeries(series);
        int pos = 0;
        for (const Reading& reading : readings) {
            data::ValueRow value;
            value.setValue(data::MValue::MEASUREMENTID, id);
            value.setValue(data::MValue::POS, ++pos);
            value.setValue(data::MValue::MDATE, reading.at);
            value.setValue(data::MValue::MVAL, reading.mval);
            value.setValue(data::MValue::MTEMP, reading.mtemp);
            value.setValue(data::MValue::UNIT, reading.unit);
            value.setValue(data::MValue::UNITTEMP, reading.unitTemp);
            value.setValue(data::MValue::BARCODE, QStringLiteral("B%1").arg(pos));
            m_dm->store().insertValue(value);
        }
        m_dm->seriesModel().refreshSeries({id});
        return id;
    }

    int count(const QString& table) {
        data::Statement statement(m_dm->connection(), "select count(*) from " + table);
        statement.open();
        statement.next();
        return statement.toInt(0);
    }

    // A time on a fixed day.
    static QDateTime at(int hour, int minute, int second = 0) {
        return QDateTime(QDate(2024, 3, 14), QTime(hour, minute, second));
    }

private:
    TestSandbox m_sandbox;
    std::unique_ptr<data::DataModule> m_dm;
    int m_cases = 0;
};
