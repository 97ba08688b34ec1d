#pragma once

#include <QHash>
#include <QString>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QStatusBar;
class QToolBar;

namespace brimvale::shell
{

// The menus, toolbars, commands and status bar of the main window, created as named objects
// of the window. Commands are looked up by their component name.
class MainChrome
{
public:
    explicit MainChrome(QMainWindow* window);

    // The command of that name; null when the chrome has none.
    QAction* Find(const QString& name) const { return m_actions.value(name); }
    QMenu* Menu(const QString& name) const;
    const QHash<QString, QToolBar*>& Toolbars() const { return m_toolbars; }
    QToolBar* Toolbar(const QString& name) const { return m_toolbars.value(name); }
    // Puts every toolbar back into its default row of the top dock area, side by side from
    // the left.
    void ArrangeToolbars();

    QStatusBar* StatusBar() const { return m_statusBar; }
    // The four panels: database, current object, current field, transient hints.
    QLabel* StatusPanel(int index) const { return m_panels[index]; }
    // The image in front of a panel's text (hidden while the panel shows no image).
    QLabel* StatusImage(int index) const { return m_images[index]; }

private:
    QMainWindow* m_window;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QToolBar*> m_toolbars;
    QStatusBar* m_statusBar;
    QLabel* m_panels[4];
    QLabel* m_images[4];
};

} // namespace brimvale::shell
