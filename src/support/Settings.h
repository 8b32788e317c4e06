#pragma once

#include <QString>

namespace support {

// The per-user settings store (the registry key SOFTWARE\verholt\Quillbox on Windows):
// an INI file verholt/Quillbox.conf below the per-user application data folder, with the
// sections GENERAL and INTERFACE. Every value is stored as text.
class Settings {
public:
    static QString filePath();

    static QString readString(const QString& section, const QString& key,
                              const QString& defaultValue = {});
    // A missing value, or one that is not a decimal integer, reads as the default.
    static int readInteger(const QString& section, const QString& key, int defaultValue);

    static void writeString(const QString& section, const QString& key, const QString& value);
    static void writeInteger(const QString& section, const QString& key, int value);

    // Takes group and other access away from an existing file: it holds the database password.
    // The program does this at every start, whether or not it writes a setting.
    static void restrictAccess();
};

} // namespace support
