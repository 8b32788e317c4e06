#pragma once

#include <QReadWriteLock>
#include <QTranslator>

namespace support {

// Answers tr() from the translation catalogue in the active language, so UI code keeps using
// ordinary tr() with German source texts. Qt's own dialog button texts (context QPlatformTheme)
// come from the catalogue's dialog texts; Qt's other texts (standard dialogs, context menus)
// from Qt's own translation of the active language, where one is installed.
class CatalogueTranslator : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }

    // Qt's own translation of one of its texts, bypassing the catalogue; the English source
    // where Qt has none.
    QString qtText(const char* context, const char* sourceText) const;

    // Loads Qt's own texts for a language (1..5); English needs none.
    void followLanguage(int language);

private:
    mutable QReadWriteLock m_lock;
    QTranslator m_qtTexts;
};

} // namespace support
