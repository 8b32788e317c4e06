#pragma once

#include "../data/DataTestSupport.h"

#include "data/DataModule.h"
#include "protocol/ExcelProtocol.h"
#include "support/Folders.h"
#include "support/Language.h"
#include "support/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QtTest>

#include <memory>

// One value row to store: POS, seconds after the series start (MDATE), MVAL, MTEMP, UNIT.
struct ValueSpec {
    int pos;
    int seconds;
    double mval;
    double mtemp;
    QString unit = QStringLiteral("%");
};
Q_DECLARE_METATYPE(QList<ValueSpec>)

// A fresh embedded database per test case, opened through the data module with the series
// dataset loaded; the build's program folder with its templates, German, a German locale.
class ProtocolFixture {
public:
    static inline const QDateTime kStart{QDate(2024, 3, 5), QTime(14, 22, 10)};

    void init() {
        m_cases.next();
        m_prompts.messages.clear();
        support::Folders::setProgramBaseName(QStringLiteral("quillbox"));
        support::setActiveLanguage(support::German);
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        m_module = std::make_unique<data::DataModule>();
        QVERIFY(m_module->openDatabase());
        m_module->reconnect();
    }
    void cleanup() {
        m_module.reset();
        QLocale::setDefault(QLocale::c());
        support::Folders::setProgramBaseName({});
        support::setActiveLanguage(support::German);
    }

    data::DataModule& module() { return *m_module; }
    RecordingPrompts& prompts() { return m_prompts; }
    QString dataFolder() const { return protocol::ExcelProtocol::dataFolder(); }

    // Stores a series with the given value rows (left uncommitted) and reloads the series
    // dataset; returns its MEASUREMENTID.
    int addSeries(const QList<ValueSpec>& values,
                  const QString& caption1 = QStringLiteral("Probe")) {
        data::SeriesRow row;
        const int id = m_module->newMeasurementId();
        row.setValue(data::Series::MEASUREMENTID, id);
        row.setValue(data::Series::SERIENNUMMER, QStringLiteral("HM8-0815"));
        row.setValue(data::Series::SENSOR, QStringLiteral("WS1"));
        row.setValue(data::Series::KENNLINIE, QStringLiteral("Fichte"));
        row.setValue(data::Series::CAPTION1, caption1);
        row.setValue(data::Series::STARTTIME, kStart);
        row.setValue(data::Series::ENDTIME, QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
        row.setValue(data::Series::MANLOG, 2);
        row.setValue(data::Series::VAL1, 0.25);
        row.setValue(data::Series::CUSTVAL9, 1.5);
        m_module->store().insertSeries(row);
        for (const ValueSpec& wanted : values) {
            data::ValueRow value;
            value.setValue(data::MValue::MEASUREMENTID, id);
            value.setValue(data::MValue::POS, wanted.pos);
            value.setValue(data::MValue::MDATE, kStart.addSecs(wanted.seconds));
            value.setValue(data::MValue::MVAL, wanted.mval);
            value.setValue(data::MValue::MTEMP, wanted.mtemp);
            value.setValue(data::MValue::UNIT, wanted.unit);
            value.setValue(data::MValue::UNITTEMP, QStringLiteral("°C"));
            m_module->store().insertValue(value);
        }
        m_module->seriesModel().open();
        return id;
    }

    // The lines of a data file, checked to be CR LF text without a byte-order mark.
    QStringList readLines(const QString& name) const {
        QFile file(dataFolder() + name);
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<missing %1>").arg(name)};
        const QByteArray bytes = file.readAll();
        if (bytes.startsWith("\xEF\xBB\xBF") || !bytes.endsWith("\r\n") ||
            bytes.count('\n') != bytes.count("\r\n"))
            return {QStringLiteral("<not CR LF ANSI text: %1>").arg(name)};
        QStringList lines = support::fromWindows1252(bytes).split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    }

private:
    DataCases m_cases;
    RecordingPrompts m_prompts;
    std::unique_ptr<data::DataModule> m_module;
};
