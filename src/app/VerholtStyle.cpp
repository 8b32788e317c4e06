#include "app/VerholtStyle.h"

#include <QStyleOption>

namespace app {

void TMyPainter::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    const bool buttonBorder = element == PE_PanelButtonTool || element == PE_PanelButtonCommand ||
                              element == PE_PanelButtonBevel || element == PE_FrameButtonTool;
    if (buttonBorder && !(option->state & State_MouseOver))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace app
