/*
 * Holds a relationship diagram as plain data: table items with field lines, and links from a line
 * of one item to a line of another. AddLink builds it from a relationship, adding missing tables
 * and one link per matched field pair; DropKind and CanLink judge user edits before they are made;
 * GetRelationships rebuilds relationships from the links. Items and links take their ids from one
 * counter that starts at 1, so 0 can stand for none. Signals go out after the vectors have
 * changed, so a slot sees the new state.
 */
#include "database/RelationshipDiagram.h"

#include "platform/CommaText.h"

#include <algorithm>

namespace brimvale::database
{

namespace
{

// Doubles inner quotes and wraps the name, so that a comma or quote in it does not split the list:
// a"b becomes "a""b".
QString Quoted(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace

RelationshipDiagram::RelationshipDiagram(FieldSource fields, QObject* parent)
    : QObject(parent), m_fields(std::move(fields))
{
}

const DiagramItem* RelationshipDiagram::Item(int id) const
{
    for (const DiagramItem& item : m_items)
        if (item.id == id)
            return &item;
    return nullptr;
}

const DiagramLink* RelationshipDiagram::Link(int id) const
{
    for (const DiagramLink& link : m_links)
        if (link.id == id)
            return &link;
    return nullptr;
}

int RelationshipDiagram::FindTable(const QString& name, ItemType type) const
{
    for (const DiagramItem& item : m_items)
        if (item.type == type && item.caption == name)
            return item.id;
    return 0;
}

int RelationshipDiagram::AddTable(const QString& name, ItemType type)
{
    // Asking again for the same name and type returns the existing item, whose lines are not read
    // anew.
    if (const int found = FindTable(name, type))
        return found;
    const std::optional<QStringList> lines = m_fields ? m_fields(name) : std::nullopt;
    // Nothing and an empty list differ: an object without fields still becomes an item, only with
    // no lines to link.
    if (!lines)
        return 0;
    return NewItem(name, type, *lines);
}

int RelationshipDiagram::AddLink(const TRelationshipPtr& relationship)
{
    if (!relationship)
        return 0;
    const int master = AddTable(relationship->MasterTbl, ItemType::itOriginal);
    // A link needs two different items, so a table related to itself gets an original as master
    // and a duplicate as detail.
    const int detail =
        AddTable(relationship->DetailTbl, relationship->DetailTbl == relationship->MasterTbl
                                              ? ItemType::itDuplicate
                                              : ItemType::itOriginal);
    if (!master || !detail)
        return 0;
    m_relationships.push_back(relationship);
    const QStringList masterFields = platform::ParseCommaText(relationship->MasterFlds);
    const QStringList detailFields = platform::ParseCommaText(relationship->DetailFlds);
    // These references point into m_items. Take them only after both AddTable calls, since a new
    // item can make the vector move its elements; NewLink below grows m_links only.
    const QStringList& masterLines = Item(master)->lines;
    const QStringList& detailLines = Item(detail)->lines;
    int last = 0;
    for (int k = 0; k < masterFields.size(); ++k) {
        const int a = int(masterLines.indexOf(masterFields[k]));
        // Fields pair by position. With master fields A,B and the single detail field C, B gets b
        // = -1 and is skipped, as is any name missing from its item's lines.
        const int b = k < detailFields.size() ? int(detailLines.indexOf(detailFields[k])) : -1;
        if (a < 0 || b < 0)
            continue;
        // A pair already linked ends the whole loop. If the second of three pairs exists, the
        // third is not tried and the result is the id from the first pair, or 0 if that added
        // none.
        if (HasLink(master, a, detail, b))
            break;
        last = NewLink(master, a, detail, b, relationship);
    }
    return last;
}

std::vector<TRelationship> RelationshipDiagram::GetRelationships() const
{
    std::vector<TRelationship> result;
    // Both orders of a pair are visited, so links from X to Y and links from Y to X give two
    // separate relationships.
    for (const DiagramItem& x : m_items) {
        for (const DiagramItem& y : m_items) {
            if (x.id == y.id)
                continue;
            TRelationship relationship;
            bool any = false;
            for (const DiagramLink& link : m_links) {
                if (link.beginItem != x.id || link.endItem != y.id ||
                    link.beginType != LinkPointType::lptOne ||
                    link.endType != LinkPointType::lptInfinity)
                    continue;
                // The first matching link sets names and options; later ones only append fields.
                // Two links yield "A","B" and "C","D", keeping positions paired for AddLink. A
                // drawn link has null data, which leaves the options false.
                if (!any) {
                    any = true;
                    relationship.MasterTbl = x.caption;
                    relationship.DetailTbl = y.caption;
                    if (link.data) {
                        relationship.Integrity = link.data->Integrity;
                        relationship.Update = link.data->Update;
                        relationship.Delete = link.data->Delete;
                    }
                } else {
                    relationship.MasterFlds += QLatin1Char(',');
                    relationship.DetailFlds += QLatin1Char(',');
                }
                relationship.MasterFlds += Quoted(x.lines.value(link.beginLine));
                relationship.DetailFlds += Quoted(y.lines.value(link.endLine));
            }
            if (any)
                result.push_back(std::move(relationship));
        }
    }
    return result;
}

std::optional<ItemType> RelationshipDiagram::DropKind(const QString& name,
                                                      const QString& ownTable) const
{
    // The original must exist before a duplicate is offered, so the editor's own table can be
    // dropped twice and another table once.
    if (!FindTable(name, ItemType::itOriginal))
        return ItemType::itOriginal;
    if (name == ownTable && !FindTable(name, ItemType::itDuplicate))
        return ItemType::itDuplicate;
    return std::nullopt;
}

bool RelationshipDiagram::CanLink(int fromItem, int fromLine, int toItem, int toLine) const
{
    const DiagramItem* from = Item(fromItem);
    const DiagramItem* to = Item(toItem);
    if (!from || !to || fromItem == toItem || fromLine < 0 || fromLine >= from->lines.size() ||
        toLine < 0 || toLine >= to->lines.size())
        return false;
    // A link between the two items the other way round (other point types) refuses it, and so
    // does the same link once more.
    for (const DiagramLink& link : m_links) {
        if (link.beginItem == fromItem && link.endItem == toItem &&
            (link.beginType != LinkPointType::lptOne || link.endType != LinkPointType::lptInfinity))
            return false;
    }
    return !HasLink(fromItem, fromLine, toItem, toLine);
}

int RelationshipDiagram::DrawLink(int fromItem, int fromLine, int toItem, int toLine)
{
    if (!CanLink(fromItem, fromLine, toItem, toLine))
        return 0;
    return NewLink(fromItem, fromLine, toItem, toLine, nullptr);
}

void RelationshipDiagram::MoveItem(int id, const QPointF& position)
{
    for (DiagramItem& item : m_items) {
        if (item.id == id) {
            item.position = position;
            emit ItemMoved(id);
            return;
        }
    }
}

void RelationshipDiagram::RemoveItem(int id)
{
    // This search only checks that the item exists; the erase below searches again after the links
    // have gone.
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [id](const DiagramItem& item) { return item.id == id; });
    if (it == m_items.end())
        return;
    // RemoveLink erases from m_links, so walking backwards keeps the indexes still to be visited
    // valid. Links go first, so no link is left naming a removed item.
    for (int i = int(m_links.size()) - 1; i >= 0; --i) {
        const DiagramLink& link = m_links[size_t(i)];
        if (link.beginItem == id || link.endItem == id)
            RemoveLink(link.id);
    }
    m_items.erase(std::find_if(m_items.begin(), m_items.end(),
                               [id](const DiagramItem& item) { return item.id == id; }));
    emit ItemRemoved(id);
}

void RelationshipDiagram::RemoveLink(int id)
{
    const auto it = std::find_if(m_links.begin(), m_links.end(),
                                 [id](const DiagramLink& link) { return link.id == id; });
    if (it == m_links.end())
        return;
    m_links.erase(it);
    emit LinkRemoved(id);
}

void RelationshipDiagram::Clear()
{
    // One Cleared stands for all removals, with no signal per item or link. The id counter runs
    // on, so old ids are not given out again.
    m_links.clear();
    m_items.clear();
    emit Cleared();
}

QPointF RelationshipDiagram::NextPosition() const
{
    // Side by side in rows of four, within the logical size.
    const int n = int(m_items.size());
    // With n = 5 the point is (260, 260). Column and row both wrap at four, so the 17th item lands
    // on the first place again.
    return QPointF(20 + (n % 4) * 240, 20 + ((n / 4) % 4) * 240);
}

int RelationshipDiagram::NewItem(const QString& caption, ItemType type, const QStringList& lines)
{
    DiagramItem item;
    item.id = m_nextId++;
    item.caption = caption;
    item.type = type;
    item.lines = lines;
    // Taken before the push, so n counts the earlier items and the first one gets (20, 20).
    item.position = NextPosition();
    m_items.push_back(std::move(item));
    emit ItemAdded(m_items.back().id);
    return m_items.back().id;
}

int RelationshipDiagram::NewLink(int fromItem, int fromLine, int toItem, int toLine,
                                 TRelationshipPtr data)
{
    // The point types keep their defaults, one at the begin and infinity at the end, which is what
    // HasLink and GetRelationships look for.
    DiagramLink link;
    link.id = m_nextId++;
    link.beginItem = fromItem;
    link.beginLine = fromLine;
    link.endItem = toItem;
    link.endLine = toLine;
    link.data = std::move(data);
    m_links.push_back(std::move(link));
    emit LinkAdded(m_links.back().id);
    return m_links.back().id;
}

bool RelationshipDiagram::HasLink(int fromItem, int fromLine, int toItem, int toLine) const
{
    for (const DiagramLink& link : m_links)
        if (link.beginItem == fromItem && link.endItem == toItem && link.beginLine == fromLine &&
            link.endLine == toLine && link.beginType == LinkPointType::lptOne &&
            link.endType == LinkPointType::lptInfinity)
            return true;
    return false;
}

} // namespace brimvale::database
