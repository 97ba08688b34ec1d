/*
 * Lets the user pick a linked database of the project, tick its tables and give each a name.
 * Selecting an entry in the combo box drives the rest: it sets m_db, lists the tables and replaces
 * the rows, and ticking a row proposes a name for it. Adding, synchronizing and removing a
 * database change the engine directly and then refill the combo box, which finds its entry again
 * through the id of m_db. OK passes through done, which keeps the dialog open until the ticked
 * rows are accepted. The ticked rows live in the tree widget alone and are read from there on
 * demand.
 */
#include "database/LinkTablesDialog.h"

#include "database/DataModule.h"
#include "database/LinkTableListing.h"
#include "engine/BVP.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::database
{

namespace
{

constexpr int kTableColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kImageRole = Qt::UserRole + 10; // the image index of the shared image list
constexpr int kLinkTableImage = 122;

// The table column is read-only: no editor opens in it.
class ReadOnlyDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Qt sets the editable flag for a whole row, not for one column. The rows need it for the name
    // column, so editing of the table column is stopped here by supplying no editor.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return nullptr;
    }
};

bool Ticked(const QTreeWidgetItem* row)
{
    return row->checkState(kTableColumn) == Qt::Checked;
}

} // namespace

TfrmLinkTable::TfrmLinkTable(LinkDialogHost host, QWidget* parent)
    : QDialog(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("frmLinkTable"));
    setWindowTitle(tr("Add Linked Tables"));

    m_toolbar = new QToolBar(tr("Database"));
    m_toolbar->setObjectName(QStringLiteral("tbDatabase"));
    m_toolbar->addWidget(new QLabel(tr("Database")));
    m_edDatabase = new QComboBox;
    m_edDatabase->setObjectName(QStringLiteral("edDatabase"));
    m_edDatabase->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_edDatabase->setMinimumContentsLength(24);
    m_toolbar->addWidget(m_edDatabase);
    m_btnAddDb = m_toolbar->addAction(tr("Add database"));
    m_btnAddDb->setObjectName(QStringLiteral("btnAddDb"));
    m_btnRemoveDb = m_toolbar->addAction(tr("Remove database"));
    m_btnRemoveDb->setObjectName(QStringLiteral("btnRemoveDb"));
    m_btnSyncDb = m_toolbar->addAction(tr("Synchronize database"));
    m_btnSyncDb->setObjectName(QStringLiteral("btnSyncDb"));
    m_btnRemoveDb->setEnabled(false);
    m_btnSyncDb->setEnabled(false);

    m_tlTables = new QTreeWidget;
    m_tlTables->setObjectName(QStringLiteral("tlTables"));
    m_tlTables->setColumnCount(2);
    m_tlTables->setHeaderLabels({tr("Table"), tr("Linked Table Name")});
    m_tlTables->setRootIsDecorated(false);
    m_tlTables->setUniformRowHeights(true);
    // The view does not take ownership of a delegate, so the tree is made its parent.
    m_tlTables->setItemDelegateForColumn(kTableColumn, new ReadOnlyDelegate(m_tlTables));
    m_tlTables->setEditTriggers(QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::SelectedClicked);
    m_tlTables->header()->setStretchLastSection(true);
    m_tlTables->setColumnWidth(kTableColumn, 260);

    m_dlgBtns = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_dlgBtns->setObjectName(QStringLiteral("DlgBtns"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_tlTables, 1);
    layout->addWidget(m_dlgBtns);
    resize(780, 480);

    using platform::Guarded;
    // currentIndexChanged also fires when code changes the index, and FillDatabaseList relies on
    // that to list the tables of the entry it reselects.
    connect(m_edDatabase, &QComboBox::currentIndexChanged, this,
            Guarded([this] { edDatabaseChange(); }));
    connect(m_btnAddDb, &QAction::triggered, this, Guarded([this] { btnAddDbClick(); }));
    connect(m_btnRemoveDb, &QAction::triggered, this, Guarded([this] { btnRemoveDbClick(); }));
    connect(m_btnSyncDb, &QAction::triggered, this, Guarded([this] { btnSyncDbClick(); }));
    connect(m_tlTables, &QTreeWidget::itemChanged, this,
            Guarded<QTreeWidgetItem*, int>(
                [this](QTreeWidgetItem* row, int column) { rowChanged(row, column); }));
    // accept ends in done, which is overridden below and may refuse to close.
    connect(m_dlgBtns, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_dlgBtns, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TfrmLinkTable::~TfrmLinkTable() = default;

BVPPtr TfrmLinkTable::engine() const
{
    return m_host.engine ? m_host.engine() : nullptr;
}

TdmUniDac& TfrmLinkTable::dataModule()
{
    // The host's data module has priority. Without one, the dialog creates its own at first use
    // and keeps it for later listings; as a child of the dialog it is deleted with it.
    if (m_host.dataModule)
        return *m_host.dataModule;
    if (!m_ownDataModule)
        m_ownDataModule = new TdmUniDac(this);
    return *m_ownDataModule;
}

bool TfrmLinkTable::Execute()
{
    return exec() == QDialog::Accepted;
}

void TfrmLinkTable::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again after hiding. The list is filled at
    // the first one only, so a later one does not reset the selection and the ticks.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FillDatabaseList();
    }
}

