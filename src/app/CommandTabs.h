#pragma once

#include <QTabWidget>

class QFrame;
class QToolButton;

namespace app {

class MainActions;
class VerholtStyle;

// The command tabs at the top of the main window: "Start", "Kommunikation" and "Extras", each a
// panel of 64-pixel buttons in the "Verholt" look (one per action of MainActions), the
// language and help buttons with their menus. A tab scrolls sideways where the window is
// narrower than its buttons.
class CommandTabs : public QTabWidget {
    Q_OBJECT
public:
    // Room the panels leave at their right for the industry picture that floats there.
    static constexpr int kPictureRoom = 142;

    CommandTabs(MainActions& actions, QWidget* parent);

    static constexpr int panelCount() { return 3; }
    QFrame* panel(int index) const { return m_panels[index]; }

    // Colours the panels and their buttons (a Windows colour number), captions readable on it.
    void applyHeaderColor(int windowsColor);
    // Tab captions in the active language; each button widens where its caption needs it.
    // The actions' own texts are translated first (MainActions::retranslate).
    void retranslate();

private:
    QFrame* buildPanel(const QString& name, const QStringList& actionNames);
    QToolButton* buildButton(QAction* action, QWidget* parent);
    void addMenu(QToolButton* button, const QString& actionName);

    MainActions& m_actions;
    VerholtStyle* m_buttonStyle; // the "Verholt" look of every button
    QFrame* m_panels[3];
};

} // namespace app
