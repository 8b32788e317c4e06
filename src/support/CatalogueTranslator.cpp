#include "support/CatalogueTranslator.h"

#include "support/Language.h"

namespace support {
namespace {

// Qt's standard button texts and the dialog text keys that translate them.
QString dialogKeyOfQtButton(const QString& qtText) {
    static const QHash<QString, QString> keys{
        {"OK", "OK"},           {"Cancel", "Cancel"},          {"Abort", "Abort"},
        {"Retry", "Retry"},     {"Ignore", "Ignore"},          {"Help", "Help"},
        {"&Yes", "Yes"},        {"&No", "No"},                 {"Yes to &All", "Yes To All"},
        {"N&o to All", "No To All"},
    };
    return keys.value(qtText);
}

} // namespace

QString CatalogueTranslator::translate(const char* context, const char* sourceText,
                                       const char* /*disambiguation*/, int /*n*/) const {
    const QString source = QString::fromUtf8(sourceText);
    if (qstrcmp(context, "QPlatformTheme") == 0) {
        const QString key = dialogKeyOfQtButton(source);
        return key.isEmpty() ? QString() : dialogText(key);
    }
    return support::translate(QString::fromUtf8(context), source);
}

} // namespace support
