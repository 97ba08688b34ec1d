#pragma once

#include "engine/BVPFwd.h"

#include <QObject>
#include <QStringList>

#include <vector>

namespace brimvale::shell
{

class TMainForm;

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
    explicit ObjectOrderCommands(TMainForm& form);

    // Asks first; then renumbers every object, rebuilds the tree and selects its root.
    void dxBarBtnSortTablesClick();

private:
    TMainForm& m_form;
};

} // namespace brimvale::shell
