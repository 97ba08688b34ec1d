// The engine's import of the menu of the sibling report product's project.

#include "engine/BVP.h"
#include "engine/RelatedProject.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

using namespace brimvale::engine;

// Can be run again for the same report project: each imported item keeps its id there in ExtUrl
// and the project's id in Source, and a later run finds it by these. All refusals come before the
// first change to the menu.
bool BVP::LoadRelatedProject(const QString& file)
{
    BVPProject& project = requireProject("LoadRelatedProject");
    beginOperation();
    RelatedProjectFile related;
    QString error;
    if (!ReadRelatedProject(file, related, error))
        return fail(error);
    const QString refusal = RelatedProjectRefusal(related, QString::fromLatin1(RelatedProgramName));
    if (!refusal.isEmpty())
        return fail(refusal);
    const QString source = RelatedProjectId(related);
    BVPMenus& menus = *project.Menus();

    // Items of an earlier import of this project, by their id in the report project.
    QHash<QString, BVPMenuPtr> earlier;
    qint64 nextId = 1;
    qint64 topOrder = 0;
    for (const BVPMenuPtr& m : menus.items()) {
        // New ids start above the highest in use: with items 3 and 7 the next is 8, with no items
        // 1.
        nextId = std::max(nextId, m->Id() + 1);
        if (m->Source() == source)
            earlier.insert(m->ExtUrl(), m);
        if (m->ParentId() == -1)
            topOrder = std::max(topOrder, m->DisplayOrder());
    }

    // Ids in the project for the file's items; a repeated or empty id is read once only.
    QHash<QString, qint64> idOf;
    std::vector<const RelatedMenuItem*> items;
    for (const RelatedMenuItem& item : related.menus) {
        if (item.id.isEmpty() || idOf.contains(item.id))
            continue;
        const BVPMenuPtr before = earlier.value(item.id);
        // An item imported before keeps its id, so references to it stay valid.
        idOf.insert(item.id, before ? before->Id() : nextId++);
        // These pointers lead into related.menus, which must not change while they are in use.
        items.push_back(&item);
    }
    // An item that names itself or an unknown id as parent gets -1, the top level.
    const auto parentOf = [&](const RelatedMenuItem& item) -> qint64 {
        return item.parentId != item.id ? idOf.value(item.parentId, -1) : -1;
    };
    // Depth from the parents; a parent chain that loops counts as top level.
    QHash<QString, const RelatedMenuItem*> byId;
    for (const RelatedMenuItem* item : items)
        byId.insert(item->id, item);
    // Counts the parents up to the first id not in the file: for A, B under A and C under B the
    // depths are 0, 1 and 2.
    const auto depthOf = [&](const RelatedMenuItem& item) -> qint64 {
        qint64 depth = 0;
        QSet<QString> seen{item.id};
        for (const RelatedMenuItem* p = byId.value(item.parentId); p; p = byId.value(p->parentId)) {
            if (seen.contains(p->id))
                return 0;
            seen.insert(p->id);
            ++depth;
        }
        return depth;
    };

    QSet<QString> kept;
    for (const RelatedMenuItem* item : items)
        kept.insert(item->id);
    // Drops items that the file no longer holds. The loop runs over the hash, so removing from the
    // menu does not disturb it.
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
        if (!kept.contains(it.key()))
            menus.Remove(it.value()->Id());
    for (const RelatedMenuItem* item : items) {
        const qint64 id = idOf.value(item->id);
        const BVPMenuPtr before = earlier.value(item->id);
        if (before) {
            // Text, group, URL and icon come from the file; parent, level, order, visibility and
            // access settings keep the project's values.
            project.UpdateMenu(id, item->text, before->ParentId(), item->group, source, item->id,
                               before->Anonymous(), before->Security(), item->url, false,
                               before->Level(), before->Show(), before->DisplayOrder(),
                               item->iconClass);
            continue;
        }
        const qint64 depth = depthOf(*item);
        qint64 parent = parentOf(*item);
        qint64 order = item->displayOrder;
        // Depth 0 also catches looping parents, whose ids are known. Top-level items go behind the
        // existing ones: after an order of 300 come 400 and 500.
        if (depth == 0 || parent == -1) {
            parent = -1;
            topOrder += 100;
            order = topOrder;
        }
        project.AddMenu(id, item->text, parent, item->group, source, item->id, item->anonymous,
                        QString(), item->url, false, parent == -1 ? 0 : depth, item->show, order,
                        item->iconClass);
    }
    project.SetRelatedProject(QFileInfo(file).absoluteFilePath());
    return true;
}
