#pragma once

#include <QString>

namespace protocol {

// Where the spreadsheet protocols are kept for the user: the data files stay in the program's
// data folder, the workbooks go to the protocol folder, [GENERAL] PROTOCOLFOLDER of the
// settings, by default "Quillbox" in the user's documents folder.
QString protocolFolder();

// Moves the workbook the generator wrote into the protocol folder. A file of the same name
// there is replaced only when the user says so; "Save as…" lets the user pick another name,
// and its folder becomes the protocol folder. Returns the path the workbook was saved under;
// empty when the user cancelled (the generated workbook is removed then). Throws
// support::Error when the folder cannot be made or the workbook cannot be moved.
QString deliverWorkbook(const QString& generated);

} // namespace protocol
