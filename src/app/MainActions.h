#pragma once

#include <QAction>
#include <QHash>
#include <QObject>

namespace app {

// Every action of the main window, named as elsewhere in the program (acShowGraph, acPrint,
// ...). Actions whose work is not wired yet stay disabled.
class MainActions : public QObject {
    Q_OBJECT
public:
    explicit MainActions(QObject* parent);

    QAction* get(const QString& name) const;
    QList<QAction*> all() const { return m_byName.values(); }

    // Actions on the three command tabs, in button order.
    static const QStringList& startPanel();
    static const QStringList& communicationPanel();
    static const QStringList& extrasPanel();
    static const QStringList& languageMenu();
    static const QStringList& helpMenu();

    // Sets captions and hints in the active language.
    void retranslate();

private:
    QAction* declare(const QString& name);
    QHash<QString, QAction*> m_byName;
};

} // namespace app
