/*
 * Holds the process-wide translation state: a catalogue built from the built-in resource tables
 * and an optional view.sil, plus the active language number. The catalogue is loaded lazily by the
 * first lookup, or explicitly at start-up. Lookups hold a read lock; a reload builds a new
 * catalogue outside the lock and swaps it in under the write lock. Changing the language points a
 * CatalogueTranslator, owned by the application, at it and sends LanguageChange so windows
 * retranslate. The file-name helpers build per-language paths beside the program from the named
 * suffix strings.
 */
#include "support/Language.h"

#include "support/CatalogueTranslator.h"
#include "support/EventLog.h"
#include "support/Folders.h"
#include "support/RegionalFormat.h"
#include "support/Settings.h"
#include "support/TranslationCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QReadWriteLock>

#include <atomic>

namespace support {
namespace {

const char* const kBuiltInFolder = ":/embedded/translations";
const char* const kExternalFile = "view.sil";
// Indexed by language - 1, so German's suffix name is at index 0.
const char* const kSuffixNames[kLanguageCount] = {
    "strlang1suffix", "strlang2suffix", "strlang3sufix", "strlang4sufix", "strlang5suffix"};

struct State {
    QReadWriteLock lock;
    TranslationCatalogue catalogue;
    bool loaded = false;
    // Atomic, so activeLanguage() reads it without taking the lock.
    std::atomic<int> active{German};
    // The translator is parented to the application, and QPointer turns null when the application
    // deletes it.
    QPointer<CatalogueTranslator> translator;
};

State& state() {
    static State s;
    return s;
}

void ensureLoaded() {
    {
        QReadLocker reading(&state().lock);
        // The read lock is released before loading, because loadTranslations() takes the write
        // lock and a read lock cannot be upgraded. Two first callers may both load, and the later
        // result replaces the earlier one.
        if (state().loaded)
            return;
    }
    loadTranslations();
}

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // An unreadable file gives empty text, which merges as nothing.
    return QString::fromUtf8(file.readAll());
}

// The catalogue answers tr() once the application exists; installing it tells every window.
void tellWindows() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    State& s = state();
    // On the first call, the translator is made and installed, and installing already sends
    // LanguageChange, so the function returns here to avoid a second event.
    if (!s.translator) {
        s.translator = new CatalogueTranslator(application);
        s.translator->followLanguage(s.active);
        QCoreApplication::installTranslator(s.translator); // sends LanguageChange itself
        return;
    }
    s.translator->followLanguage(s.active);
    // Once the translator is installed, a language switch must announce itself by hand.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(application, &change);
}

} // namespace

QString qtOwnText(const char* context, const char* sourceText) {
    const QPointer<CatalogueTranslator> translator = state().translator;
    // The QPointer is copied, so the null check and the call see the same object. Before any
    // translator exists, the source text is returned unchanged.
    return translator ? translator->qtText(context, sourceText) : QString::fromUtf8(sourceText);
}

QStringList loadTranslations() {
    TranslationCatalogue catalogue;
    QStringList problems;
    const QDir builtIn(QString::fromLatin1(kBuiltInFolder));
    // Built-in files are merged in name order, and a later file replaces an earlier one's text for
    // the same key and language.
    for (const QString& name : builtIn.entryList(QDir::Files, QDir::Name))
        problems += catalogue.merge(readText(builtIn.filePath(name)), name);

    // view.sil is optional: the built-in tables are complete, the file only overrides them.
    const QString external = Folders::programDir() + '/' + QString::fromLatin1(kExternalFile);
    // view.sil is merged last, so its texts override the built-in ones.
    if (QFileInfo::exists(external))
        problems += catalogue.merge(readText(external), QString::fromLatin1(kExternalFile));
    else
        writeLog(QStringLiteral("No %1 in %2: built-in translations only")
                     .arg(QString::fromLatin1(kExternalFile), Folders::programDir()),
                 false);
    for (const QString& problem : problems)
        writeLog(QStringLiteral("Translation skipped: ") + problem, false);

    // Only the swap is locked, and readers see the complete old catalogue until it happens.
    QWriteLocker writing(&state().lock);
    state().catalogue = std::move(catalogue);
    state().loaded = true;
    return problems;
}

const TranslationCatalogue& translations() {
    ensureLoaded();
    return state().catalogue;
}

int activeLanguage() {
    return state().active;
}

void setActiveLanguage(int language) {
    // The range check comes before ensureLoaded(), so a rejected number triggers no loading.
    if (language < 1 || language > kLanguageCount) {
        writeLog(QStringLiteral("Unknown interface language %1 ignored").arg(language));
        return;
    }
    ensureLoaded();
    state().active = language;
    tellWindows();
}

void storeActiveLanguage() {
    Settings::writeInteger(QStringLiteral("GENERAL"), QStringLiteral("activelanguage"),
                           activeLanguage());
}

int languageFromLocale(const QLocale& locale) {
    return locale.language() == QLocale::German ? German : English;
}

int initialiseLanguage(const QLocale& userLocale) {
    // Loads unconditionally, replacing any catalogue that an earlier lookup loaded lazily.
    loadTranslations();
    const int stored =
        Settings::readInteger(QStringLiteral("GENERAL"), QStringLiteral("activelanguage"), 0);
    // The default 0 and any stored number outside 1..5 take the locale branch, which overwrites
    // the stored value.
    if (stored >= 1 && stored <= kLanguageCount) {
        setActiveLanguage(stored);
    } else {
        setActiveLanguage(languageFromLocale(userLocale));
        storeActiveLanguage();
    }
    return activeLanguage();
}

QString namedString(const QString& name) {
    return namedString(name, activeLanguage());
}

QString seriesNamed(const QString& serialNumber, const QString& caption, const QDateTime& start) {
    const auto orDash = [](const QString& text) {
        return text.isEmpty() ? QStringLiteral("\u2013") : text;
    };
    return namedString(QStringLiteral("strcoduplicateseries"))
        .arg(orDash(serialNumber), orDash(caption), formatDateTime(start));
}

QString namedString(const QString& name, int language) {
    ensureLoaded();
    QReadLocker reading(&state().lock);
    return state().catalogue.namedString(name, language);
}

QString translate(const QString& context, const QString& key) {
    ensureLoaded();
    QReadLocker reading(&state().lock);
    return state().catalogue.text(context, key, activeLanguage());
}

QString dialogText(const QString& key) {
    const QString text = translate(QStringLiteral("DialogButtons"), key);
    // A null text means the key is unknown, so the key itself is shown. A known but empty text
    // stays empty, because the catalogue returns "" for it, not null.
    return text.isNull() ? key : text;
}

QString languageSuffix(int language) {
    if (language < 1 || language > kLanguageCount)
        return {};
    // The suffix is read in its own language's column, not in the active language.
    return namedString(QString::fromLatin1(kSuffixNames[language - 1]), language);
}

QString commonFileName() {
    return Folders::programDir() + '/' + Folders::programBaseName();
}

QString fileNameWithSuffix(const QString& suffix) {
    return commonFileName() + suffix;
}

QString templateFileWithSuffix(const QString& suffix) {
    // For a program named "Quill Box" and suffix "_ger.dot", this gives "Quill_Box_ger.dot".
    return QFileInfo(fileNameWithSuffix(suffix)).fileName().replace(u' ', u'_');
}

QString helpFileName(int language) {
    return fileNameWithSuffix(languageSuffix(language) + QStringLiteral(".pdf"));
}

} // namespace support
