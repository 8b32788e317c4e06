/*
 * Reads the instrument connection from the INTERFACE section through thin wrappers around the
 * shared settings store, each key falling back to its default.
 */
#include "comm/ConnectionSettings.h"

#include "support/Settings.h"

namespace comm {
// The default port name follows the platform's naming of the first serial port.
QString ConnectionSettings::defaultPort() {
#ifdef Q_OS_WIN
    return QStringLiteral("COM1");
#else
    return QStringLiteral("ttyS0"); // the first serial port, COM1 on Windows
#endif
}

QString ConnectionSettings::readText(const char* key, const QString& defaultValue) {
    return support::Settings::readString(kSection, key, defaultValue);
}

int ConnectionSettings::readInteger(const char* key, int defaultValue) {
    return support::Settings::readInteger(kSection, key, defaultValue);
}

void ConnectionSettings::writeText(const char* key, const QString& value) {
    support::Settings::writeString(kSection, key, value);
}

ConnectionSettings ConnectionSettings::read() {
    ConnectionSettings settings;
    // Each field is read on its own, so a missing key affects only that field.
    settings.port = readText(kPort, defaultPort());
    settings.baudRate = readInteger(kBaudRate, kDefaultBaudRate);
    settings.dataBits = readInteger(kDataBits, kDefaultDataBits);
    settings.stopBits = readInteger(kStopBits, kDefaultStopBits);
    const QString parity = readText(kParity, kDefaultParity);
    // Only the first character of the stored text is kept, so a stored "Even" reads as E; an empty
    // value reads as N.
    settings.parity = parity.isEmpty() ? QChar('N') : parity.at(0);
    settings.host = readText(kHost, kDefaultHost);
    settings.type = readInteger(kType, kDefaultType);
    settings.tcpPort = readInteger(kTcpPort, kDefaultTcpPort);
    settings.accessString = readText(kAccessString, kDefaultAccessString);
    return settings;
}

} // namespace comm
