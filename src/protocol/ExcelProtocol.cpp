/*
 * Writes the data files of a series protocol and has a spreadsheet application build the protocol
 * from them. generateProtocol notes what the value dataset showed, has writeFiles write common.csv
 * (series columns, channel settings, axis limits) and the two channel files, and, for a language
 * in range, calls startExcelGenerator. That step checks the template, starts the application
 * through the injected starter, copies the template and runs the generator macro. The datasets are
 * reopened and the return callback called whether writing succeeded or threw. Failures of the
 * application are shown as messages and a false result instead of being thrown.
 */
#include "protocol/ExcelProtocol.h"

#include "data/DataModule.h"
#include "support/Error.h"
#include "support/EventLog.h"
#include "support/Folders.h"
#include "support/RegionalFormat.h"
#include "support/UserPrompts.h"
#include "support/Windows1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cmath>

namespace protocol {
namespace {

using data::MValue;

// Every data file: ANSI text, CR LF after each line, no byte-order mark, replaced as a whole.
void saveLines(const QString& path, const QStringList& lines) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open or commit throws with the path and reason while the old file stays.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        for (const QString& line : lines)
            file.write(support::toWindows1252(line) + "\r\n");
        if (file.commit())
            return;
    }
    throw support::Error(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

// The integer part of a number, as text; "0" rather than "-0".
QString integerPart(double value) {
    // trunc(-0.4) is -0.0, and adding 0.0 turns it into +0.0, so the text is "0" and not "-0".
    return QString::number(std::trunc(value) + 0.0, 'f', 0);
}

void showError(const QString& namedString) {
    support::prompts().message(support::dialogText(QStringLiteral("Error")),
                               support::namedString(namedString),
                               support::UserPrompts::Icon::Error);
}

// The running extremes of one channel, started so that the first value replaces both.
struct Extremes {
    // A channel with no values keeps these extremes, so axisLimits gets minimum 9999 and maximum
    // -9999 and yields a top of "3" and a bottom of "9996".
    double minimum = 9999;
    double maximum = -9999;
    void add(double value) {
        if (value < minimum)
            minimum = value;
        if (value > maximum)
            maximum = value;
    }
};

} // namespace

QString plainText(const QVariant& value) {
    if (value.isNull())
        return {};
    // Float and double go through the regional float format and date-times through the regional
    // date-time format; every other type uses QVariant's own text.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return support::formatFloat(value.toDouble());
    case QMetaType::QDateTime:
        return support::formatDateTime(value.toDateTime());
    default: // integers in decimal, strings as stored
        return value.toString();
    }
}

QString floatToPointStr(double value) {
    QString text = support::formatFloat(value);
    // Only the first comma is turned into a point; other characters of the regional format are
    // left as they are.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text[comma] = QLatin1Char('.');
    return text;
}

const QStringList& protocolColumns() {
    // The list is built once. Its order is the order of the series lines in common.csv, and its 47
    // names are the placeholders {IBTMeasurement<name>}.
    static const QStringList columns{
        "KENNLINIE",     "SERIENNUMMER",  "CAPTION1",  "CAPTION2",  "CAPTION3",   "ENDTIME",
        "MANLOG",        "MEASUREMENTID", "SENSOR",    "SORTE",     "STARTTIME",  "VAL1",
        "AVGVAL",        "MINVAL",        "MAXVAL",    "CAPTION4",  "CAPTION5",   "CAPTION6",
        "AVGTEMP",       "AVGBULK",       "AVGATRO",   "AVGWEIGHT", "AVGCO2",     "AVGHEKTOLITER",
        "AVGTAUPUNKT",   "AVGLUFTDRUCK",  "AVGVOC",    "AVGPOS",    "CUSTOMERID", "SUPPLIERID",
        "RESULT_GAUGED", "VERSION",       "FIELD8",    "FIELD9",    "FIELD10",    "FIELD11",
        "FIELD12",       "FIELD13",       "FIELD14",   "CUSTVAL8",  "CUSTVAL9",   "CUSTVAL10",
        "CUSTVAL11",     "CUSTVAL12",     "CUSTVAL13", "CUSTVAL14", "BRANCHE"};
    return columns;
}

AxisLimits axisLimits(double minimum, double maximum) {
    // Example: minimum 20.3 and maximum 22.1 span 1.8, which is below 5, so they become 17.8 and
    // 24.6; the top is the integer part of 25.6, "25", and the bottom is "17".
    if (maximum - minimum < 5) {
        maximum += 2.5;
        minimum -= 2.5;
    }
    return {integerPart(maximum + 1), integerPart(minimum)};
}

