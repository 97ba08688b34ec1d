#pragma once

#include "engine/BVPFwd.h"
#include "shell/CurrentSelection.h"
#include "shell/ObjectKindList.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace brimvale::configuration
{
class TableGridRow;
class TablesPage;
} // namespace brimvale::configuration

namespace brimvale::shell
{

struct GridRowLayout;

// Item data roles of the tree's nodes and the table grid's rows.
namespace tree_role
{
constexpr int Image = Qt::UserRole + 10;         // the image index of the shared image list
constexpr int State = Qt::UserRole + 11;         // the state image of an object node (1, 2)
constexpr int Disabled = Qt::UserRole + 12;      // true: drawn disabled (a linked table in error)
constexpr int FieldsPending = Qt::UserRole + 13; // true: the field nodes are not made yet
constexpr int TableIndex = Qt::UserRole + 14;    // the object's place in the engine's list
} // namespace tree_role

// Levels of the tree's nodes.
enum class TreeLevel { None = -1, Root = 0, Category = 1, Object = 2, Field = 3 };

// The pages a selection in the tree switches. Any of them may be null.
struct ObjectTreePages {
    QTabWidget* pcMain = nullptr;
    QWidget* tsGrids = nullptr;
    QWidget* tsSettings = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabTables = nullptr;
    QWidget* TabFields = nullptr;
    QWidget* TabTable = nullptr;
    QWidget* TabEvents = nullptr;
};

// What the tree works with. Everything is optional: without an engine the tree stays empty,
// without the table grid only the tree is built.
struct ObjectTreeContext {
    std::function<BVPPtr()> engine;
    ObjectKindList* objects = nullptr;
    configuration::TablesPage* tables = nullptr;
    ObjectTreePages pages;
    // The text of a box of the database page by its name ("cbDbName", "cbSchema").
    std::function<QString(const QString& boxName)> databasePageText;
    // Receives the database label (password masked) when the tree is rebuilt.
    std::function<void(const QString& label)> setDatabaseLabel;
    // Refreshes the status bar after the current object or field changed.
    std::function<void()> updateStatusBar;
    // Fills the object editors (table settings page, field grid) for the engine's current
    // object, after an object node (fieldNode false) or one of its field nodes was selected.
    std::function<void(const QString& object, bool fieldNode)> showObject;
    // Fills and shows the table grid after a category node was selected.
    std::function<void()> showTableGrid;
    // The View menu's "Show &Loaded Tables Only" command; null: the panel keeps its own.
    QAction* showLoadedTablesOnly = nullptr;
    // A generate check box changed an object's TblGen.
    std::function<void(const QString& object, bool generate)> generateChanged;
    // True while the field grid is busy (a row drag, its fill): the tree then keeps its
    // selection off other field nodes.
    std::function<bool()> fieldSelectionLocked;
};

// Content of the Database dock panel: the tree of the project's database objects (TreeView1),
// built from the engine together with the table grid's object rows (BrowseData). Selecting a
// node makes its object and field the engine's current ones and switches the pages.
class ObjectTreePanel : public QWidget
{
    Q_OBJECT

public:
    explicit ObjectTreePanel(QWidget* parent = nullptr);
    ~ObjectTreePanel() override;

    // What the tree works with; call once before the first BrowseData.
    void Attach(ObjectTreeContext context);

    QTreeWidget* TreeView1() const { return m_treeView1; }
    // The View menu's "Show &Loaded Tables Only" command.
    QAction* dxBarBtnShowLoadedTablesOnly() const { return m_showLoadedOnly; }

    // Rebuilds the tree and the table grid's object rows from the engine.
    void BrowseData();
    // Removes every node and empties the object-kind list (the grid is left alone).
    void ClearTree();
    // Adds one object: tree node, grid row and object-kind list entry; null (nothing added)
    // for an object of no tree kind or when the tree has no category for it.
    QTreeWidgetItem* AddTableNode(const BVPTablePtr& table);
    // Rebuilds an object's field nodes, check state and grid row; nothing without an object
    // or a grid row.
    void UpdateTableNode(const BVPTablePtr& table, QTreeWidgetItem* node,
                         configuration::TableGridRow* row);
    // Makes the field nodes of an object node that BrowseData left for later (they are made
    // when the node is first expanded or selected); nothing when they exist.
    void EnsureFieldNodes(QTreeWidgetItem* node);
    // Refreshes the check states of all object nodes, or of the first one with that name.
    void UpdateTreeChecks(const QString& name = QString());

