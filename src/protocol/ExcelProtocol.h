#pragma once

#include "protocol/ExcelApplication.h"
#include "support/Language.h"

#include <QStringList>
#include <QVariant>

#include <functional>

namespace data {
class DataModule;
}

namespace protocol {

// File names of the protocol: the three data files in the data folder, the generator workbook
// in the templates folder and the extension of the language templates there.
inline constexpr const char* kCommonFile = "common.csv";
inline constexpr const char* kChannel0File = "CHANNEL0.csv";
inline constexpr const char* kChannel1File = "CHANNEL1.csv";
inline constexpr const char* kGeneratorFile = "generator.ini";
inline constexpr const char* kGenerateReport = "generateReport";
inline constexpr const char* kTemplateExtension = ".qpt";

// The plain text form of a series column: empty for null, integers in decimal, floating point
// through support::formatFloat, date-times through support::formatDateTime, strings as stored.
QString plainText(const QVariant& value);
// A number in general format with its first comma turned into a point.
QString floatToPointStr(double value);

// The series columns of common.csv, in their order.
const QStringList& protocolColumns();

// The axis limits of one channel from the extremes of its values: a range narrower than 5 is
// widened by 2.5 on either side; the top is the integer part of maximum + 1, the bottom the
// integer part of the minimum (both truncated toward zero).
struct AxisLimits {
    QString maximum;
    QString minimum;
};
AxisLimits axisLimits(double minimum, double maximum);

// The spreadsheet protocol of one series: writes common.csv, CHANNEL0.csv and CHANNEL1.csv
// into the data folder and has the spreadsheet application build the protocol from them and
// the template of the interface language.
class ExcelProtocol {
public:
    ExcelProtocol(data::DataModule& module, ExcelStarter startExcel);

    // The action for the browser's current series (its MEASUREMENTID; 0 while there is none).
    // Without a current row of the series dataset nothing happens. For a language outside
    // 1..5 the files are written and nothing is started. Throws support::Error when a data
    // file cannot be written or the database fails; the datasets are restored either way.
    void generateProtocol(int measurementId, int language = support::activeLanguage());

    // Checks the template in the templates folder, starts the application, copies the template
    // into the data folder and runs the generator. Every failure is shown as a message; the
    // result tells whether the protocol was shown.
    bool startExcelGenerator(const QString& templateName);

    // Called at the end of a run with the series it worked on, after the datasets were opened
    // again, so that the browser can return to that row.
    void setReturnToRow(std::function<void(int measurementId)> returnToRow) {
        m_returnToRow = std::move(returnToRow);
    }

    // The data folder of the last run, with a trailing separator.
    const QString& dataPath() const { return m_dataPath; }

    // The per-user data folder: the application-data folder, strappdatadir and a separator.
    static QString dataFolder();
    static QString templatesFolder(); // the templates folder of the program, with a separator
    // The template of a language (<program>_<suffix>.qpt, blanks as "_"); empty outside 1..5.
    static QString templateFileName(int language);

private:
    void writeFiles(int currentRow);

    data::DataModule& m_module;
    ExcelStarter m_startExcel;
    std::function<void(int)> m_returnToRow;
    QString m_dataPath;
};

} // namespace protocol