ExcelProtocol::ExcelProtocol(data::DataModule& module, ExcelStarter startExcel)
    : m_module(module), m_startExcel(std::move(startExcel)) {}

QString ExcelProtocol::dataFolder() {
    return support::Folders::userDataDir() + '/' +
           support::namedString(QStringLiteral("strappdatadir")) + '/';
}

QString ExcelProtocol::templatesFolder() {
    return support::Folders::programDir() + QStringLiteral("/templates/");
}

QString ExcelProtocol::templateFileName(int language) {
    if (language < 1 || language > support::kLanguageCount)
        return {};
    return support::templateFileWithSuffix(support::languageSuffix(language) +
                                           QLatin1String(kTemplateExtension));
}

void ExcelProtocol::generateProtocol(int measurementId, int language) {
    data::SeriesModel& series = m_module.seriesModel();
    series.completeAggregates(measurementId); // common.csv holds them
    // An id of 0 means there is no series, so the method returns before writing anything, and
    // restore is not run.
    const int row = measurementId ? series.rowOfId(measurementId) : -1;
    if (row < 0)
        return;
    // What the value dataset showed, to give it back at the end.
    const data::ValueModel& values = m_module.valueModel();
    // These are taken before writeFiles filters the values by this series, so restore can bring
    // back the earlier filter.
    const int valueFilter = values.measurementId();
    const bool valuesLoaded = values.rowCount() > 0;
    auto restore = [&] {
        series.open();
        m_module.customers().open();
        m_module.suppliers().open();
        // The values are filtered again when a filter was set or rows were loaded; otherwise the
        // value dataset is closed, as it was.
        if (valueFilter != 0 || valuesLoaded)
            m_module.filterValues(valueFilter);
        else
            m_module.valueModel().close();
        if (m_returnToRow)
            m_returnToRow(measurementId);
    };

    try {
        m_dataPath = dataFolder();
        QDir().mkpath(m_dataPath);
        writeFiles(row);
        if (language >= 1 && language <= support::kLanguageCount)
            startExcelGenerator(templateFileName(language));
    } catch (...) {
        // When restoring throws a std::exception, it is only logged, so the original failure is
        // what the rethrow passes on.
        try {
            restore();
        } catch (const std::exception& error) {
            support::writeLog(QStringLiteral("Restoring the datasets failed: ") +
                              QString::fromStdString(error.what()));
        }
        throw;
    }
    // On success restore runs outside the try, so its own exceptions reach the caller.
    restore();
}

