#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>

namespace support {

// Translated texts: for every (context, key) the texts of the five interface languages, German
// first. An empty text counts as "not translated" and shows the German one.
//
// The text format (UTF-8; README, "Translation catalogue"):
//   # comment
//   [Context]                 the entries below belong to Context
//   strName                   a named string: a bare name at the start of the line
//     de "German text"        indented language lines: de en fr it es, the text quoted
//     en "English text"       with the escapes \" \\ \t \n; a repeated language line
//   "German source text"      adds a further line to that text. A quoted key is a tr()
//     en "..."                source text and is its own German text unless "de" is given.
class TranslationCatalogue {
public:
    static constexpr int kLanguages = 5;

    // Adds the entries of one catalogue text. Each language line replaces the text held so far
    // for that language (so a later text overrides an earlier one language by language).
    // Lines that cannot be read are skipped; the returned list describes them.
    QStringList merge(const QString& text, const QString& origin);
    void clear();

    // The text of language 1..5, the German text where that one is empty; a null string when
    // the key is unknown.
    QString text(const QString& context, const QString& key, int language) const;
    // A named string by its name, whatever context holds it.
    QString namedString(const QString& name, int language) const;

    bool contains(const QString& context, const QString& key) const;
    QStringList contexts() const { return m_entries.keys(); }
    QStringList keys(const QString& context) const { return m_entries.value(context).keys(); }
    // The text of one language without falling back to German.
    QString ownText(const QString& context, const QString& key, int language) const;

    static int languageFromCode(QStringView code);
    static QString codeOfLanguage(int language);

private:
    using Texts = std::array<QString, kLanguages>;
    const Texts* find(const QString& context, const QString& key) const;

    QHash<QString, QHash<QString, Texts>> m_entries;
    QHash<QString, QString> m_contextOfName;
};

} // namespace support
