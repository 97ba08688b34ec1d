/*
 * Brings a project in line with its database and tells the user how it went. RunSynchronizeCommand
 * has the engine count the differences, asks the user, applies them through SynchronizeDB and
 * offers the report; RunSynchronizeTableCommand does the work for one object and reloads it
 * through ReloadObject. Failures are read from the LastError text of the project or engine, so
 * that text must be read after the engine call it belongs to. The report opener is the one piece
 * of state kept between calls.
 */
#include "database/Synchronize.h"

#include "engine/BVP.h"
#include "platform/gui/DesktopOpen.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"

#include <QApplication>
#include <QCoreApplication>
#include <QUrl>

namespace brimvale::database
{

namespace
{

const char* const kViewReport = "Do you want to view the report of synchronization?";
const char* const kSynchronized = "Project has been successfully synchronized with the database.";

bool contains(const QString& text, const char* part)
{
    return text.contains(QLatin1String(part), Qt::CaseInsensitive);
}

bool same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A function-local static is built on first use and handed out by reference, so SetReportOpener
// can replace it in place. While it is empty, OpenSyncReport falls back to the desktop's own way
// of opening a document.
ReportOpener& opener()
{
    static ReportOpener current;
    return current;
}

// Asks `text`, a blank line and whether to view the report; opens it on Yes. Without a report
// (a failure that found no change: the text says all) the text alone.
void offerReport(const QString& text, MsgDlgType type, const QString& report)
{
    if (report.isEmpty()) {
        ShowMessageDialog(text, type, mbOK);
        return;
    }
    const QString question = text + QStringLiteral("\n\n") + QLatin1String(kViewReport);
    if (ShowMessageDialog(question, type, mbYesNo) == mrYes)
        OpenSyncReport(report);
}

} // namespace

bool DatabaseTypeChangeAllowed(const QString& pageType, const QString& storedType,
                               const QString& connectionString)
{
    // Equal types pass first, so the rules below deal only with a stored name that differs from
    // the page's wording.
    if (pageType.compare(storedType, Qt::CaseInsensitive) == 0)
        return true;
    if (same(storedType, "ACCESS"))
        return same(pageType, "Microsoft Access");
    // A project stored as a bare connection string may appear under a product's name only if the
    // string names a matching provider. With "MySQL ODBC" in the string, the page type "MySQL" is
    // accepted, while "Oracle" is refused because "OraOLEDB" is not found.
    if (same(storedType, "CONNECTIONSTRING")) {
        return same(pageType, "Connection String") ||
               (same(pageType, "Microsoft SQL Server") &&
                (contains(connectionString, "SQLOLEDB") ||
                 contains(connectionString, "SQLNCLI"))) ||
               (same(pageType, "MySQL") && contains(connectionString, "MySQL ODBC")) ||
               (same(pageType, "Oracle") && contains(connectionString, "OraOLEDB"));
    }
    if (!same(pageType, "Microsoft SQL Server"))
        return false;
    // The names are compared by containment both ways: a stored "SQL Server" passes because the
    // page's name contains it, and a longer stored text passes if it contains the page's name. The
    // empty check is needed because every string contains the empty one, which would let a project
    // without a stored type through.
    return contains(storedType, "Microsoft SQL Server") ||
           (!storedType.isEmpty() &&
            QStringLiteral("Microsoft SQL Server").contains(storedType, Qt::CaseInsensitive));
}

QString TypeChangeRefusedText()
{
    return QStringLiteral(
        "Changing database type of a project is not allowed. Synchronization cancelled.");
}

QString RemoveEveryObjectQuestion()
{
    return QStringLiteral("The database holds none of the tables and views of this project. "
                          "Synchronizing the project with it removes every table and view from "
                          "the project, with their settings.\n\nDo you want to remove them all?");
}

bool SynchronizeDB(BVP& engine, bool checkLinkDb, const std::function<void()>& rebuildTree,
                   bool removeEveryObject)
{
    // Waiting events, such as repaints, are handled before the engine call blocks this thread.
    QCoreApplication::processEvents();
    {
        const platform::WaitCursor wait;
        engine.SynchronizeDatabase(checkLinkDb, removeEveryObject);
    }
    // The engine call's outcome is judged by the project's error text alone. Having no project
    // afterwards counts as failure.
    const BVPProjectPtr project = engine.Project();
    if (project && project->LastError().isEmpty()) {
        if (rebuildTree)
            rebuildTree();
        return true;
    }
    if (project && rebuildTree && engine.SyncDatabaseName() != project->Database()->VarName())
        rebuildTree();
    return false;
}

bool HasTableGen(const BVP& engine)
{
    const BVPProjectPtr project = engine.Project();
    if (!project)
        return false;
    const BVPDatabase& db = *project->Database();
    // Positions run from 1 to Count() inclusive. A position that yields no table is skipped.
    for (int i = 1; i <= db.Tables()->Count(); ++i) {
        const BVPTablePtr table = db.TableAt(i);
        if (table && table->TblGen())
            return true;
    }
    return false;
}

int GetReportImageIndex(const BVPTable& table)
{
    return table.TblError().isEmpty() ? 69 : 78;
}

void SetReportOpener(ReportOpener opener_)
{
    opener() = std::move(opener_);
}

void OpenSyncReport(const QString& path)
{
    if (path.isEmpty())
        return;
    if (opener())
        opener()(path);
    else
        platform::OpenLocalDocument(path);
}

void RunSynchronizeCommand(BVP& engine, const std::function<void()>& rebuildTree)
{
    int count = 0;
    {
        const platform::WaitCursor wait;
        count = engine.Synchronize();
    }
    const BVPProjectPtr project = engine.Project();
    const QString error = project ? project->LastError().trimmed() : QString();
    // Zero does not always mean that nothing changed: if the comparison left an error text, that
    // text is shown instead.
    if (count == 0) {
        if (!error.isEmpty())
            ShowError(error);
        else
            ShowInformation(QStringLiteral("The database has not been altered."));
        return;
    }
    // Only -1 with an error text is reported; other negative counts end without a message. A
    // non-empty error also proves that project is not null, so it can be used here.
    if (count < 0) {
        if (count == -1 && !error.isEmpty())
            offerReport(error, MsgDlgType::Error, project->SyncReport());
        return;
    }
    // A database that holds none of the project's tables and views (an emptied file, another
    // database) would take them all: asked on its own, No by default.
    const bool removesAll = engine.SyncRemovesEveryObject();
    if (removesAll) {
        if (AskYesNo(RemoveEveryObjectQuestion(), 1, MsgDlgType::Warning) != mrYes)
            return;
    } else if (AskYesNo(QStringLiteral("The database has been altered. Do you want to "
                                       "synchronize this project with it?")) != mrYes) {
        return;
    }
    // removesAll is true here only after the user said Yes to the removal question, so the engine
    // gets that permission only when it was given.
    const bool ok = SynchronizeDB(engine, true, rebuildTree, removesAll);
    // The project is fetched again so that report and error come from the one the engine holds
    // after the run.
    const BVPProjectPtr after = engine.Project();
    const QString report = after ? after->SyncReport() : QString();
    if (ok) {
        if (!report.isEmpty())
            offerReport(QLatin1String(kSynchronized), MsgDlgType::Information, report);
        else
            ShowInformation(QLatin1String(kSynchronized));
        return;
    }
    const QString failure = after ? after->LastError().trimmed() : QString();
    if (!failure.isEmpty())
        offerReport(failure, MsgDlgType::Error, report);
}

bool RunSynchronizeTableCommand(BVP& engine, const QString& name, bool underLinkedTables)
{
    const int count = engine.SynchronizeTable(name);
    if (count >= 1) {
        // A failed reload still answers true, because the object was synchronised and the caller
        // must refresh what it shows.
        if (!ReloadObject(engine, name)) {
            ShowError(engine.LastError()); // the object could not be read as it is now
            return true;
        }
        ShowInformation(QStringLiteral("The table '%1' has been successfully synchronized with "
                                       "the database.")
                            .arg(name));
        return true;
    }
    const BVPProjectPtr project = engine.Project();
    const BVPTablePtr table = project ? project->Database()->Tables()->Find(name) : nullptr;
    // For a node under "Linked Tables", an error stored on the table explains a count below 1
    // better than "not altered" would.
    if (underLinkedTables && table && !table->TblError().isEmpty()) {
        ShowError(table->TblError());
        return false;
    }
    ShowInformation(QStringLiteral("The table '%1' has not been altered.").arg(name));
    return false;
}

bool ReloadObject(BVP& engine, const QString& name)
{
    const BVPProjectPtr project = engine.Project();
    const BVPTablePtr table = project ? project->Database()->Tables()->Find(name) : nullptr;
    // A name that is not found also takes the ordinary ReloadTable road.
    if (table && table->TblType().compare(QLatin1String("LINKTABLE"), Qt::CaseInsensitive) == 0)
        return engine.ReloadLinkTable(name);
    return engine.ReloadTable(name);
}

} // namespace brimvale::database
