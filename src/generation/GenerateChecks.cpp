/*
 * Three free functions without shared state: two look through the project for upload fields in use
 * and for incomplete security settings, and the third works out a relative path from two strings
 * alone. None of them writes to the project or shows a message. They hand back a value, and
 * GenerateCommand::Checks decides what to tell the user and whether to stop.
 */
#include "generation/GenerateChecks.h"

#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"

#include <QRegularExpression>
#include <QStringList>

namespace brimvale::generation
{

bool HasUploadFieldInUse(const BVP& engine)
{
    const BVPProjectPtr project = engine.Project();
    if (!project)
        return false;
    const BVPDatabase& db = *project->Database();
    // Tables are counted from 1 here and the fields below from 0; swapping the two would miss an
    // entry or ask for one beyond the end.
    for (int i = 1; i <= db.Tables()->Count(); ++i) {
        const BVPTablePtr table = db.TableAt(i);
        if (!table || !table->TblGen())
            continue;
        const bool inline_ =
            table->TblInlineEdit() || table->TblInlineAdd() || table->TblInlineCopy();
        const BVPFieldsPtr fields = table->Fields();
        for (int f = 0; f < fields->Count(); ++f) {
            const BVPFieldPtr field = fields->Item(f);
            // Being listed counts only together with an inline mode. A FILE field with FldList set
            // and TblInlineCopy on its table is in use; with all three inline flags off it needs
            // FldAdd, FldEdit or FldMultiUpdate.
            if (field && field->FldEditTag() == QLatin1String("FILE") &&
                ((field->FldList() && inline_) || field->FldAdd() || field->FldEdit() ||
                 field->FldMultiUpdate()))
                return true;
        }
    }
    return false;
}

SecurityCheck CheckSecurity(const BVPProject& project)
{
    const QString type = project.SecurityType();
    const bool hardCode = type == QLatin1String("Hard Code") || type == QLatin1String("Both");
    const bool useTable = type == QLatin1String("Use Table") || type == QLatin1String("Both");
    // With "Both", the administrator's gap is reported before the table's, as a call returns the
    // first problem it meets.
    if (hardCode && (project.AdminUserName().isEmpty() || project.AdminPassword().isEmpty()))
        return {QStringLiteral("Administrator login name and password cannot be blank."),
                project.AdminUserName().isEmpty() ? QStringLiteral("EditSecuUserName")
                                                  : QStringLiteral("EditSecuPwd")};
    if (useTable && (project.SecurityTable().isEmpty() || project.LoginNameField().isEmpty() ||
                     project.PasswordField().isEmpty())) {
        // The password field is the starting value because the tests below rule out the other two
        // causes.
        QString focus = QStringLiteral("CbBxSecuPwdFd");
        if (project.SecurityTable().isEmpty())
            focus = QStringLiteral("CbBxSecuTbl");
        else if (project.LoginNameField().isEmpty())
            focus = QStringLiteral("CbBxSecuUNameFd");
        return {QStringLiteral("To enable security, all of the following properties must be "
                               "provided:\r\nUser Table, Login Name Field and Password Field."),
                focus};
    }
    const BVPDatabasePtr db = project.Database();
    if (db && !db->UserLevelField().isEmpty() && db->UserLevels().isEmpty())
        return {QStringLiteral("You have selected an User Level Field but no user levels have "
                               "been defined."),
                QStringLiteral("btnUserLevel")};
    return {};
}

QString RootRelativePath(const QString& destination, const QString& root)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    const QStringList to = root.trimmed().split(separators, Qt::SkipEmptyParts);
    const QStringList from = destination.trimmed().split(separators, Qt::SkipEmptyParts);
    auto drive = [](const QStringList& names) {
        return !names.isEmpty() && names.first().size() == 2 && names.first()[1] == u':'
                   ? names.first().toUpper()
                   : QString();
    };
    // No relative path leads from one drive to another. Two paths without a drive letter both give
    // an empty string here and go on to the comparison.
    if (drive(to) != drive(from))
        return root.trimmed();
    qsizetype common = 0;
    while (common < to.size() && common < from.size() && to[common] == from[common])
        ++common;
    // For destination "C:/site/out/admin/" and root "C:\site\app" the shared part is 2 names,
    // "out" and "admin" give two "..", and the result is "..\..\app".
    QStringList path;
    for (qsizetype i = common; i < from.size(); ++i)
        path << QStringLiteral("..");
    path << to.mid(common);
    return path.isEmpty() ? QStringLiteral(".") : path.join('\\');
}

} // namespace brimvale::generation
