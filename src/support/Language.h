#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace support {

class TranslationCatalogue;

// The interface languages, numbered as the language menu counts them.
enum Language : int { German = 1, English = 2, French = 3, Italian = 4, Spanish = 5 };
constexpr int kLanguageCount = 5;

// The active interface language, 1..5 (German until a language is chosen).
int activeLanguage();

// Makes `language` the active one: every tr() text and named string follows at once, and every
// window receives QEvent::LanguageChange. The choice is not stored (see storeActiveLanguage).
// A number outside 1..5 is ignored.
void setActiveLanguage(int language);

// Writes the active language to GENERAL/activelanguage of the per-user settings.
void storeActiveLanguage();

// Start-up: loads the translations (built-in tables, then view.sil of the program folder), then
// takes GENERAL/activelanguage; when that is not a language number 1..5 (0 on first start),
// picks the language from the user's locale and stores it. Returns the active language.
int initialiseLanguage(const QLocale& userLocale = QLocale());

// German (1) for a German primary locale (de_DE, de_AT, de_CH, ...), English (2) otherwise.
int languageFromLocale(const QLocale& locale);

// A named string (strERR_DB_OPEN, strcomessunghere, IDS_60, ...) in the active language, or in
// `language`; the German text where the translation is empty; empty for an unknown name.
QString namedString(const QString& name);
QString namedString(const QString& name, int language);

// A series as messages name it to the user, who sees no ids: serial number, caption and start
// (strcoduplicateseries), a dash for what is empty.
QString seriesNamed(const QString& serialNumber, const QString& caption, const QDateTime& start);

// A text of a translation context (a window's captions) by its key, in the active language,
// falling back to German; a null string when the key is unknown.
QString translate(const QString& context, const QString& key);

// A dialog text by its key ("Yes", "No To All", "Error", "Confirm", ...) in the active language.
QString dialogText(const QString& key);

// Qt's own text (a standard dialog's button, ...) in the active language, as the platform shows
// it without our dialog texts; the English source text where Qt has no translation.
QString qtOwnText(const char* context, const char* sourceText);

// The file-name suffix of a language: "_ger", "_eng", "_fre", "_ita", "_spa" (the named strings
// strlang1suffix ... strlang5suffix).
QString languageSuffix(int language);

// Rebuilds the translations from the built-in tables and view.sil; returns the problems found
// (unreadable lines), which are also written to the event log.
QStringList loadTranslations();
const TranslationCatalogue& translations();

// The program file's full path without its extension. On Windows that drops ".exe"; the Linux
// executable has none, so it is the executable's path as it stands (build/quillbox).
QString commonFileName();
// commonFileName() followed by suffix ("_ger.pdf" gives the German help file).
QString fileNameWithSuffix(const QString& suffix);
// The file-name part of fileNameWithSuffix(suffix), blanks replaced by "_".
QString templateFileWithSuffix(const QString& suffix);
// The help document of a language: <program>_<suffix>.pdf beside the program file.
QString helpFileName(int language);

} // namespace support
