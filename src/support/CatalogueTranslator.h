#pragma once

#include <QTranslator>

namespace support {

// Answers tr() from the translation catalogue in the active language, so UI code keeps using
// ordinary tr() with German source texts. Qt's own dialog button texts (context QPlatformTheme)
// are answered from the catalogue's dialog texts.
class CatalogueTranslator : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};

} // namespace support
