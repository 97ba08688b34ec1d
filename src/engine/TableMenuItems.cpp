// The table items of the site's menu: one for each generated object with pages (reports and
// custom files among them).
#include "engine/TableMenuItems.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPMenu.h"
#include "engine/BVPMenus.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"

#include <QSet>

#include <algorithm>

namespace
{

bool HasPages(const BVPTable& table)
{
    const QString kind = table.TblType().toUpper();
    // A report has its page, a custom file is one; any other sub-kind of "REPORT" has none.
    const QString sub = table.TblCustomType().trimmed();
    const bool single =
        kind == QLatin1String("REPORT") &&
        (sub.isEmpty() || sub.compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0);
    return table.TblGen() &&
           (kind == QLatin1String("TABLE") || kind == QLatin1String("VIEW") ||
            kind == QLatin1String("CUSTOMVIEW") || kind == QLatin1String("LINKTABLE") || single);
}

} // namespace

namespace brimvale::engine
{

int AddTableMenuItems(BVPProject& project)
{
    const BVPDatabasePtr db = project.Database();
    if (!db)
        return 0;
    QSet<QString> covered;
    qint64 nextId = 1;
    qint64 order = 0;
    for (const BVPMenuPtr& m : project.Menus()->items()) {
        nextId = std::max(nextId, m->Id() + 1);
        if (m->ParentId() == -1 || m->ParentId() == m->Id())
            order = std::max(order, m->DisplayOrder());
        if (!m->CustomUrl() && m->Source().isEmpty())
            covered.insert(m->Url().toLower());
    }
    int added = 0;
    for (const BVPTablePtr& t : db->Tables()->items()) {
        if (!HasPages(*t) || covered.contains(t->TblName().toLower()))
            continue;
        const QString caption = t->TblCaption().trimmed();
        order += 100;
        project.AddMenu(nextId++, caption.isEmpty() ? t->TblName() : caption, -1, false, QString(),
                        QString(), t->TblAnonymousPermission() & 8, QString(), t->TblName(), false,
                        0, true, order, QString());
        covered.insert(t->TblName().toLower());
        ++added;
    }
    return added;
}

} // namespace brimvale::engine
