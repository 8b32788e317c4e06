#include "comm/PortError.h"

#include <QCoreApplication>

namespace comm {

QString describePortError(const QString& port, QSerialPort::SerialPortError error,
                          const QString& systemText) {
    if (error == QSerialPort::PermissionError)
        return QCoreApplication::translate(
                   "comm::PortError",
                   "Keine Berechtigung für den Anschluss %1: Der Benutzer muss Mitglied der "
                   "Gruppe dialout sein. Einmal \"sudo adduser $USER dialout\" ausführen, dann "
                   "ab- und wieder anmelden.")
            .arg(port);
    return QCoreApplication::translate("comm::PortError",
                                       "Anschluss %1 kann nicht geöffnet werden: %2")
        .arg(port, systemText);
}

} // namespace comm
