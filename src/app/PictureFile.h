#pragma once

#include <QPixmap>
#include <QString>

namespace app {

// Loads one of the optional JPEG pictures of the program folder (splash, about). The picture is
// read straight from its file as JPEG, whatever its name ends with, so no copy is ever placed in
// the shared temporary folder. Returns a null pixmap when the file is missing; a file that is
// not a readable JPEG is logged and also gives a null pixmap.
QPixmap loadProgramPicture(const QString& relativePath);

} // namespace app
