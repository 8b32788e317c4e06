#pragma once

#include <QSerialPort>
#include <QString>

namespace comm {

// Why a serial port could not be opened, in the active language and in words a user can act
// on: a missing port, a port the user may not use (then the user must be in the group that
// owns it, on Debian "dialout"), a port another program holds, a port that went away, or a
// failed transfer; the system's error text (English) goes to the event log only.
QString describePortError(const QString& port, QSerialPort::SerialPortError error,
                          const QString& errorText);

} // namespace comm
