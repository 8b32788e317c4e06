#pragma once

#include <QUrl>

namespace support {

// Opens a file or web address with the desktop's default handler. A file that does not exist
// (strconofile), or a file or address no handler takes (strconoopen), is reported to the user
// with its name and written to the event log. Returns whether a handler took it.
bool openWithDesktop(const QUrl& url);

} // namespace support
