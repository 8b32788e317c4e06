#include "support/CatalogueTranslator.h"

#include "support/Language.h"
#include "support/TranslationCatalogue.h"

#include <QLibraryInfo>

namespace support {
namespace {

// Qt's standard button texts and the dialog text keys that translate them.
QString dialogKeyOfQtButton(const QString& qtText) {
    static const QHash<QString, QString> keys{
        {"OK", "OK"},
        {"Cancel", "Cancel"},
        {"Abort", "Abort"},
        {"Retry", "Retry"},
        {"Ignore", "Ignore"},
        {"Help", "Help"},
        {"&Yes", "Yes"},
        {"&No", "No"},
        {"Yes to &All", "Yes To All"},
        {"N&o to All", "No To All"},
    };
    return keys.value(qtText);
}

// A text with a count (tr(text, nullptr, n)) may hold its forms as "singular|plural"; French
// counts 0 and 1 as singular, the other four languages 1 alone.
QString numerusForm(const QString& forms, int n, int language) {
    const qsizetype bar = forms.indexOf(u'|');
    if (bar < 0)
        return forms;
    const bool singular = language == French ? (n == 0 || n == 1) : n == 1;
    return singular ? forms.left(bar) : forms.mid(bar + 1);
}

} // namespace

QString CatalogueTranslator::translate(const char* context, const char* sourceText,
                                       const char* disambiguation, int n) const {
    const QString source = QString::fromUtf8(sourceText);
    if (qstrcmp(context, "QPlatformTheme") == 0) {
        const QString key = dialogKeyOfQtButton(source);
        if (!key.isEmpty())
            return dialogText(key);
    }
    const QString own = support::translate(QString::fromUtf8(context), source);
    if (!own.isNull())
        return n >= 0 ? numerusForm(own, n, activeLanguage()) : own;
    QReadLocker reading(&m_lock);
    return m_qtTexts.translate(context, sourceText, disambiguation, n);
}

QString CatalogueTranslator::qtText(const char* context, const char* sourceText) const {
    QReadLocker reading(&m_lock);
    const QString text = m_qtTexts.translate(context, sourceText);
    return text.isEmpty() ? QString::fromUtf8(sourceText) : text;
}

void CatalogueTranslator::followLanguage(int language) {
    QWriteLocker writing(&m_lock);
    // Every load drops the texts held so far, so English (Qt's own source language) and a
    // missing translation file leave Qt's English texts.
    const QString name = language == English ? QString()
                                             : QStringLiteral("qtbase_") +
                                                   TranslationCatalogue::codeOfLanguage(language);
    (void)m_qtTexts.load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

} // namespace support
