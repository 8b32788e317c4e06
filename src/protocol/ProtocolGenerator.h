#pragma once

#include "protocol/ExcelApplication.h"

#include <functional>
#include <memory>

namespace support {
class IniFile;
}

namespace protocol {

// Our own spreadsheet generator in place of the automated spreadsheet application. Its
// "workbook" is the generator definition generator.ini of the templates folder, whose only
// macro generateReport reads the three data files and the language template copied into the
// data folder and writes the protocol as an .xlsx file there; showing the application opens
// that file with the desktop's default handler.
class ProtocolGenerator : public ExcelApplication {
public:
    // Opens a file with the desktop's default handler; false when nothing could open it.
    using Opener = std::function<bool(const QString& path)>;

    explicit ProtocolGenerator(Opener open);
    ~ProtocolGenerator() override;

    // Reads the generator definition; throws when it is missing or has no [generator] section.
    void openWorkbook(const QString& path) override;
    // Runs "<generator file>!generateReport"; throws for any other macro, without an open
    // generator, or when the data files, the template or the protocol cannot be read or written.
    void run(const QString& macro, const QString& dataFolder, const QString& templateName) override;
    void closeWorkbook() override;
    // Opens the protocol of the last run, if there is one.
    void setVisible(bool visible) override;
    void quit() override;

    // The protocol written by the last run; empty before.
    const QString& protocolFile() const { return m_protocolFile; }

private:
    Opener m_open;
    std::unique_ptr<support::IniFile> m_generator;
    QString m_generatorName;
    QString m_protocolFile;
};

} // namespace protocol
