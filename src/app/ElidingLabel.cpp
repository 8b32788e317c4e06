/*
 * Paints plain text shortened with "…" at the right when it is wider than the contents rectangle,
 * and holds the full text as tooltip only while it is shortened.
 */
#include "app/ElidingLabel.h"

#include <QPainter>
#include <QStyle>

namespace app {

ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

// Width 1 lets the layout squeeze the label, and the text then elides rather than widening the
// panel.
QSize ElidingLabel::minimumSizeHint() const {
    return {1, QLabel::minimumSizeHint().height()};
}

bool ElidingLabel::isElided() const {
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

void ElidingLabel::paintEvent(QPaintEvent*) {
    const bool elided = isElided();
    if (const QString tip = elided ? text() : QString(); toolTip() != tip)
        setToolTip(tip);
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown =
        elided ? fontMetrics().elidedText(text(), Qt::ElideRight, area.width()) : text();
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

} // namespace app
