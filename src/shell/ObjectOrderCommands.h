#pragma once

#include "engine/BVPFwd.h"
#include "shell/WorkbenchServices.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;

namespace brimvale::shell
{

class ObjectTreePanel;

// What the sort command uses besides the workbench: the tree it rebuilds and selects in, and
// its command.
struct ObjectOrderHost {
    WorkbenchServices workbench;
    ObjectTreePanel* objectTree = nullptr;
    // Rebuilds the tree and the grids from the engine.
    std::function<void()> browseData;
    QAction* sortCommand = nullptr; // dxBarBtnSortTables
    QObject* owner = nullptr;
};

// The order numbers of objects sorted alphabetically, letter case ignored (the locale's text
// order): for the names in the engine's order, the number each gets, counting from 1.
std::vector<qint64> AlphabeticalOrder(const QStringList& names);

// Gives the database's objects the order numbers of their names in alphabetical order and puts
// the engine's list in that order.
void SortTablesAlphabetically(BVPDatabase& database);

// The Tools command "Sort &Tables Alphabetically" of the main window.
class ObjectOrderCommands : public QObject
{
    Q_OBJECT

public:
    explicit ObjectOrderCommands(ObjectOrderHost host);

    // Asks first; then renumbers every object, rebuilds the tree and selects its root.
    void dxBarBtnSortTablesClick();

private:
    ObjectOrderHost m_host;
};

} // namespace brimvale::shell
