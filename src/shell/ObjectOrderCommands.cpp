/*
 * Sorts the project's objects by name on the user's request. After a yes, SortTablesAlphabetically
 * numbers the engine's tables through AlphabeticalOrder and puts them in that order, and
 * browseData rebuilds the tree and grids from the result. The root node is selected last, in the
 * rebuilt tree.
 */
#include "shell/ObjectOrderCommands.h"

#include "engine/BVP.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"
#include "shell/CurrentSelection.h"
#include "shell/ObjectKindList.h"
#include "shell/ObjectTreePanel.h"

#include <QAction>
#include <QCollator>
#include <QTreeWidget>

#include <algorithm>
#include <numeric>

namespace brimvale::shell
{

std::vector<qint64> AlphabeticalOrder(const QStringList& names)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<int> sorted(size_t(names.size()));
    std::iota(sorted.begin(), sorted.end(), 0);
    // Names equal but for letter case keep the engine's order between them.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](int a, int b) { return collator.compare(names[a], names[b]) < 0; });
    // Turns the sorted positions round into a number for each name. For "pear", "Apple", "fig" the
    // sorted indices are 1, 2, 0, so the result is 3, 1, 2: "pear" comes third.
    std::vector<qint64> numbers(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        numbers[size_t(sorted[i])] = qint64(i) + 1;
    return numbers;
}

void SortTablesAlphabetically(BVPDatabase& database)
{
    const BVPTablesPtr tables = database.Tables();
    QStringList names;
    // This copy of the list and names run in parallel, so numbers[i] belongs to objects[i]
    // whatever the engine does with its own list meanwhile.
    const std::vector<BVPTablePtr> objects = tables->items();
    for (const BVPTablePtr& table : objects)
        names << table->TblName();
    const std::vector<qint64> numbers = AlphabeticalOrder(names);
    for (size_t i = 0; i < objects.size(); ++i)
        objects[i]->SetTblOrder(numbers[i]);
    tables->SortByOrder();
}

ObjectOrderCommands::ObjectOrderCommands(ObjectOrderHost host)
    : QObject(host.owner), m_host(std::move(host))
{
    if (QAction* sort = m_host.sortCommand)
        connect(sort, &QAction::triggered, this,
                platform::Guarded<>([this] { dxBarBtnSortTablesClick(); }));
}

void ObjectOrderCommands::dxBarBtnSortTablesClick()
{
    const BVPPtr engine = m_host.workbench.engine();
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    const BVPDatabasePtr db = project ? project->Database() : nullptr;
    if (!db || engine->DatabaseCount() <= 0)
        return;
    if (AskYesNo(QStringLiteral("Are you sure you want to sort the tables alphabetically? "
                                "Existing display order of tables will be lost.\r\n"
                                "Fields and menu items will NOT be affected. This action "
                                "cannot be undone.")) != mrYes)
        return;
    {
        // The bookmark covers the renumbering only; its scope ends before browseData rebuilds the
        // tree.
        CurrentSelection selection(m_host.workbench.engine, *m_host.workbench.objectKinds);
        const CurrentSelection::BookmarkGuard bookmark(selection);
        SortTablesAlphabetically(*db);
    }
    m_host.browseData();
    QTreeWidget* tree = m_host.objectTree->TreeView1();
    if (QTreeWidgetItem* root = tree->topLevelItem(0))
        tree->setCurrentItem(root);
}

} // namespace brimvale::shell
