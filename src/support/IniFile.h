#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace support {

// Reader of a Windows-style ini file: [sections] of key=value lines, names compared without
// letter case, ';' comment lines. A missing or unreadable file reads as empty, so every
// lookup gives its default.
class IniFile {
public:
    explicit IniFile(const QString& path);

    QString path() const { return m_path; }
    bool exists() const { return m_exists; }
    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    // A missing value, or one that is not a decimal integer, reads as the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    QStringList keys(const QString& section) const;

    // Sets a value in memory; save() writes the whole file (atomically, UTF-8).
    void writeString(const QString& section, const QString& key, const QString& value);

    // Who may read the saved file. An existing file keeps its mode, except that OwnerOnly takes
    // group and other access away; a new one is created 0644 (less the umask), or 0600.
    enum class Access { AsBefore, OwnerOnly };
    bool save(Access access = Access::AsBefore) const;

private:
    QString m_path;
    bool m_exists = false;
    struct Section {
        QString name;
        QList<QPair<QString, QString>> entries;
    };
    Section* find(const QString& section);
    const Section* find(const QString& section) const;
    QList<Section> m_sections; // in file order
};

} // namespace support
