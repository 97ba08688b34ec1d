/*
 * Runs the commands that create, edit and convert custom views and database views, and moves
 * references by name when an object gets another name. The handlers reach the main window through
 * the callbacks of CustomViewCommandsHost; each callback is tested before use, so an unset one
 * skips its step or ends the command. A handler gathers engine, project and selection, fills the
 * query-builder dialog, runs it, and changes the project only after the dialog is accepted.
 * Conversion needs no dialog: it creates the view in the database first and changes the project
 * second.
 */
#include "database/CustomViewCommands.h"

#include "database/QueryBuilder.h"
#include "engine/BVP.h"
#include "platform/gui/CommandRegistry.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>

namespace brimvale::database
{

namespace
{

// Both texts are compared exactly with the category of the selected node and are passed back to
// the host, so they must equal the captions of the tree's parent nodes.
const QString kViews = QStringLiteral("Views");
const QString kCustomViews = QStringLiteral("Custom Views");

bool isReport(const BVPTable& table, Qt::CaseSensitivity cs)
{
    return table.TblType().compare(QLatin1String("REPORT"), cs) == 0;
}

// SetBookmark / GotoBookmark of the host for a scope, on every path.
class HostBookmark
{
public:
    explicit HostBookmark(const CustomViewCommandsHost& host) : m_host(host)
    {
        if (m_host.setBookmark)
            m_host.setBookmark();
    }
    // Runs at scope end, so early returns between the two calls also put the host back at its
    // bookmark.
    ~HostBookmark()
    {
        if (m_host.gotoBookmark)
            m_host.gotoBookmark();
    }
    // A copy would call gotoBookmark a second time when it is destroyed.
    HostBookmark(const HostBookmark&) = delete;
    HostBookmark& operator=(const HostBookmark&) = delete;

private:
    // Held by reference: the host must outlive this object. The handlers pass their own m_host,
    // which does.
    const CustomViewCommandsHost& m_host;
};

} // namespace

// Compares each stored name with oldName and calls the setter only on a match. With one field
// lookup and two relationship masters naming the old object, the result is 3.
int RewriteObjectReferences(BVPProject& project, const QString& oldName, const QString& newName)
{
    // Without this test each matching reference would be counted as changed although its text
    // stays the same.
    if (oldName == newName)
        return 0;
    int changed = 0;
    // Takes the value already read and the setter for it, so one comparison and one counter serve
    // every kind of reference.
    auto rewrite = [&](const QString& value, auto&& set) {
        if (value == oldName) {
            set(newName);
            ++changed;
        }
    };
    rewrite(project.SecurityTable(), [&](const QString& v) { project.SetSecurityTable(v); });
    rewrite(project.AuditTrailTable(), [&](const QString& v) { project.SetAuditTrailTable(v); });
    const BVPDatabasePtr database = project.Database();
    // A project without a database still gets its security table, audit-trail table and
    // relationships rewritten.
    if (database) {
        rewrite(database->UserLevelTable(),
                [&](const QString& v) { database->SetUserLevelTable(v); });
        rewrite(database->PermissionTable(),
                [&](const QString& v) { database->SetPermissionTable(v); });
        // Positional walks leave the current table and field alone.
        for (const BVPTablePtr& table : database->Tables()->items()) {
            if (table->TblType() == QLatin1String("REPORT"))
                rewrite(table->TblSrcTable(), [&](const QString& v) { table->SetTblSrcTable(v); });
            for (const BVPFieldPtr& field : table->Fields()->items())
                rewrite(field->FldLinkTableName(),
                        [&](const QString& v) { field->SetFldLinkTableName(v); });
        }
    }
    for (const BVPRelationshipPtr& r : project.relationships()) {
        // The two ends are tested separately, so a relationship of an object with itself counts as
        // two changes.
        rewrite(r->MasterTable(), [&](const QString& v) { r->SetMasterTable(v); });
        rewrite(r->DetailTable(), [&](const QString& v) { r->SetDetailTable(v); });
    }
    return changed;
}

CustomViewCommands::CustomViewCommands(CustomViewCommandsHost host, QObject* parent)
    : QObject(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("CustomViewCommands"));
}

