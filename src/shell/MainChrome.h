#pragma once

#include "platform/gui/CommandRegistry.h"

#include <QList>
#include <QString>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QStatusBar;
class QToolBar;

namespace brimvale::shell
{

// The main window's chrome: the menus, toolbars and groups every feature registers its
// commands into (Registry()), the shell's own commands, and the status bar.
//
// Menus: "FileMenu", "EditMenu", "ViewMenu", "ToolsMenu", "HelpMenu" on the menu bar,
// "MRUList" inside "FileMenu", and the object tree's context menu "TreeViewPopupMenu".
// Toolbars: "tbMain", "tbPages", "tbValue", "tbViewAs", "tbEditTag".
// Groups, in menu order:
//   FileMenu: "Project", "History", "Exit"
//   EditMenu: "Objects"
//   ViewMenu: "Pages", "TableOptions", "FieldOptions", "Tree"
//   ToolsMenu: "Generate", "GenerateSettings", "Synchronize", "Languages", "CopySettings",
//              "Order", "Template"
//   HelpMenu: "Help", "About"
//   TreeViewPopupMenu: "Objects", "Synchronize"
//   tbMain: "Project", "Generate"; tbPages: "Pages", "TableOptions"
class MainChrome
{
public:
    explicit MainChrome(QMainWindow* window);

    platform::CommandRegistry& Registry() const { return *m_registry; }

    // The command of that name; null when no feature registered one.
    QAction* Find(const QString& name) const { return m_registry->Command(name); }
    QMenu* Menu(const QString& name) const { return m_registry->Menu(name); }
    const QList<QToolBar*>& Toolbars() const { return m_registry->Toolbars(); }
    QToolBar* Toolbar(const QString& name) const { return m_registry->Toolbar(name); }
    // Puts every toolbar back into its default row of the top dock area, side by side from
    // the left.
    void ArrangeToolbars() { m_registry->ArrangeToolbars(); }

    QStatusBar* StatusBar() const { return m_statusBar; }
    // The four panels: database, current object, current field, transient hints.
    QLabel* StatusPanel(int index) const { return m_panels[index]; }
    // The image in front of a panel's text (hidden while the panel shows no image).
    QLabel* StatusImage(int index) const { return m_images[index]; }

private:
    platform::CommandRegistry* m_registry;
    QStatusBar* m_statusBar;
    QLabel* m_panels[4];
    QLabel* m_images[4];
};

} // namespace brimvale::shell
