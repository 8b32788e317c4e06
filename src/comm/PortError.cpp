#include "comm/PortError.h"

#include "support/EventLog.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <unistd.h>

namespace comm {
namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("comm::PortError", text);
}

// Where a port name without a folder lives.
QString devicePath(const QString& port) {
    return port.contains(u'/') ? port : QStringLiteral("/dev/") + port;
}

} // namespace

QString describePortError(const QString& port, QSerialPort::SerialPortError error,
                          const QString& errorText) {
    const QString path = devicePath(port);
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return tr("Anschluss %1 nicht gefunden").arg(port);
    case QSerialPort::PermissionError:
        // The same error stands for a port held by another program; only the file's access
        // rights tell the two apart.
        if (::access(QFile::encodeName(path).constData(), R_OK | W_OK) != 0) {
            QString group = QFileInfo(path).group();
            if (group.isEmpty() || group == QLatin1String("root"))
                group = QStringLiteral("dialout");
            return tr("Keine Berechtigung für %1: Ihr Benutzer muss Mitglied der Gruppe %2 "
                      "sein (danach neu anmelden)")
                .arg(port, group);
        }
        return tr("Anschluss %1 wird von einem anderen Programm benutzt").arg(port);
    case QSerialPort::ResourceError:
        return tr("Anschluss %1 ist nicht mehr verfügbar (Gerät getrennt?)").arg(port);
    case QSerialPort::OpenError:
        return tr("Anschluss %1 ist bereits geöffnet").arg(port);
    default:
        // The system's own text is English whatever the interface language: the event log
        // keeps it, the user reads ours.
        support::writeLog(QStringLiteral("serial port %1: %2").arg(port, errorText), false);
        return tr("Anschluss %1: Übertragungsfehler").arg(port);
    }
}

} // namespace comm
