#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace protocol {

// The spreadsheet application as the protocol drives it: the automation operations in the
// order of their use. Every operation throws (support::Error or another std::exception) when
// it fails.
class ExcelApplication {
public:
    virtual ~ExcelApplication() = default;
    // Opens the generator workbook (the full path of the generator in the templates folder).
    virtual void openWorkbook(const QString& path) = 0;
    // Runs a macro of the open workbook ("<workbook file>!<macro>") with its two arguments.
    virtual void run(const QString& macro, const QString& dataFolder,
                     const QString& templateName) = 0;
    // Closes the generator workbook.
    virtual void closeWorkbook() = 0;
    // Shows the application with what the macro built.
    virtual void setVisible(bool visible) = 0;
    // Ends the application.
    virtual void quit() = 0;
};

// Starts the application (creates the automation object); throws when it cannot start.
using ExcelStarter = std::function<std::unique_ptr<ExcelApplication>()>;

} // namespace protocol
