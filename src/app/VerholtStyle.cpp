/*
 * A proxy style that draws button borders only under the mouse and lays out the captions of
 * text-under-icon tool buttons itself. The picture is centred at the top, and the caption is
 * wrapped by words below it in a font made smaller until every word fits. fittingWidth applies the
 * same wrapping and caption area to find how wide a button must be for its caption to fit.
 */
#include "app/VerholtStyle.h"

#include <QPainter>
#include <QStyleOption>

#include <algorithm>

namespace app {

void VerholtStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    const bool buttonBorder = element == PE_PanelButtonTool || element == PE_PanelButtonCommand ||
                              element == PE_PanelButtonBevel || element == PE_FrameButtonTool;
    // Without hover the panel is not drawn at all, so the button looks flat until it is pointed
    // at.
    if (buttonBorder && !(option->state & State_MouseOver))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

namespace {

// The caption's words on lines no wider than `width`; a word wider than that has a line of
// its own.
QStringList wrapWords(const QFontMetrics& metrics, const QString& text, int width) {
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString candidate = line.isEmpty() ? word : line + ' ' + word;
        // The first word of a line is always taken, even when it is wider than width.
        if (line.isEmpty() || metrics.horizontalAdvance(candidate) <= width) {
            line = candidate;
        } else {
            lines << line;
            line = word;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

bool fits(const QFontMetrics& metrics, const QString& text, int width, int maxLines) {
    const QStringList lines = wrapWords(metrics, text, width);
    return lines.size() <= maxLines &&
           std::all_of(lines.begin(), lines.end(), [&](const QString& line) {
               // Strictly less than width - 1, the same test captionFont uses for single words.
               return metrics.horizontalAdvance(line) < width - 1;
           });
}

// The caption font: the button's font, made smaller (down to 6 points) until the widest
// word fits the button.
QFont captionFont(const QFont& base, const QString& text, int width) {
    QFont font = base;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Shrinks in steps of 0.5 points, e.g. from 9 to 6 in at most six steps; a font sized in
    // pixels reports a point size of -1 and is kept as it is.
    while (font.pointSizeF() > 6.0) {
        const QFontMetrics metrics(font);
        bool fits = true;
        for (const QString& word : words)
            fits = fits && metrics.horizontalAdvance(word) < width - 1;
        if (fits)
            break;
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    return font;
}

// The caption's room below the picture.
QRect captionRect(const QRect& buttonRect, const QSize& iconSize) {
    // Insets 1 px at the sides and 2 px at the top and bottom, as drawControl's picture area does.
    QRect area = buttonRect.adjusted(1, 2, -1, -2);
    area.setTop(area.top() + iconSize.height() + 1);
    return area;
}

} // namespace

int VerholtStyle::fittingWidth(const QFont& font, const QString& caption, const QSize& buttonSize,
                               const QSize& iconSize) const {
    QString text = caption;
    // Mnemonic ampersands are not drawn, so they take no width.
    text.remove(QLatin1Char('&'));
    const QFontMetrics metrics(font);
    // The label is drawn inside the button's frame.
    const int frame = 2 * proxy()->pixelMetric(PM_DefaultFrameWidth);
    const auto label = [&](int width) {
        return captionRect(QRect(0, 0, width - frame, buttonSize.height() - frame), iconSize);
    };
    // The number of lines depends only on the height, so it is taken once from the given size.
    const int maxLines = qMax(1, label(buttonSize.width()).height() / metrics.lineSpacing());
    int width = buttonSize.width();
    // Widens by 4 px until the caption fits, up to four times the button's width: e.g. a 60 px
    // button tries 64, 68 and so on, up to 240.
    while (!fits(metrics, text, label(width).width(), maxLines) && width < 4 * buttonSize.width())
        width += 4;
    return width;
}

void VerholtStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (element != CE_ToolButtonLabel || !button ||
        button->toolButtonStyle != Qt::ToolButtonTextUnderIcon) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRect area = button->rect.adjusted(1, 2, -1, -2);
    const QIcon::Mode mode = (button->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled;
    const QPixmap picture =
        button->icon.pixmap(button->iconSize, painter->device()->devicePixelRatio(), mode);
    // Centred horizontally at the top of the inset area.
    const QRect pictureRect(area.left() + (area.width() - button->iconSize.width()) / 2, area.top(),
                            button->iconSize.width(), button->iconSize.height());
    painter->drawPixmap(pictureRect, picture);

    const QRect textRect = captionRect(button->rect, button->iconSize);
    QString text = button->text;
    text.remove(QLatin1Char('&'));
    const QFont font = captionFont(button->font, text, textRect.width());
    const QFontMetrics metrics(font);
    // Wrap at word boundaries; a word still wider than the button is elided as a last resort.
    const int maxLines = qMax(1, textRect.height() / metrics.lineSpacing());
    QStringList lines = wrapWords(metrics, text, textRect.width());
    if (lines.size() > maxLines) {
        // Surplus lines join the last allowed line, which elision then cuts: e.g. with 2 lines
        // allowed, A, B, C become A and "B C".
        lines[maxLines - 1] = lines.mid(maxLines - 1).join(' ');
        lines = lines.mid(0, maxLines);
    }
    for (QString& l : lines)
        l = metrics.elidedText(l, Qt::ElideRight, textRect.width());
    painter->save();
    painter->setFont(font);
    // The enabled flag lets the style draw a disabled button's caption in the disabled palette
    // colour.
    proxy()->drawItemText(painter, textRect, Qt::AlignHCenter | Qt::AlignTop, button->palette,
                          button->state & State_Enabled, lines.join('\n'), QPalette::ButtonText);
    painter->restore();
}

} // namespace app