// False without an engine too, so the enabling tests can call this before a project is open.
bool CustomViewCommands::Connected() const
{
    const BVPPtr e = engine();
    return e && e->DatabaseCount() > 0;
}

// No callback and no selected object both give false; the category is compared case-sensitively.
bool CustomViewCommands::SelectedIn(const QString& category) const
{
    const std::optional<SelectedObjectNode> node =
        m_host.selectedObject ? m_host.selectedObject() : std::nullopt;
    return node && node->category == category;
}

void CustomViewCommands::RegisterCommands(platform::CommandRegistry& registry)
{
    struct Def {
        const char* name;
        QString caption;
        std::function<bool()> enabled;
        std::function<void()> handler;
    };
    // Alter View and Edit Custom View share one handler, which tells the two apart by the table's
    // type. The lambdas capture this, so they must not be called after this object is gone.
    const Def defs[] = {
        {"dxBarBtnAddView", tr("Create Vie&w"), [this] { return Connected(); },
         [this] { dxBarBtnAddViewClick(); }},
        {"dxBarBtnAlterView", tr("Alte&r View"), [this] { return SelectedIn(kViews); },
         [this] { dxBarBtnEditCustomViewClick(); }},
        {"dxBarBtnAddCustomView", tr("Add Custom &View"), [this] { return Connected(); },
         [this] { dxBarBtnAddCustomViewClick(); }},
        {"dxBarBtnEditCustomView", tr("Edit &Custom View"),
         [this] { return SelectedIn(kCustomViews); }, [this] { dxBarBtnEditCustomViewClick(); }},
        {"dxBarBtnConvertCustomView", tr("Co&nvert Custom View to View"),
         [this] { return SelectedIn(kCustomViews); }, [this] { dxBarBtnConvertCustomViewClick(); }},
    };
    for (const Def& def : defs) {
        // The object menus place the command in their own order.
        QAction* action = registry.AddCommand({.name = QString::fromLatin1(def.name),
                                               .caption = def.caption,
                                               .needsEngine = true,
                                               .enabledWhen = def.enabled},
                                              this, def.handler);
        QString hint = def.caption;
        // Tooltip and status text show no mnemonic marks: "Alte&r View" becomes "Alter View".
        hint.remove('&');
        action->setToolTip(hint);
        action->setStatusTip(hint);
        action->setEnabled(false);
    }
}

// True means the dialog was accepted; the callers change nothing after false.
bool CustomViewCommands::run(TfrmQueryBuilder& dialog)
{
    return m_host.runDialog ? m_host.runDialog(dialog) : dialog.Execute();
}

// Offers a database view first where the server supports one, then opens the dialog for a new
// custom view. The project is not changed here: storing the result is left to afterAdd.
void CustomViewCommands::dxBarBtnAddCustomViewClick()
{
    const BVPPtr e = engine();
    TfrmQueryBuilder* dialog = m_host.dialog ? m_host.dialog() : nullptr;
    if (!e || !e->Project() || !dialog || !Connected())
        return;
    const QueryBuilderSetup setup =
        m_host.prepareQueryBuilder ? m_host.prepareQueryBuilder() : QueryBuilderSetup();
    dialog->SetQBType(setup.builderType);
    dialog->SetConnectionString(setup.connStr);
    bool consider = true;
    // MySQL is asked about only above version number 50000: 50051 brings the question, 50000 does
    // not. A version that is not a number counts as 0, so the question is skipped.
    if (setup.kind == dbMySQL) {
        bool ok = false;
        const qlonglong version = e->Project()->Database()->ServerVersionNumber().toLongLong(&ok);
        consider = (ok ? version : 0) > 50000;
    }
    if (consider && m_host.askRecommendation) {
        const std::optional<int> answer = m_host.askRecommendation(
            tr("The database supports views. It is recommended that you always use database "
               "views whenever possible.") +
            QStringLiteral("\n") +
            tr("Do you want to create a database view instead of Custom View?"));
        // Yes hands over to the database-view command, which sets up the dialog itself, hence the
        // return. No, or no answer because the message is silenced, goes on with the custom view.
        if (answer && *answer == mrYes) {
            dxBarBtnAddViewClick();
            return;
        }
    }
    dialog->SetQBMode(qbCustomView);
    dialog->SetName(m_host.newName ? m_host.newName(QStringLiteral("CustomView"))
                                   : QStringLiteral("CustomView1"));
    dialog->SetSQL(QString());
    dialog->SetEditMode(false);
    // Editing a database view switches the name box off, so a new object must switch it on again.
    dialog->edName()->setEnabled(true);
    if (run(*dialog) && m_host.afterAdd)
        m_host.afterAdd(kCustomViews, dialog->Name().trimmed());
}

