#pragma once

#include "configuration/DynamicUserLevels.h"
#include "database/ViewSqlRoutes.h"
#include "engine/BVPFwd.h"

#include <QString>

#include <functional>
#include <vector>

class BVP;
class QDialog;
class QWidget;

namespace brimvale::database
{

class TdmUniDac;

// The support-table work of dynamic user levels on the project database. The data module is
// used for MySQL, PostgreSQL and Oracle reached through their own values (as for views);
// every other project runs on its workbench connection string. Identifiers are quoted for the
// database, values are bound. Every function answers false with error set (passwords masked)
// and closes what it opened, also after a failure.

// Runs the statements in order on one connection; the first failure ends the run.
bool RunUserLevelStatements(TdmUniDac& module, const ViewSource& source,
                            const std::vector<configuration::BoundStatement>& statements,
                            QString& error);

// Writes the rows in order on one connection; the first failure ends the run.
bool WriteUserLevelRows(TdmUniDac& module, const ViewSource& source,
                        const std::vector<configuration::UserLevelWrite>& writes, QString& error);

// What Create tables needs of the main window.
struct CreateUserLevelTablesHost {
    std::function<BVPPtr()> engine;
    TdmUniDac* module = nullptr;
    // The Database page's type and its GetConnStr (true).
    std::function<QString()> selectedType;
    std::function<QString()> workbenchConnStr;
    // The folder that holds "src/sql.xml".
    QString programFolder;
    // Runs the create-table dialog; empty: its own Execute.
    std::function<bool(QDialog& dialog)> runDialog;
    // SynchronizeDB without the linked databases, rebuilding the tree.
    std::function<bool()> synchronize;
    QWidget* parent = nullptr;
};

using CreateUserLevelTablesResult = configuration::CreateTablesOutcome;

// Create tables, from the create-table dialog on: asks for the names of the two tables and
// their fields, creates the level table, inserts Anonymous, Administrator and Default, creates
// the permission table and synchronises the project. "Load tables dynamically" is off for the
// run and restored afterwards. The caller has checked the database kind.
CreateUserLevelTablesResult CreateUserLevelTables(const CreateUserLevelTablesHost& host);

} // namespace brimvale::database
