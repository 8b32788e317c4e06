#pragma once

#include <QString>

namespace comm {

// The connection to the instrument as stored in the INTERFACE section of the settings. Every
// value is text; a missing or unparsable value reads as its default.
struct ConnectionSettings {
    static constexpr const char* kSection = "INTERFACE";
    static constexpr const char* kPort = "PORT";
    static constexpr const char* kBaudRate = "BAUDRATE";
    static constexpr const char* kDataBits = "DATABITS";
    static constexpr const char* kStopBits = "STOPBITS";
    static constexpr const char* kParity = "PARITY";
    static constexpr const char* kHost = "HOST";
    static constexpr const char* kType = "TYPE";
    // Not offered in the settings dialog: the instrument's TCP port, and the access string
    // (10 lower-case hexadecimal characters) that the instrument expects first on every
    // connection. Change them in the settings file when an instrument needs other values.
    static constexpr const char* kTcpPort = "TCPPORT";
    static constexpr const char* kAccessString = "ACCESSSTRING";

    static QString defaultPort();
    static constexpr int kDefaultBaudRate = 9600;
    static constexpr int kDefaultDataBits = 8;
    static constexpr int kDefaultStopBits = 0;
    static constexpr const char* kDefaultParity = "N";
    static constexpr const char* kDefaultHost = "127.0.0.1";
    static constexpr int kDefaultType = 0;
    static constexpr int kDefaultTcpPort = 3333;
    static constexpr const char* kDefaultAccessString = "3f9a0c5e71";

    QString port;
    int baudRate = kDefaultBaudRate;
    int dataBits = kDefaultDataBits;
    int stopBits = kDefaultStopBits; // 0 one, 1 one and a half, 2 two stop bits
    QChar parity = 'N';              // N none, E even, O odd
    QString host;
    int type = kDefaultType; // 0 serial, anything else TCP
    int tcpPort = kDefaultTcpPort;
    QString accessString;

    bool isSerial() const { return type == 0; }

    static ConnectionSettings read();
    static QString readText(const char* key, const QString& defaultValue);
    static int readInteger(const char* key, int defaultValue);
    static void writeText(const char* key, const QString& value);
};

} // namespace comm