int TfrmLinkTable::runDatabaseDialog(TfrmDatabase& dialog)
{
    return m_runDialog ? m_runDialog(dialog) : dialog.exec();
}

// ---- The database list ---------------------------------------------------------------------

void TfrmLinkTable::FillDatabaseList()
{
    int selected = -1;
    {
        // Clearing and adding entries would emit index changes, and each of those could open a
        // database to list its tables. Signals stay blocked until the list is complete.
        const QSignalBlocker blocker(m_edDatabase);
        m_edDatabase->clear();
        m_btnRemoveDb->setEnabled(false);
        m_btnSyncDb->setEnabled(false);
        const BVPPtr e = engine();
        const BVPProjectPtr project = e ? e->Project() : nullptr;
        if (!project)
            return;
        const BVPDatabasesPtr links = project->LinkDatabases();
        for (int i = 0; i < links->Count(); ++i) {
            const BVPLinkDatabasePtr db = links->Item(i);
            m_edDatabase->addItem(
                LinkDatabaseEntry(db->DatabaseName(), db->VarName(), db->DatabaseType()));
            // Compared by id, so the entry is found again even when its name changed or the engine
            // returns a different object for it.
            if (m_db && db->Id() == m_db->Id())
                selected = i;
        }
        // Adding the first item to an empty combo box makes it current. Without this reset,
        // reselecting entry 0 would be no change, no signal would follow, and its tables would not
        // be listed.
        m_edDatabase->setCurrentIndex(-1);
    }
    if (selected >= 0)
        m_edDatabase->setCurrentIndex(selected); // lists its tables
}

BVPLinkDatabasePtr TfrmLinkTable::SelectedDatabase() const
{
    const BVPPtr e = engine();
    const BVPProjectPtr project = e ? e->Project() : nullptr;
    if (!project || m_edDatabase->currentIndex() < 0)
        return nullptr;
    // The combo box index serves directly as the index into LinkDatabases. This holds because the
    // entries are added in that order, so the box must be refilled whenever the engine's list
    // changes.
    return project->LinkDatabases()->Item(m_edDatabase->currentIndex());
}

