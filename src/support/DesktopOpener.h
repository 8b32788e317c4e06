#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace support {

// Opens a file or web address with the desktop's default handler. A file that does not exist
// (strconofile), or a file or address no handler takes (strconoopen), is reported to the user
// with its name and written to the event log. Returns whether a handler took it.
bool openWithDesktop(const QUrl& url);

// Whether the desktop names a program for files of this MIME type (or a type it derives
// from), as xdg-mime tells; true where that cannot be told (no xdg-mime). The desktop's opener
// itself reports success for a file no program takes, so a caller that must know asks first.
bool desktopOpensType(const QString& mimeType);
// Replaces the lookup behind desktopOpensType (tests); an empty function restores xdg-mime.
void setDesktopTypeLookup(std::function<bool(const QString& mimeType)> lookup);

} // namespace support