void ExcelProtocol::writeFiles(int currentRow) {
    const data::SeriesRow series = m_module.seriesModel().row(currentRow);
    const int id = series.toInt(data::Series::MEASUREMENTID);
    // The values are filtered by this series first, so the unit lines below read this series'
    // first value row.
    m_module.filterValues(id);

    QStringList lines;
    for (const QString& column : protocolColumns())
        lines << QStringLiteral("{IBTMeasurement%1}|%2")
                     .arg(column, plainText(series.value(QStringView(column))));

    const data::ValueModel& values = m_module.valueModel();
    const QString count = QString::number(values.rowCount());
    const bool any = values.rowCount() > 0;
    lines << QStringLiteral("{CHANNEL0ID}|1")
          << "{CHANNEL0CAPTION}|" + support::namedString(QStringLiteral("strHUMCAPTION"))
          << QStringLiteral("{CHANNEL0AXIS}|0")
          << "{CHANNEL0UNITSTR}|" + (any ? values.row(0).toString(MValue::UNIT) : QString())
          << QStringLiteral("{CHANNEL0COLOR}|255") << "{CHANNEL0VALUECOUNT}|" + count
          << QStringLiteral("{CHANNEL1ID}|2")
          << "{CHANNEL1CAPTION}|" + support::namedString(QStringLiteral("strTEMPCAPTION"))
          << QStringLiteral("{CHANNEL1AXIS}|1")
          << "{CHANNEL1UNITSTR}|" + (any ? values.row(0).toString(MValue::UNITTEMP) : QString())
          << QStringLiteral("{CHANNEL1COLOR}|$FF00") << "{CHANNEL1VALUECOUNT}|" + count;

    // The time-ordered rows are read in a fresh transaction: what is pending is committed.
    m_module.commit();
    Extremes moisture;
    Extremes temperature;
    QStringList channel0;
    QStringList channel1;
    for (const data::ValueRow& value : m_module.valuesByDate(id)) {
        // Each channel line is the formatted reading time, a bar and the value with a decimal
        // point.
        const QString time = support::formatDateTime(value.toDateTime(MValue::MDATE)) + '|';
        // A reading without the value (empty in the database) has no line in its channel.
        if (!value.isNull(MValue::MVAL)) {
            const double mval = value.toDouble(MValue::MVAL);
            moisture.add(mval);
            channel0 << time + floatToPointStr(mval);
        }
        if (!value.isNull(MValue::MTEMP)) {
            const double mtemp = value.toDouble(MValue::MTEMP);
            temperature.add(mtemp);
            channel1 << time + floatToPointStr(mtemp);
        }
    }
    // Both channel files are always written, even when empty, so a run never leaves an earlier
    // series' readings behind.
    saveLines(m_dataPath + QLatin1String(kChannel0File), channel0);
    saveLines(m_dataPath + QLatin1String(kChannel1File), channel1);

    const AxisLimits left = axisLimits(moisture.minimum, moisture.maximum);
    const AxisLimits right = axisLimits(temperature.minimum, temperature.maximum);
    lines << "{LEFTAXISMAXIMUM}|" + left.maximum << "{LEFTAXISMINIMUM}|" + left.minimum
          << "{LEFTAXISTITLE}|" + support::namedString(QStringLiteral("strHUMAXISCAPTION"))
          << "{RIGHTAXISMAXIMUM}|" + right.maximum << "{RIGHTAXISMINIMUM}|" + right.minimum
          << "{RIGHTAXISTITLE}|" + support::namedString(QStringLiteral("strTEMPAXISCAPTION"));
    lines.prepend(QStringLiteral("{CHANNELCOUNT}|2"));
    // The count covers every line including itself: 47 series lines, 12 channel lines, 6 axis
    // lines and CHANNELCOUNT make 66, so PARAMCOUNT is 67.
    lines.prepend(QStringLiteral("{PARAMCOUNT}|%1").arg(lines.size() + 1));
    saveLines(m_dataPath + QLatin1String(kCommonFile), lines);
    QCoreApplication::processEvents();
}

bool ExcelProtocol::startExcelGenerator(const QString& templateName) {
    // A missing template is reported before the application is started, so no instance is left
    // running.
    support::writeLog(templateName);
    const QString templates = templatesFolder();
    if (!QFile::exists(templates + templateName)) {
        showError(QStringLiteral("strcoError"));
        return false;
    }

    std::unique_ptr<ExcelApplication> excel;
    try {
        // An exception from the starter is logged, and like a null result it ends in the
        // start-failure message.
        excel = m_startExcel();
    } catch (const std::exception& error) {
        support::writeLog(QString::fromStdString(error.what()));
    }
    if (!excel) {
        showError(QStringLiteral("strERR_EXCL_START"));
        return false;
    }
    QCoreApplication::processEvents();

    // The generator works from its own copy; a copy that fails leaves the one from before.
    QFile::remove(m_dataPath + templateName);
    QFile::copy(templates + templateName, m_dataPath + templateName);

    try {
        // When opening fails, the application is told to quit; a failing quit is only logged.
        excel->openWorkbook(templates + QLatin1String(kGeneratorFile));
    } catch (const std::exception& error) {
        support::writeLog(QString::fromStdString(error.what()));
        showError(QStringLiteral("strERR_EXCL_OPEN"));
        try {
            excel->quit();
        } catch (const std::exception& quitError) {
            support::writeLog(QString::fromStdString(quitError.what()));
        }
        return false;
    }
    QCoreApplication::processEvents();

    try {
        // The macro is addressed as "generator.ini!generateReport" and gets the data folder, with
        // its trailing separator, and the template name.
        excel->run(QLatin1String(kGeneratorFile) + '!' + QLatin1String(kGenerateReport), m_dataPath,
                   templateName);
        excel->closeWorkbook();
    } catch (const std::exception& error) {
        support::writeLog(QString::fromStdString(error.what()));
        showError(QStringLiteral("strERR_EXCL_RUN"));
        return false;
    }
    // The application is shown only after the macro ran and the generator workbook closed.
    excel->setVisible(true);
    return true;
}

} // namespace protocol
