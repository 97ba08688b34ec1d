#pragma once

#include "configuration/TableEditorContext.h"
#include "database/RelationshipDiagram.h"

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QGraphicsView;
class QTimer;
class QTreeWidget;

namespace brimvale::database
{

class DiagramScene;
class TableGraphicsItem;
class LinkGraphicsItem;

// What the relationship editor and the Master/Detail panel use of the main window besides the
// table editors' context (engine, current table, bookmarks, object kinds, loaded objects,
// dialog runner).
struct RelationshipsHost {
    configuration::TableEditorContext editors;
    // Sorts the object-kind list by name; it stays sorted.
    std::function<void()> sortObjectKinds;
    // The object-kind list: names with their kind codes, in the list's order.
    std::function<std::vector<std::pair<QString, int>>()> objectKinds;
    // The picture of an image index of the main image list.
    std::function<QIcon(int image)> icon;
    std::function<void(const QString& topic)> openHelp;
    // The object the Master/Detail panel is for where it is not the current object: the focused
    // row's while the Tables grid shows the panel, empty on a folder's row; null elsewhere.
    std::function<std::optional<QString>()> panelObject;
};

// The relationship editor: the project's loaded objects on the left (tvTables), dragged onto a
// diagram of tables with their field lines; a field line dragged onto one of another table
// draws a one-to-many link. The diagram itself is a RelationshipDiagram.
class TfrmRelationships : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmRelationships(const RelationshipsHost& host, QWidget* parent = nullptr);
    ~TfrmRelationships() override;

    void SetCaption(const QString& name);
    const QString& TableName() const { return m_tableName; }

    RelationshipDiagram& Diagram() { return m_diagram; }
    int FindTable(const QString& name, ItemType type) const
    {
        return m_diagram.FindTable(name, type);
    }
    int AddTable(const QString& name, ItemType type) { return m_diagram.AddTable(name, type); }
    int AddLink(const TRelationshipPtr& relationship) { return m_diagram.AddLink(relationship); }
    std::vector<TRelationship> GetRelationships() const { return m_diagram.GetRelationships(); }

    // Shows the editor modally (through the host's dialog runner); true on OK.
    bool Execute();

    QTreeWidget* tvTables() const { return m_tvTables; }
    QGraphicsView* Diagram1() const { return m_view; }
    DiagramScene* Scene() const { return m_scene; }
    QAction* actDelete() const { return m_delete; }
    QAction* actClear() const { return m_clear; }
    // The scene's picture of an item or a link; null when none.
    TableGraphicsItem* ItemView(int id) const { return m_itemViews.value(id); }
    LinkGraphicsItem* LinkView(int id) const { return m_linkViews.value(id); }

    // A table dropped from tvTables at a point of the diagram; false when refused.
    bool DropTable(const QString& name, const QPointF& at);
    // A field line dragged onto a field line of another item; false when refused.
    bool DropField(int fromItem, int fromLine, int toItem, int toLine);
    // The selected item and link (0 when none).
    int SelectedItem() const;
    int SelectedLink() const;

    // Delete: starts the 200 ms timer that removes the selected item and link.
    void actDeleteExecute();
    void DeleteTimerTimer();
    void actClearExecute();
    // Enables Delete and Clear for the diagram's selection and content.
    void UpdateActions();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillTables();
    std::optional<QStringList> FieldsOf(const QString& name) const;
    void OnItemAdded(int id);
    void OnItemRemoved(int id);
    void OnLinkAdded(int id);
    void OnLinkRemoved(int id);
    void OnCleared();

    const RelationshipsHost& m_host;
    RelationshipDiagram m_diagram;
    QString m_tableName;
    QTreeWidget* m_tvTables;
    DiagramScene* m_scene;
    QGraphicsView* m_view;
    QAction* m_delete;
    QAction* m_clear;
    QTimer* m_deleteTimer;
    QHash<int, TableGraphicsItem*> m_itemViews;
    QHash<int, LinkGraphicsItem*> m_linkViews;
};

} // namespace brimvale::database