void TfrmLinkTable::edDatabaseChange()
{
    const bool selected = m_edDatabase->currentIndex() >= 0;
    m_btnRemoveDb->setEnabled(selected);
    m_btnSyncDb->setEnabled(selected);
    if (!selected)
        return;
    m_db = SelectedDatabase();
    if (!m_db)
        return;
    const BVPPtr e = engine();
    LinkListingContext context;
    context.sqlServerProvider = m_host.clients.sqlServerProvider;
    // The folder stays empty while the project has no file name.
    if (const BVPProjectPtr project = e ? e->Project() : nullptr;
        project && !project->FileName().isEmpty())
        context.baseFolder = QFileInfo(project->FileName()).absolutePath();
    QStringList names;
    QString error;
    bool ok = false;
    {
        const platform::WaitCursor wait;
        ok = ListLinkTables(StoredLinkOf(*m_db), m_db->DatabaseVersion(), dataModule(), context,
                            names, error);
    }
    const QSignalBlocker blocker(m_tlTables);
    m_tlTables->clear();
    if (!ok) {
        // No row of the database selected before may stay under this one.
        ShowError(error.trimmed());
        return;
    }
    QList<QTreeWidgetItem*> rows;
    rows.reserve(names.size());
    for (const QString& name : names) {
        // The name column starts empty; rowChanged fills it when the row is ticked.
        auto* row = new QTreeWidgetItem(QStringList{name, QString()});
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        // Each listing starts with nothing ticked, so ticks and typed names are lost when another
        // database is selected or the list is refilled.
        row->setCheckState(kTableColumn, Qt::Unchecked);
        row->setData(kTableColumn, kImageRole, kLinkTableImage);
        rows << row;
    }
    m_tlTables->addTopLevelItems(rows);
}

// ---- Ticking -------------------------------------------------------------------------------

