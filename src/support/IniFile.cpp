/*
 * Loads an ini file into memory once, when the object is built, and answers every lookup from that
 * copy, with sections and their key/value pairs kept in file order. writeString() changes only the
 * copy. save() then rewrites the whole file from it. Section and key names match without regard to
 * letter case, and the first matching entry serves both reads and writes. A file that cannot be
 * opened leaves the object empty with exists() false, so lookups give their defaults and save()
 * creates the file.
 */
#include "support/IniFile.h"

#include "support/Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

namespace support {

IniFile::IniFile(const QString& path) : m_path(path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_exists = true;
    // Ini files of the program folder may be UTF-8 or Windows-1252; UTF-8 is tried first.
    const QByteArray bytes = file.readAll();
    QString text = QString::fromUtf8(bytes);
    // Any replacement character means the bytes were not all valid UTF-8, so the whole file is
    // decoded again as Windows-1252 rather than line by line.
    if (text.contains(QChar::ReplacementCharacter))
        text = fromWindows1252(bytes);
    Section* current = nullptr;
    // "\r\n" is tried before the single characters, so a CRLF ending counts as one line break, not
    // two.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QString& raw : text.split(lineEnd)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A repeated section header reuses the earlier section, so its entries join that one
            // instead of making a second section of the same name.
            current = find(name);
            if (!current) {
                m_sections.append({name, {}});
                // The pointer is taken after the append, because appending may move the list's
                // earlier elements.
                current = &m_sections.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // Drops lines without '=', lines starting with '=' (an empty key, as in "=x") and pairs
        // that come before any section header.
        if (eq <= 0 || !current)
            continue;
        // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c". A repeated key is
        // kept twice, and lookups see the first.
        current->entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
}

IniFile::Section* IniFile::find(const QString& section) {
    for (Section& s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const QString& section) const {
    // The search changes nothing, so the const overload reuses the non-const one.
    return const_cast<IniFile*>(this)->find(section);
}

bool IniFile::hasSection(const QString& section) const { return find(section) != nullptr; }

bool IniFile::hasKey(const QString& section, const QString& key) const {
    if (const Section* s = find(section))
        for (const auto& entry : s->entries)
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    if (const Section* s = find(section))
        for (const auto& entry : s->entries)
            if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
                return entry.second;
    return defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    bool ok = false;
    const int value = readString(section, key).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList result;
    if (const Section* s = find(section))
        for (const auto& entry : s->entries)
            result << entry.first;
    return result;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    Section* s = find(section);
    if (!s) {
        // A new section goes to the end, spelled as the caller gave it.
        m_sections.append({section, {}});
        s = &m_sections.last();
    }
    for (auto& entry : s->entries) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    s->entries.append({key, value});
}

bool IniFile::save(Access access) const {
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (access == Access::OwnerOnly) {
        constexpr QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        const QFileInfo existing(m_path);
        // An existing file keeps only its owner bits, so 0664 becomes 0600. A new file gets 0600.
        file.setPermissions(existing.exists() ? existing.permissions() & owner
                                              : QFile::ReadOwner | QFile::WriteOwner);
    }
    QString text;
    for (const Section& s : m_sections) {
        // Comment and blank lines of the read file are not written back. Each section is followed
        // by one empty line, and the text is UTF-8 even if it was read as Windows-1252.
        text += '[' + s.name + "]\n";
        for (const auto& entry : s.entries)
            text += entry.first + '=' + entry.second + '\n';
        text += '\n';
    }
    file.write(text.toUtf8());
    // If commit() fails, the file on disk stays as it was and false is returned.
    return file.commit();
}

} // namespace support
