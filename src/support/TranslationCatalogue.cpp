/*
 * Parses translation text into a catalogue keyed by context and key, where each entry holds one
 * text per language in the order de, en, fr, it, es. A file has [context] lines, unindented key
 * lines (a bare name or a quoted source text) and indented lines of a language code followed by a
 * quoted text. merge() applies one file over what is already there and returns one problem line
 * for each line it skips. Bare-name keys are also recorded with their context, so namedString()
 * finds them without one. Lookups fall back to the German text when the requested one is empty.
 */
#include "support/TranslationCatalogue.h"

#include <QRegularExpression>
#include <QSet>

namespace support {
namespace {

// Position i holds language i + 1, which is also index i of a Texts entry.
const char* const kCodes[TranslationCatalogue::kLanguages] = {"de", "en", "fr", "it", "es"};

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// Reads a quoted text starting at `from`; nothing but blanks may follow it.
bool readQuoted(QStringView line, qsizetype from, QString& out) {
    if (from >= line.size() || line[from] != u'"')
        return false;
    out.clear();
    qsizetype i = from + 1;
    for (; i < line.size() && line[i] != u'"'; ++i) {
        if (line[i] != u'\\') {
            out += line[i];
            continue;
        }
        if (++i >= line.size())
            return false;
        static constexpr QStringView escapes = u"nt\"\\", meanings = u"\n\t\"\\";
        const qsizetype escape = escapes.indexOf(line[i]);
        if (escape < 0)
            return false;
        out += meanings[escape];
    }
    // No closing quote was found.
    if (i >= line.size())
        return false;
    // Only blanks may follow the closing quote, so "x" # note fails.
    for (++i; i < line.size(); ++i)
        if (!isBlank(line[i]))
            return false;
    return true;
}

} // namespace

int TranslationCatalogue::languageFromCode(QStringView code) {
    for (int i = 0; i < kLanguages; ++i)
        if (code == QLatin1String(kCodes[i]))
            return i + 1;
    return 0;
}

QString TranslationCatalogue::codeOfLanguage(int language) {
    return language >= 1 && language <= kLanguages ? QString::fromLatin1(kCodes[language - 1])
                                                   : QString();
}

QStringList TranslationCatalogue::merge(const QString& text, const QString& origin) {
    // A letter or underscore, then letters, digits, underscores or dots, with trailing whitespace
    // allowed.
    static const QRegularExpression bareName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*\\s*$"));
    QStringList problems;
    QString context;
    Texts* entry = nullptr;
    // The first line of a language in an entry replaces any earlier text, such as one from a
    // previous file. Further lines of that language are appended after a newline, so two en lines
    // "a" and "b" give "a\nb".
    QSet<int> seenInEntry; // languages already replaced in the current entry
    const QStringList lines = text.split(u'\n');
    for (int number = 1; number <= lines.size(); ++number) {
        QStringView line = lines[number - 1];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        auto problem = [&](const QString& what) {
            problems << QStringLiteral("%1:%2: %3").arg(origin).arg(number).arg(what);
        };
        // Tested on the untrimmed line, so only an unindented '[' opens a section. "[]" is
        // rejected by the size check.
        if (line.startsWith(u'[')) {
            if (!trimmed.endsWith(u']') || trimmed.size() < 3) {
                problem(QStringLiteral("unreadable section line"));
                continue;
            }
            context = trimmed.mid(1, trimmed.size() - 2).trimmed().toString();
            entry = nullptr;
            continue;
        }
        // Indentation separates text lines from key lines. The line is not blank here, so front()
        // exists.
        if (!isBlank(line.front())) {
            entry = nullptr;
            seenInEntry.clear();
            QString key;
            const bool quoted = line.front() == u'"';
            if (quoted ? !readQuoted(line, 0, key) : !bareName.match(line).hasMatch()) {
                problem(QStringLiteral("unreadable key line"));
                continue;
            }
            if (!quoted) {
                key = trimmed.toString();
                // value() defaults to the current context, so a first sighting reports nothing. A
                // name seen again in another context is reported and moves there, while its entry
                // in the earlier context stays.
                const QString holder = m_contextOfName.value(key, context);
                if (holder != context)
                    problem(QStringLiteral("named string %1 already in [%2]").arg(key, holder));
                m_contextOfName.insert(key, context);
            }
            auto& entries = m_entries[context];
            auto found = entries.find(key);
            if (found == entries.end()) {
                found = entries.insert(key, Texts{});
                // The German column of a quoted key starts as the key itself, so the source text
                // is the fallback when no de line follows.
                if (quoted)
                    (*found)[0] = key;
            }
            entry = &*found;
            continue;
        }
        if (!entry) {
            problem(QStringLiteral("text line without a key"));
            continue;
        }
        qsizetype at = 0;
        while (at < line.size() && isBlank(line[at]))
            ++at;
        qsizetype codeEnd = at;
        while (codeEnd < line.size() && !isBlank(line[codeEnd]))
            ++codeEnd;
        // An unknown code gives 0, which is reported below.
        const int language = languageFromCode(line.mid(at, codeEnd - at));
        while (codeEnd < line.size() && isBlank(line[codeEnd]))
            ++codeEnd;
        QString value;
        if (language == 0 || !readQuoted(line, codeEnd, value)) {
            problem(QStringLiteral("unreadable text line"));
            continue;
        }
        QString& target = (*entry)[language - 1];
        if (seenInEntry.contains(language))
            target += u'\n' + value;
        else
            target = value;
        seenInEntry.insert(language);
    }
    return problems;
}

void TranslationCatalogue::clear() {
    m_entries.clear();
    m_contextOfName.clear();
}

const TranslationCatalogue::Texts* TranslationCatalogue::find(const QString& context,
                                                              const QString& key) const {
    const auto contextIt = m_entries.constFind(context);
    if (contextIt == m_entries.constEnd())
        return nullptr;
    const auto it = contextIt->constFind(key);
    return it == contextIt->constEnd() ? nullptr : &*it;
}

bool TranslationCatalogue::contains(const QString& context, const QString& key) const {
    return find(context, key) != nullptr;
}

QString TranslationCatalogue::ownText(const QString& context, const QString& key,
                                      int language) const {
    const Texts* texts = find(context, key);
    if (!texts || language < 1 || language > kLanguages)
        return {};
    return (*texts)[language - 1];
}

QString TranslationCatalogue::text(const QString& context, const QString& key, int language) const {
    const Texts* texts = find(context, key);
    if (!texts)
        return {};
    const QString& own =
        language >= 1 && language <= kLanguages ? (*texts)[language - 1] : (*texts)[0];
    QString result = own.isEmpty() ? (*texts)[0] : own;
    // An empty German text also yields "" here.
    if (result.isNull())
        result = QString(""); // never null for a known key: "empty" differs from "unknown"
    return result;
}

QString TranslationCatalogue::namedString(const QString& name, int language) const {
    const auto it = m_contextOfName.constFind(name);
    // The context comes from the record made when the name was merged.
    return it == m_contextOfName.constEnd() ? QString() : text(*it, name, language);
}

} // namespace support