bool TfrmLinkTable::nameTaken(const QString& name, const QTreeWidgetItem* except) const
{
    if (m_host.objectExists && m_host.objectExists(name))
        return true;
    // Rows without a tick do not reserve their names. The row being named is left out, or it could
    // clash with itself. Case and outer blanks are ignored: " Orders " in a ticked row blocks
    // "orders".
    for (int i = 0; i < m_tlTables->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_tlTables->topLevelItem(i);
        if (row != except && Ticked(row) &&
            row->text(kNameColumn).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Handles itemChanged, which reports ticks and name edits alike. A name is proposed just when a
// tick meets an empty name, so a typed name survives unticking and ticking again. Erasing the name
// of a ticked row brings no new proposal, because that change comes from the name column.
void TfrmLinkTable::rowChanged(QTreeWidgetItem* row, int column)
{
    if (m_filling || column != kTableColumn || !Ticked(row) ||
        !row->text(kNameColumn).trimmed().isEmpty())
        return;
    const QString table = row->text(kTableColumn);
    const QString name =
        ProposeLinkTableName(table, [&](const QString& n) { return nameTaken(n, row); });
    // setText emits itemChanged again and re-enters this method; the flag makes the nested call
    // return at once.
    m_filling = true;
    row->setText(kNameColumn, name);
    m_filling = false;
}

void TfrmLinkTable::ToggleRow(QTreeWidgetItem* row)
{
    // A null row is ignored, so the result of RowOf can be passed in directly. The name proposal
    // comes from the itemChanged signal that setCheckState emits.
    if (row)
        row->setCheckState(kTableColumn, Ticked(row) ? Qt::Unchecked : Qt::Checked);
}

QTreeWidgetItem* TfrmLinkTable::RowOf(const QString& table) const
{
    // The comparison is exact, including case, because a database may hold tables whose names
    // differ in case alone.
    for (int i = 0; i < m_tlTables->topLevelItemCount(); ++i)
        if (m_tlTables->topLevelItem(i)->text(kTableColumn) == table)
            return m_tlTables->topLevelItem(i);
    return nullptr;
}

QList<TickedRow> TfrmLinkTable::TickedRows() const
{
    QList<TickedRow> rows;
    for (int i = 0; i < m_tlTables->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_tlTables->topLevelItem(i);
        // Names are returned as typed, outer blanks included; the command that reads them trims
        // them.
        if (Ticked(row))
            rows.append({row->text(kTableColumn), row->text(kNameColumn)});
    }
    return rows;
}

// ---- Adding, changing and removing databases -----------------------------------------------

void TfrmLinkTable::btnAddDbClick()
{
    TfrmDatabase dialog(m_host, this);
    dialog.SetConnectionInfo(nullptr);
    const int result = runDatabaseDialog(dialog);
    const BVPPtr e = engine();
    if (result == QDialog::Accepted && e && e->LastError().isEmpty() && dialog.Db()) {
        // Must be set before the refill, which selects the entry with this id and thereby lists
        // the new database's tables.
        m_db = dialog.Db();
        FillDatabaseList();
    }
}

void TfrmLinkTable::btnSyncDbClick()
{
    if (m_edDatabase->currentIndex() < 0)
        return;
    // Keeps the database current across the refill, so its tables are listed again with the
    // changed connection.
    m_db = SelectedDatabase();
    if (!m_db)
        return;
    TfrmDatabase dialog(m_host, this);
    dialog.OkButton()->setText(tr("Synchronize"));
    dialog.OkButton()->setMinimumWidth(100);
    dialog.SetConnectionInfo(m_db);
    // The field is found by its object name at run time. If that name changes in the connection
    // dialog, the lookup gives null and the field stays enabled without any build error.
    if (QWidget* database = dialog.findChild<QWidget*>(QStringLiteral("cbDbName")))
        database->setEnabled(false);
    if (runDatabaseDialog(dialog) != QDialog::Accepted)
        return;
    const BVPPtr e = engine();
    // An engine error after an accepted dialog ends here, so the list and the rows stay as they
    // were.
    if (e && !e->LastError().isEmpty()) {
        ShowError(e->LastError());
        return;
    }
    FillDatabaseList();
}

void TfrmLinkTable::btnRemoveDbClick()
{
    const BVPLinkDatabasePtr db = SelectedDatabase();
    const BVPPtr e = engine();
    if (!db || !e || !e->Project())
        return;
    if (AskOKCancel(QStringLiteral("Remove '") + DisplayName(db->DatabaseName()) +
                    QStringLiteral("' from this project?")) != mrOk)
        return;
    // A database still used by linked tables is not removed. The loop collects every such table
    // instead of stopping at the first, so the message can be built from the full list.
    QStringList users;
    for (const BVPTablePtr& t : e->Project()->Database()->Tables()->items())
        if (t->TblType().compare(QLatin1String("LINKTABLE"), Qt::CaseInsensitive) == 0 &&
            t->TblLinkDatabase() == db->Id())
            users << t->TblName();
    if (!users.isEmpty()) {
        ShowError(RemoveBlockedMessage(users));
        return;
    }
    if (!e->RemoveLinkDatabase(db->Id())) {
        ShowError(e->LastError());
        return;
    }
    // Without m_db the refill finds no entry to select, so no change handler runs to replace the
    // rows. They are therefore cleared here, or tables of the removed database would stay visible.
    m_db.reset();
    m_tlTables->clear();
    FillDatabaseList();
}

// ---- Closing -------------------------------------------------------------------------------

bool TfrmLinkTable::CanCloseWithOk()
{
    if (m_edDatabase->currentIndex() < 0) {
        ShowError(QString::fromLatin1(linktexts::SelectConnection));
        m_edDatabase->setFocus();
        return false;
    }
    QList<TickedRow> rows;
    // Runs parallel to rows, because the check returns a position among the ticked rows, not in
    // the tree. With tree rows 0, 2 and 5 ticked, a result of 1 means items[1], which is tree row
    // 2.
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < m_tlTables->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_tlTables->topLevelItem(i);
        if (Ticked(row)) {
            rows.append({row->text(kTableColumn), row->text(kNameColumn)});
            items << row;
        }
    }
    QString message;
    const auto projectHas = [this](const QString& n) {
        return m_host.objectExists && m_host.objectExists(n);
    };
    // A negative result means that no row was rejected.
    const int bad = CheckTickedRows(rows, projectHas, message);
    if (bad < 0)
        return true;
    ShowError(message);
    m_tlTables->setFocus();
    m_tlTables->setCurrentItem(items[bad], kNameColumn);
    // Opens the editor on the rejected name, so it can be corrected at once.
    m_tlTables->editItem(items[bad], kNameColumn);
    return false;
}

void TfrmLinkTable::done(int result)
{
    // OK and Cancel both arrive here, but the check applies to OK alone, so Cancel closes whatever
    // is ticked. Returning without the base call keeps the dialog open.
    if (result == QDialog::Accepted && !CanCloseWithOk())
        return;
    QDialog::done(result);
}

} // namespace brimvale::database