// Reached from its own command and from a Yes in dxBarBtnAddCustomViewClick, so it fetches and
// checks engine and dialog itself.
void CustomViewCommands::dxBarBtnAddViewClick()
{
    const BVPPtr e = engine();
    TfrmQueryBuilder* dialog = m_host.dialog ? m_host.dialog() : nullptr;
    if (!e || !e->Project() || !dialog || !Connected())
        return;
    dialog->SetQBMode(qbView);
    const QueryBuilderSetup setup =
        m_host.prepareQueryBuilder ? m_host.prepareQueryBuilder() : QueryBuilderSetup();
    dialog->SetQBType(setup.builderType);
    dialog->SetConnectionString(setup.connStr);
    dialog->SetName(m_host.newName ? m_host.newName(QStringLiteral("View"))
                                   : QStringLiteral("View1"));
    dialog->SetSQL(QString());
    dialog->SetEditMode(false);
    dialog->edName()->setEnabled(true);
    if (run(*dialog) && m_host.afterAdd)
        m_host.afterAdd(kViews, dialog->Name().trimmed());
}

// Serves both kinds of view. The order after the dialog matters: rename first, then SQL, then
// reports, because the later steps look objects up by the name in current.
void CustomViewCommands::dxBarBtnEditCustomViewClick()
{
    const BVPPtr e = engine();
    const BVPProjectPtr project = e ? e->Project() : nullptr;
    TfrmQueryBuilder* dialog = m_host.dialog ? m_host.dialog() : nullptr;
    const std::optional<SelectedObjectNode> node =
        m_host.selectedObject ? m_host.selectedObject() : std::nullopt;
    if (!project || !project->Database() || !dialog || !node)
        return;
    const QString n = node->name;
    // Lives until the handler ends, so the host returns to its bookmark after the dialog, the
    // rename and the refreshes, whichever return is taken.
    const HostBookmark bookmark(m_host);
    const BVPDatabasePtr database = project->Database();
    BVPTablePtr table = database->Table(n);
    if (!table)
        return;
    const bool isView = table->TblType().compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0;
    const bool isCustomView =
        table->TblType().compare(QLatin1String("CUSTOMVIEW"), Qt::CaseInsensitive) == 0;
    // The selection is not filtered by category here, so a node of another kind, such as a plain
    // table, ends the command.
    if (!isView && !isCustomView)
        return;
    // The SQL before editing; it fills the dialog and is later compared with the dialog's text to
    // find out whether anything changed.
    QString s0;
    if (isView) {
        // doView takes the name by non-const reference, so it gets a copy and n keeps the selected
        // name.
        QString name = n;
        // If the definition cannot be shown, the dialog opens with empty SQL instead of whatever
        // the failed call left in s0.
        if (!m_host.doView || !m_host.doView(QStringLiteral("SHOW"), name, s0))
            s0.clear();
        dialog->SetQBMode(qbView);
    } else {
        s0 = table->TblCustomSQL();
        dialog->SetQBMode(qbCustomView);
    }
    const QueryBuilderSetup setup =
        m_host.prepareQueryBuilder ? m_host.prepareQueryBuilder() : QueryBuilderSetup();
    dialog->SetQBType(setup.builderType);
    dialog->SetConnectionString(setup.connStr);
    dialog->SetName(n);
    dialog->SetSQL(s0);
    dialog->SetEditMode(true);
    // Only a custom view can be renamed here; the name of a database view is fixed.
    dialog->edName()->setEnabled(isCustomView);
    if (!run(*dialog))
        return;
    const QString category = isView ? kViews : kCustomViews;
    QString current = n;
    bool renamed = false;
    const QString newName = dialog->Name().trimmed();
    // A blank name means no rename. The comparison is exact, so "orders" to "Orders" is a rename.
    if (isCustomView && !newName.isEmpty() && newName != n) {
        // A refused rename ends the command, and an SQL edit made in the same dialog is not
        // applied either.
        if (!database->Tables()->Rename(n, newName)) {
            ShowError(tr("The name \"%1\" already exists.").arg(newName));
            return;
        }
        // From here on the object is found under its new name by the reload, the refresh and the
        // report search.
        current = newName;
        renamed = true;
        // Everything that named the custom view follows it, as after a conversion.
        RewriteObjectReferences(*project, n, newName);
        // The host hears of the rename before refreshObject is called with the new name.
        if (m_host.renamed)
            m_host.renamed(category, n, newName);
    }
    QCoreApplication::processEvents();
    const QString sql = dialog->SQL();
    bool changed = false;
    // An exact comparison: a difference in spaces alone counts as a change and causes a reload.
    if (sql != s0) {
        changed = true;
        if (isCustomView) {
            table->SetTblCustomSQL(sql);
            // A statement the database refuses leaves its reason in TblError: the node shows it.
            e->ReloadCustomView(current);
        } else {
            // The ALTER call may change both arguments, so it works on copies; the project stores
            // the text as the dialog gave it.
            QString name = n;
            QString newSql = sql;
            // The database goes first: when it refuses the ALTER, the project keeps its old view
            // SQL.
            if (!m_host.doView || !m_host.doView(QStringLiteral("ALTER"), name, newSql))
                return;
            table->SetTblViewSQL(sql);
            e->ReloadTable(n);
        }
        if (m_host.refreshObject)
            m_host.refreshObject(category, current);
    }
    if (!renamed && !changed)
        return;
    // Report sources are compared with current because RewriteObjectReferences has already moved
    // them to the new name.
    for (const BVPTablePtr& object : database->Tables()->items()) {
        if (!isReport(*object, Qt::CaseInsensitive) || object->TblSrcTable() != current)
            continue;
        if (changed && m_host.refreshReport)
            m_host.refreshReport(object->TblName());
    }
}

