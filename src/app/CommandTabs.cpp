#include "app/CommandTabs.h"

#include "app/HeaderColor.h"
#include "app/MainActions.h"
#include "app/VerholtStyle.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

namespace app {
namespace {

constexpr int kPanelHeight = 72;
constexpr int kButtonSize = 64;

} // namespace

CommandTabs::CommandTabs(MainActions& actions, QWidget* parent)
    : QTabWidget(parent), m_actions(actions),
      m_buttonStyle(new VerholtStyle(QApplication::style()->name())) {
    m_buttonStyle->setParent(this);
    setObjectName("cxPageControl1");
    m_panels[0] = buildPanel("Panel1", MainActions::startPanel());
    m_panels[1] = buildPanel("Panel2", MainActions::communicationPanel());
    m_panels[2] = buildPanel("Panel3", MainActions::extrasPanel());
    // A tab scrolls sideways where the window is narrower than its buttons (captions are long
    // in some languages), so the window fits a small screen.
    for (QFrame* panel : m_panels) {
        auto* area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidgetResizable(true);
        area->setWidget(panel);
        area->viewport()->setAutoFillBackground(true);
        addTab(area, QString());
    }
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    setFixedHeight(kPanelHeight + scrollBar + tabBar()->sizeHint().height() + 4);
}

QToolButton* CommandTabs::buildButton(QAction* action, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName("btn_" + action->objectName());
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIconSize(QSize(28, 28));
    button->setAutoRaise(true);
    button->setStyle(m_buttonStyle);
    // A tool button does not follow its action's visibility by itself.
    button->setVisible(action->isVisible());
    connect(action, &QAction::changed, button, [button, action] {
        button->setVisible(action->isVisible());
    });
    return button;
}

// The language button opens its menu at once (and is always usable), the help button shows
// the help itself and offers the rest of the help menu.
void CommandTabs::addMenu(QToolButton* button, const QString& actionName) {
    const bool language = actionName == QLatin1String("acSpeech");
    auto* menu = new QMenu(button);
    for (const QString& entry : language ? MainActions::languageMenu() : MainActions::helpMenu())
        menu->addAction(m_actions.get(entry));
    button->setMenu(menu);
    button->setPopupMode(language ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    if (language)
        button->defaultAction()->setEnabled(true);
}

QFrame* CommandTabs::buildPanel(const QString& name, const QStringList& actionNames) {
    auto* panel = new QFrame;
    panel->setObjectName(name);
    panel->setFixedHeight(kPanelHeight);
    panel->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(panel);
    // Room at the right for the industry picture that floats there: scrolled to its end, the
    // last button stands clear of it.
    row->setContentsMargins(4, 4, kPictureRoom, 4);
    row->setSpacing(2);
    for (const QString& actionName : actionNames) {
        QToolButton* button = buildButton(m_actions.get(actionName), panel);
        if (actionName == QLatin1String("acSpeech") || actionName == QLatin1String("acHelp"))
            addMenu(button, actionName);
        row->addWidget(button);
    }
    row->addStretch(1);
    return panel;
}

void CommandTabs::applyHeaderColor(int windowsColor) {
    const QColor color = colorFromWindowsNumber(windowsColor);
    const QColor caption = captionColorOn(color);
    QColor disabled = caption;
    disabled.setAlphaF(0.45);
    for (QFrame* panel : m_panels) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, color);
        palette.setColor(QPalette::Button, color);
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText}) {
            palette.setColor(QPalette::Active, role, caption);
            palette.setColor(QPalette::Inactive, role, caption);
            palette.setColor(QPalette::Disabled, role, disabled);
        }
        panel->setPalette(palette);
        panel->parentWidget()->setPalette(palette); // the scroll area's viewport below it
        for (QToolButton* button : panel->findChildren<QToolButton*>())
            button->setPalette(palette);
    }
}

void CommandTabs::retranslate() {
    setTabText(0, tr("Start"));
    setTabText(1, tr("Kommunikation"));
    setTabText(2, tr("Extras"));
    // A button widens where its caption in this language needs it.
    for (QFrame* panel : m_panels)
        for (QToolButton* button : panel->findChildren<QToolButton*>())
            button->setFixedWidth(m_buttonStyle->fittingWidth(
                button->font(), button->text(), QSize(kButtonSize, kButtonSize),
                button->iconSize()));
}

} // namespace app
