#pragma once

#include <QProxyStyle>

namespace app {

// The "Verholt" button look: flat buttons whose border is drawn only while the mouse is over
// them (hot state), no border in any other state. Captions under the picture wrap onto a
// second line instead of being cut, so long captions stay readable on 64-pixel buttons.
class VerholtStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    static QString lookAndFeelName() { return QStringLiteral("Verholt"); }

    // The width a text-under-icon button needs (at least its designed width) to show its
    // caption whole, wrapped on the lines below the picture, in its own font.
    int fittingWidth(const QFont& font, const QString& caption, const QSize& buttonSize,
                     const QSize& iconSize) const;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

} // namespace app
