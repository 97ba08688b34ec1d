#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brimvale::database
{

// A relationship as the diagram editor exchanges it: field lists as comma text.
struct TRelationship {
    QString MasterTbl;
    QString DetailTbl;
    QString MasterFlds;
    QString DetailFlds;
    bool Integrity = false;
    bool Update = false;
    bool Delete = false;
    int Seq = 0;
};
using TRelationshipPtr = std::shared_ptr<TRelationship>;

// itDuplicate: the second copy of a table, for a relationship of a table with itself.
enum class ItemType { itOriginal, itDuplicate };
enum class LinkPointType { lptOne, lptInfinity };

struct DiagramItem {
    int id = 0;
    QString caption;
    ItemType type = ItemType::itOriginal;
    QStringList lines; // the object's field names in field order
    QPointF position;
};

struct DiagramLink {
    int id = 0;
    int beginItem = 0; // item ids
    int beginLine = 0; // line indexes
    int endItem = 0;
    int endLine = 0;
    LinkPointType beginType = LinkPointType::lptOne;
    LinkPointType endType = LinkPointType::lptInfinity;
    TRelationshipPtr data; // the relationship it was built from; null when drawn in the editor
};

// The diagram of the relationship editor without widgets: table items with their field lines
// and the links between field lines, each in the order added. Items and links are named by ids
// that stay valid while they exist; the scene follows the signals.
class RelationshipDiagram : public QObject
{
    Q_OBJECT

public:
    // The field names of an object, or nothing when it is not an object of the project.
    using FieldSource = std::function<std::optional<QStringList>(const QString& name)>;

    explicit RelationshipDiagram(FieldSource fields, QObject* parent = nullptr);

    const std::vector<DiagramItem>& Items() const { return m_items; }
    const std::vector<DiagramLink>& Links() const { return m_links; }
    const DiagramItem* Item(int id) const;
    const DiagramLink* Link(int id) const;

    // The item with exactly that caption and type; 0 when none.
    int FindTable(const QString& name, ItemType type) const;
    // FindTable, else a new item with the object's fields when the name is an object; 0 when
    // it is not.
    int AddTable(const QString& name, ItemType type);
    // Adds the links of one relationship (its first copy of the master, the detail as the
    // duplicate when it is the same table); the last link added, 0 when none.
    int AddLink(const TRelationshipPtr& relationship);
    // One relationship per ordered pair of items joined by one-to-many links: master and
    // detail the captions, field names double-quoted in link order, options from the first
    // link's relationship, Seq 0.
    std::vector<TRelationship> GetRelationships() const;

    // Whether a table dragged from the list may be dropped, and as which copy: a table not yet
    // in the diagram as the original; the editor's own table once more as its duplicate.
    std::optional<ItemType> DropKind(const QString& name, const QString& ownTable) const;
    // Whether a link may be drawn from a field line of one item to one of another item.
    bool CanLink(int fromItem, int fromLine, int toItem, int toLine) const;
    // A link from the field line of one item to that of another; 0 when refused.
    int DrawLink(int fromItem, int fromLine, int toItem, int toLine);

    void MoveItem(int id, const QPointF& position);
    // Removes an item with every link that begins or ends at it (the last link first).
    void RemoveItem(int id);
    void RemoveLink(int id);
    void Clear();

    // Where the next item goes when it is not dropped at a point.
    QPointF NextPosition() const;
    // The diagram's logical size.
    static constexpr double Size = 1000;

signals:
    void ItemAdded(int id);
    void ItemMoved(int id);
    void ItemRemoved(int id);
    void LinkAdded(int id);
    void LinkRemoved(int id);
    void Cleared();

private:
    int NewItem(const QString& caption, ItemType type, const QStringList& lines);
    int NewLink(int fromItem, int fromLine, int toItem, int toLine, TRelationshipPtr data);
    bool HasLink(int fromItem, int fromLine, int toItem, int toLine) const;

    FieldSource m_fields;
    std::vector<DiagramItem> m_items;
    std::vector<DiagramLink> m_links;
    // Every relationship a link was built from, valid until the diagram goes.
    std::vector<TRelationshipPtr> m_relationships;
    int m_nextId = 1;
};

} // namespace brimvale::database