    // The selection handler: shows the pages for the node and makes its object and field the
    // engine's current ones, loading the object's fields first when they are not read yet.
    void TreeView1Change(QTreeWidgetItem* node);
    // A click on the selected node: runs the selection handler again, unless the field grid or
    // the code editor of the object is shown.
    void TreeView1Click(QTreeWidgetItem* node);
    // The check box of an object node: inverts the object's TblGen; the selection and the
    // engine's current table stay as they were. False when the object is not found.
    bool ToggleGenerate(QTreeWidgetItem* node);

    // The Tag of the tree: 1 while the selection handler runs; set 2 when the object about to
    // be selected was just reloaded, so that selecting it skips loading once.
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // The text of the root node; empty without one.
    QString RootText() const;
    // The node's level in the tree.
    static TreeLevel LevelOf(const QTreeWidgetItem* node);
    // The object node with that name (ignoring letter case); null when none.
    QTreeWidgetItem* FindTableNode(const QString& name) const;
    // The node of an engine object: its category's node by kind (a custom file under "Custom
    // Files"), then the child named TblName (ignoring letter case); selected when asked (the
    // selection handler runs). Null for no object or no such node.
    QTreeWidgetItem* FindTableNode(const BVPTablePtr& table, bool select);
    // Puts the object nodes of a category (its caption) in the engine's order, or with
    // "FIELD" the field nodes of the selected object; expansion, the current node and the
    // engine's current table and field stay as they were.
    void UpdateTreeViewOrder(const QString& kind);
    // The category node with that text (ignoring letter case); null when none.
    QTreeWidgetItem* CategoryNode(const QString& text) const;
    // Whether the selected node is a view-like object node (Object Properties applies).
    bool IsViewSelected() const;
    // The hint of a node: "Error: " and the object's error for an object that is neither a
    // table nor a view and has one; empty otherwise.
    QString NodeHint(const QTreeWidgetItem* node) const;

    // Show Loaded Tables Only: enabling when the View menu opens, and the command.
    void ViewMenuPopup();
    void dxBarBtnShowLoadedTablesOnlyClick();

    // Wide enough for an object name of NameChars average characters with its check box and
    // image at the object level: the Database dock's default width.
    static constexpr int NameChars = 26;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Built;
    enum class FieldNodes { Made, Loaded, Failed };

    // Makes an object node's field nodes, reading the object's fields first when the engine
    // reads them on demand (Loaded; the node is then closed); Failed when that read failed.
    FieldNodes MakeFieldNodes(QTreeWidgetItem* node);
    // Makes the field nodes of every object in the branch of a node about to open whole.
    void PrepareBranch(QTreeWidgetItem* node);

    BVPPtr Engine() const;
    BVPDatabasePtr Database() const;
    QTreeWidgetItem* BuildObject(const BVPTablePtr& table, QTreeWidgetItem* category,
                                 configuration::TableGridRow* categoryRow, bool fieldsLater,
                                 int index = -1);
    // The engine's object of an object node, found through its place in the engine's list
    // while that still holds it, else by name; null when the engine has none.
    BVPTablePtr TableOf(const QTreeWidgetItem* node) const;
    void UpdateNodeState(const BVPTable& table, QTreeWidgetItem* node) const;
    void FillFieldNodes(const BVPTable& table, QTreeWidgetItem* node) const;
    std::unique_ptr<configuration::TableGridRow> NewGridRow(const BVPTablePtr& table);
    void WriteGridRow(const BVPTable& table, configuration::TableGridRow* row) const;
    void SetState(QTreeWidgetItem* node, bool generated) const;
    configuration::TableGridRow* GridRowOf(const QTreeWidgetItem* node) const;
    QString SortText(const BVPTable& table) const;
    bool LoadObject(const BVPTablePtr& table, QTreeWidgetItem* node);
    void ShowPages(TreeLevel level, const BVPTablePtr& table);
    void SelectFirstTable();
    void UpdateStatusBar() const;
    QRect CheckBoxRect(const QTreeWidgetItem* node) const;

    QTreeWidget* m_treeView1;
    QAction* m_showLoadedOnly;
    ObjectTreeContext m_context;
    ObjectKindList m_ownObjects; // used until a context gives the window's list
    std::unique_ptr<CurrentSelection> m_selection;
    std::shared_ptr<const GridRowLayout> m_rowLayout;
    QTreeWidgetItem* m_changedNode = nullptr; // the node the last selection change went to
    bool m_treeUpdating = false;
    bool m_building = false;
    // The database's identifier quotes while a rebuild runs (SortText).
    mutable bool m_quotesKnown = false;
    mutable QString m_quoteStart;
    mutable QString m_quoteEnd;
    int m_tag = 0;
};

} // namespace brimvale::shell