// Checks for an error, for SQL and for consent before touching anything, then creates the database
// view, converts the object in the project and rewrites references if the name changed.
void CustomViewCommands::dxBarBtnConvertCustomViewClick()
{
    const BVPPtr e = engine();
    const BVPProjectPtr project = e ? e->Project() : nullptr;
    const std::optional<SelectedObjectNode> node =
        m_host.selectedObject ? m_host.selectedObject() : std::nullopt;
    if (!project || !project->Database() || !node)
        return;
    const QString n = node->name;
    BVPTablePtr table;
    {
        // The inner scope returns to the bookmark right after the lookup, before messages can
        // appear.
        const HostBookmark bookmark(m_host);
        table = project->Database()->Tables()->Find(n);
    }
    if (!table)
        return;
    // Blanks alone do not count as an error.
    const QString error = table->TblError().trimmed();
    if (!error.isEmpty()) {
        ShowError(tr("The Custom View has error, please fix it first.") +
                  QStringLiteral("\n\nError: ") + table->TblError());
        return;
    }
    const QString s = table->TblCustomSQL().trimmed();
    if (s.isEmpty()) {
        ShowError(tr("Missing SQL."));
        return;
    }
    // Asked after the checks, so nobody confirms a conversion that could not start.
    if (AskOKCancel(tr("Are you sure you want to convert Custom View '%1' to database view? "
                       "This action cannot be undone.")
                        .arg(n)) != mrOk)
        return;
    // Declared after the question, so it covers the work and not the wait for an answer.
    const platform::WaitCursor wait;
    // doView can hand back another name in v; from then on v is the view's name and n the old one.
    QString v = n;
    QString sql = s;
    // A failed CREATE leaves the project untouched.
    if (!m_host.doView || !m_host.doView(QStringLiteral("CREATE"), v, sql))
        return;
    if (!e->ConvertCustomView(n, v)) {
        // The view exists in the database now; the project keeps the custom view, so the
        // developer can synchronise or drop it.
        ShowError(e->LastError());
        return;
    }
    // With an unchanged name the references already fit.
    if (v != n) {
        const HostBookmark bookmark(m_host);
        RewriteObjectReferences(*project, n, v);
    }
    if (m_host.rebuildAndSelect)
        m_host.rebuildAndSelect(kViews, n);
}

} // namespace brimvale::database
