#pragma once

#include "appearance/MenuRules.h"
#include "engine/BVPFwd.h"
#include "engine/RelatedProject.h"

#include <QDialog>
#include <QPointer>
#include <QTreeWidget>

#include <functional>
#include <optional>

class QAction;
class QPushButton;
class QToolBar;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::appearance
{

// Before the report project file is changed (the menu import, the tables of the report
// product's permission setup page): the developer agrees, and the report product does not hold
// the file open (Retry looks again). False when the developer cancels. `titles` gives the main
// window captions of the processes running an executable; empty: the system's.
bool RelatedFileGuard(const QString& file,
                      const std::function<QStringList(const QString&)>& titles = {});

// What the menu editor needs of its owner.
struct MenuEditorServices {
    std::function<BVPPtr()> engine;
    // "FilterMenuItems" of "Settings\General": the state of "Show checked items only".
    platform::SettingsStore* store = nullptr;
    // Writes the editor's table to the engine (the owner's SaveMenuItems).
    std::function<void()> saveMenuItems;
    // The multi-language property editor on the menu texts.
    std::function<void()> showPropertyEditor;
    // An open-file dialog starting at a file or folder with a filter ("" for none); the chosen
    // path, empty when cancelled.
    std::function<QString(const QString& start, const QString& filter)> chooseFile;
    // The main window titles of the running processes of an executable; empty: the platform's.
    std::function<QStringList(const QString& executable)> programTitles;
    // The user's documents folder, ending with "/".
    QString documentsFolder;
};

// The tree of the menu editor: items are dragged within it; a drop reports the item's id.
class TMenuTreeList : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TMenuTreeList(QWidget* parent = nullptr);
    // Ends a cell edit in progress, keeping what was typed.
    void PostEdit();
    void SetEditor(QWidget* editor) { m_editor = editor; }

signals:
    void dropped(qint64 id);

protected:
    void dropEvent(QDropEvent* event) override;

private:
    QPointer<QWidget> m_editor;
};

// The menu editor: the rows of the editor's table (an engine menu item each) as a tree with
// their caption and "Show" check, link, "Allow Anonymous User", "Group Title" and icon class.
// Edits go to the table only; the owner writes it to the engine after OK. The import commands
// have the owner write it first and then change the engine's menu themselves.
class TfrmDbTree : public QDialog
{
    Q_OBJECT

public:
    // Columns of tlMain.
    enum Column { ColText, ColUrl, ColAnonymous, ColGroup, ColIconClass, ColId, ColumnCount };

    TfrmDbTree(MenuTable& table, MenuEditorServices services, QWidget* parent = nullptr);

    void SetShowCancelButton(bool show);
    void SetShowCheckBox(bool show) { m_checkBox = show; }
    void SetItemDescription(const QString& text) { FItemDescription = text; }
    QString RelatedProject() const { return FRelatedProject; }
    void SetRelatedProject(const QString& path) { FRelatedProject = path; }

    // Shows the dialog modally (the runner in its place when given); true on OK, after the
    // pending edit is posted and the tree renumbered.
    bool Execute(const std::function<int(QDialog&)>& runner = {});
    // Renumbers levels, parents and orders of the items from the tree.
    void SaveNodeLevels();
    // Which commands apply to the focused item; whether its link may be edited.
    void UpdateMenuEditorButtons();
    void ReloadMenuItems();

    // Toolbar commands.
    void miAddClick();
    void miAddChildClick();
    void miDeleteClick();
    void miEditClick();
    void miMoveUpLevelClick();
    void miMoveDownLevelClick();
    void miMoveUpClick();
    void miMoveDownClick();
    void miShowCheckedClick();
    void miImportClick();
    void miDeleteImportClick();

    // The focused item's id; none when nothing is focused.
    std::optional<qint64> FocusedId() const;
    void FocusItem(qint64 id);
    QTreeWidgetItem* ItemOf(qint64 id) const;
    TMenuTreeList* tlMain() const { return m_tree; }
    QAction* Command(const char* name) const;
    const MenuTree& Tree() const { return m_menuTree; }

    const QString FRelatedProgram = QString::fromLatin1(engine::RelatedProgramName);
    const QString FRelatedProgramShortName = QStringLiteral("TarnwickReports");
    const QString FRelatedProjectExt = QStringLiteral("Tarnwick Project (*.tqv)|*.TQV");

private:
    void Rebuild(std::optional<qint64> focus);
    void FillRow(QTreeWidgetItem* item, const MenuRow& row);
    void ItemChanged(QTreeWidgetItem* item, int column);
    void Dropped(qint64 id);
    void Move(bool (MenuTree::*move)(qint64));
    void Add(bool child);
    QAction* AddCommand(const char* name, const QString& caption, const QString& hint,
                        std::function<void()> handler);
    QString ChooseRelatedFile(const QString& start, const QString& filter) const;
    void FormShow();

    MenuTable& m_table;
    MenuEditorServices m_services;
    MenuTree m_menuTree;
    TMenuTreeList* m_tree;
    QWidget* m_toolBar;          // the command bar: groups of commands in rows
    QToolBar* m_group = nullptr; // the group commands are added to while the bar is built
    QWidget* m_buttons;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_filter = false;
    bool m_filling = false;
    bool m_checkBox = true;
    QString FItemDescription = QStringLiteral("Menu Item");
    QString FRelatedProject;
};

} // namespace brimvale::appearance
