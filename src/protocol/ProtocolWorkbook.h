#pragma once

#include "protocol/ProtocolData.h"

#include <QList>
#include <QPair>
#include <QString>

namespace support {
class IniFile;
}

namespace protocol {

// How a protocol looks: the texts and header fields of the language template and the layout
// of the generator workbook.
struct ProtocolLayout {
    QString title;
    QString sheet;
    QString file;                          // protocol file name without "_<MEASUREMENTID>.xlsx"
    QString timeColumn;                    // heading of the time column
    QString dateTimeFormat;                // number format of the time cells
    QList<QPair<QString, QString>> header; // series column of common.csv → label, in order
    QString valueFormat;
    int chartWidth = 720; // pixels
    int chartHeight = 400;

    // [protocol] and [header] of the language template, [layout] of the generator.
    static ProtocolLayout read(const support::IniFile& languageTemplate,
                               const support::IniFile& generator);
};

// Writes the protocol workbook into `folder` and returns its path: title, header block, value
// table and a line chart with the left and right value axes of common.csv. Throws
// support::Error when the workbook cannot be written.
QString writeProtocolWorkbook(const ProtocolData& data, const ProtocolLayout& layout,
                              const QString& folder);

} // namespace protocol
