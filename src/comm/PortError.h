#pragma once

#include <QSerialPort>
#include <QString>

namespace comm {

// Why a serial port could not be opened, in the interface language, for the status line and
// the event log. A port the user may not open (on Debian: not a member of the group dialout)
// gets the remedy; any other failure the system's own text.
QString describePortError(const QString& port, QSerialPort::SerialPortError error,
                          const QString& systemText);

} // namespace comm
