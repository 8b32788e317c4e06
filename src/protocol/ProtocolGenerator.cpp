/*
 * Stands in for the spreadsheet application. openWorkbook loads the generator definition, run
 * checks the macro against it and writes the protocol from the data folder, and setVisible hands
 * that protocol to the opener. openWorkbook must come before run. closeWorkbook and quit drop only
 * the definition, so the last protocol can still be opened afterwards.
 */
#include "protocol/ProtocolGenerator.h"

#include "protocol/ExcelProtocol.h"
#include "protocol/ProtocolData.h"
#include "protocol/ProtocolWorkbook.h"
#include "support/Error.h"
#include "support/EventLog.h"
#include "support/IniFile.h"

#include <QFileInfo>

namespace protocol {
namespace {

const QString kGeneratorSection = QStringLiteral("generator");

} // namespace

ProtocolGenerator::ProtocolGenerator(Opener open) : m_open(std::move(open)) {}

ProtocolGenerator::~ProtocolGenerator() = default;

void ProtocolGenerator::openWorkbook(const QString& path) {
    auto generator = std::make_unique<support::IniFile>(path);
    if (!generator->exists() || !generator->hasSection(kGeneratorSection))
        throw support::Error(QStringLiteral("%1 is no protocol generator").arg(path));
    m_generator = std::move(generator);
    m_generatorName = QFileInfo(path).fileName();
}

void ProtocolGenerator::run(const QString& macro, const QString& dataFolder,
                            const QString& templateName) {
    if (!m_generator)
        throw support::Error(QStringLiteral("No generator open for %1").arg(macro));
    QStringList macros;
    for (const QString& entry : m_generator->readString(kGeneratorSection, QStringLiteral("macros"))
                                    .split(QLatin1Char(',')))
        macros << entry.trimmed();
    // For "generator.ini!generateReport" the file part must match the opened file's name, ignoring
    // case. The macro part must equal kGenerateReport exactly and appear in the trimmed comma list
    // of macros.
    const QString name = macro.section(QLatin1Char('!'), 1);
    if (macro.section(QLatin1Char('!'), 0, 0).compare(m_generatorName, Qt::CaseInsensitive) != 0 ||
        name != QLatin1String(kGenerateReport) || !macros.contains(name))
        throw support::Error(QStringLiteral("Unknown macro %1").arg(macro));

    // dataFolder is concatenated as it is, so it needs its trailing separator.
    const support::IniFile languageTemplate(dataFolder + templateName);
    if (!languageTemplate.exists())
        throw support::Error(QStringLiteral("No template %1%2").arg(dataFolder, templateName));
    const ProtocolData data = readProtocolData(dataFolder);
    m_protocolFile = writeProtocolWorkbook(
        data, ProtocolLayout::read(languageTemplate, *m_generator), dataFolder);
}

void ProtocolGenerator::closeWorkbook() {
    m_generator.reset();
    m_generatorName.clear();
}

void ProtocolGenerator::setVisible(bool visible) {
    if (!visible || m_protocolFile.isEmpty())
        return;
    // A missing opener and a failed open are only logged, never thrown.
    if (!m_open || !m_open(m_protocolFile))
        support::writeLog(QStringLiteral("No handler opened ") + m_protocolFile, false);
}

void ProtocolGenerator::quit() {
    closeWorkbook();
}

} // namespace protocol
