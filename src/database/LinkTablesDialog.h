#pragma once

#include "database/DatabaseConnectionDialog.h"
#include "database/LinkDatabaseRules.h"
#include "engine/BVPFwd.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QDialogButtonBox;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace brimvale::database
{

// The "Add Linked Tables" dialog: the project's linked databases (added, changed and removed
// at the engine at once) and the tables of the selected one, to be ticked and named. The
// dialog adds no table itself; after OK the caller reads SelectedDatabase and TickedRows.
class TfrmLinkTable : public QDialog
{
    Q_OBJECT

public:
    // Runs the connection dialog modally; tests answer it in place of a user.
    using DatabaseDialogRunner = std::function<int(TfrmDatabase& dialog)>;

    explicit TfrmLinkTable(LinkDialogHost host, QWidget* parent = nullptr);
    ~TfrmLinkTable() override;

    void SetDatabaseDialogRunner(DatabaseDialogRunner runner) { m_runDialog = std::move(runner); }

    // Shows the dialog modally; true when it closed with OK.
    bool Execute();

    QComboBox* edDatabase() const { return m_edDatabase; }
    QTreeWidget* tlTables() const { return m_tlTables; }
    QAction* btnAddDb() const { return m_btnAddDb; }
    QAction* btnRemoveDb() const { return m_btnRemoveDb; }
    QAction* btnSyncDb() const { return m_btnSyncDb; }

    // The linked database of the selected entry; null without one.
    BVPLinkDatabasePtr SelectedDatabase() const;
    BVPLinkDatabasePtr Db() const { return m_db; }
    // The ticked rows in order: the table of the linked database and the linked table's name.
    QList<TickedRow> TickedRows() const;
    // The row of a table of the linked database; null when it is not listed.
    QTreeWidgetItem* RowOf(const QString& table) const;
    // Flips the tick of a row (as a click on its box does), proposing a name when it becomes
    // ticked without one.
    void ToggleRow(QTreeWidgetItem* row);

    void FillDatabaseList();
    void edDatabaseChange();
    void btnAddDbClick();
    void btnSyncDbClick();
    void btnRemoveDbClick();
    // The close query of OK: false (with its message, the dialog staying open) when no database
    // is selected or a ticked row cannot be added.
    bool CanCloseWithOk();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    BVPPtr engine() const;
    TdmUniDac& dataModule();
    int runDatabaseDialog(TfrmDatabase& dialog);
    void rowChanged(QTreeWidgetItem* row, int column);
    bool nameTaken(const QString& name, const QTreeWidgetItem* except) const;

    LinkDialogHost m_host;
    DatabaseDialogRunner m_runDialog;
    BVPLinkDatabasePtr m_db;
    TdmUniDac* m_ownDataModule = nullptr;
    bool m_filling = false;
    bool m_shownOnce = false;

    QToolBar* m_toolbar;
    QComboBox* m_edDatabase;
    QAction* m_btnAddDb;
    QAction* m_btnRemoveDb;
    QAction* m_btnSyncDb;
    QTreeWidget* m_tlTables;
    QDialogButtonBox* m_dlgBtns;
};

} // namespace brimvale::database
