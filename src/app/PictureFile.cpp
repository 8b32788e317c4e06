/*
 * Builds the picture path under the program folder and decodes it with a JPEG-only reader, giving
 * a null pixmap when the file is absent or cannot be decoded.
 */
#include "app/PictureFile.h"

#include "support/EventLog.h"
#include "support/Folders.h"

#include <QFileInfo>
#include <QImageReader>

namespace app {

QPixmap loadProgramPicture(const QString& relativePath) {
    const QString source = support::Folders::programDir() + '/' + relativePath;
    if (!QFileInfo(source).isFile())
        return {};
    QImageReader reader(source, "jpeg");
    // Keeps the reader on JPEG even when the file's content would suggest another format.
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull()) {
        support::writeLog(
            QStringLiteral("Cannot load picture %1: %2").arg(source, reader.errorString()), false);
        return {};
    }
    return QPixmap::fromImage(image);
}

} // namespace app
