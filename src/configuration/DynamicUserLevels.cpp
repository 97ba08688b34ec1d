/*
 * Holds the rules for user levels kept in database tables and for closing the security settings,
 * as functions that work on their arguments and return data. Statements, row writes and check
 * results are handed back for the caller to run or show. The seven table and field names travel by
 * position, so values(), fromValues(), DynamicLevelBoxes() and the messages of check step 2 must
 * keep the same order.
 */
#include "configuration/DynamicUserLevels.h"

#include <QRegularExpression>

namespace brimvale::configuration
{

QStringList DynamicLevelNames::values() const
{
    return {levelTable,     levelIdField,         levelNameField, permissionTable,
            tableNameField, permissionLevelField, permissionField};
}

DynamicLevelNames DynamicLevelNames::fromValues(const QStringList& v)
{
    // A short list is accepted: value(i) gives an empty string past the end, so the remaining
    // names stay empty.
    return {v.value(0), v.value(1), v.value(2), v.value(3), v.value(4), v.value(5), v.value(6)};
}

// Box i edits entry i of DynamicLevelNames::values(); for example, index 3 is the permission table
// in both.
const QStringList& DynamicLevelBoxes()
{
    static const QStringList names = {
        "cbUserLevelTable", "cbUserLevelIDFld", "cbUserLevelNameFld", "cbUserLevelPrivTable",
        "cbTableNameFld",   "cbUserLevelFld",   "cbUserLevelPrivFld"};
    return names;
}

bool CreateTablesSupported(platform::TdbType kind)
{
    using enum platform::TdbType;
    return kind == dbAccess || kind == dbMSSQL || kind == dbMySQL || kind == dbOracle ||
           kind == dbPostgreSQL;
}

// Fits one statement to the database kind. Access and Oracle have their own changes; for other
// kinds the statement is only trimmed.
QString AdjustUserLevelStatement(const QString& statement, platform::TdbType kind,
                                 const QString& schema, const QString& quoteStart,
                                 const QString& quoteEnd)
{
    QString s = statement.trimmed();
    if (s.isEmpty())
        return s;
    if (kind == platform::dbAccess) {
        const qsizetype constraint = s.indexOf(QLatin1String("CONSTRAINT"));
        // Searched from the constraint onwards, so a PRIMARY KEY standing earlier in the statement
        // is not taken for its end.
        const qsizetype key =
            constraint < 0 ? -1 : s.indexOf(QLatin1String("PRIMARY KEY"), constraint);
        // Swaps whatever name stands between the two keywords: "CONSTRAINT pk_a PRIMARY KEY (ID)"
        // becomes "CONSTRAINT PrimaryKey PRIMARY KEY (ID)". The trailing blank in the replacement
        // keeps the words apart.
        if (constraint >= 0 && key > constraint)
            s.replace(constraint, key - constraint, QStringLiteral("CONSTRAINT PrimaryKey "));
    } else if (kind == platform::dbOracle) {
        // A letter followed by letters, digits, _, $ or # goes in unquoted, such as SALES_1. A
        // name like "MY SCHEMA" is quoted, provided the connection has a quote character.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
        const QString name = plain.match(schema).hasMatch() || quoteStart.isEmpty()
                                 ? schema
                                 : platform::QuotedName(schema, quoteStart, quoteEnd);
        s.replace(QStringLiteral(":SchemaName"), name, Qt::CaseInsensitive);
    }
    return s;
}

QString LevelInsertTemplate()
{
    // The names with a colon are placeholders to be replaced before running; the two question
    // marks take the id and then the name, the order in which BuiltInLevelInserts binds them.
    return QStringLiteral("INSERT INTO :UserLevels (:UserLevelID, :UserLevelName) VALUES (?, ?)");
}

std::vector<BoundStatement> BuiltInLevelInserts(const QString& insertSql)
{
    return {{insertSql, {AnonymousLevelId, AnonymousLevelName()}},
            {insertSql, {AdministratorLevelId, AdministratorLevelName()}},
            {insertSql, {DefaultLevelId, DefaultLevelName()}}};
}

QString PermissionTableKey(const QString& projectId, const QString& objectName)
{
    // Joined without a separator: project "P1" and object "Orders" give "P1Orders". Readers of the
    // permission table must build the key the same way.
    return projectId + objectName;
}

// Turns the levels and permissions held in the project into row writes, where keys identify the
// row and values are the columns to set. The order is the anonymous level with its permissions,
// the administrator level, then the levels of the list with theirs, so level rows come ahead of
// the permissions that refer to them.
std::vector<UserLevelWrite> MigrationWrites(const DynamicLevelNames& n, const QString& projectId,
                                            const AnonymousList& anonymous,
                                            const TableSecurityList& levels)
{
    std::vector<UserLevelWrite> writes;
    // Without table securities nothing is written, not even the built-in levels.
    if (levels.empty())
        return writes;
    using Pair = QPair<QString, QVariant>;
    auto level = [&](int id, const QString& name) {
        UserLevelWrite w;
        w.table = n.levelTable;
        w.keys << Pair(n.levelIdField, id);
        w.values << Pair(n.levelNameField, name);
        writes.push_back(w);
    };
    auto permission = [&](int id, const QString& object, int mask) {
        UserLevelWrite w;
        w.table = n.permissionTable;
        w.keys << Pair(n.permissionLevelField, id)
               << Pair(n.tableNameField, PermissionTableKey(projectId, object));
        w.values << Pair(n.permissionField, mask);
        writes.push_back(w);
    };
    level(AnonymousLevelId, AnonymousLevelName());
    for (const auto& [object, mask] : anonymous)
        permission(AnonymousLevelId, object, mask);
    level(AdministratorLevelId, AdministratorLevelName());
    bool first = true;
    // A level's id is its position in the list, so every table's list must name the levels in the
    // same order. With levels A and B on the first table, this writes level rows 0 and 1, then one
    // permission row for each.
    for (const auto& [object, security] : levels) {
        // A table without a security object gives an empty list and so adds no rows.
        const LevelPermitList list =
            security ? security->SecurityAsStringList() : LevelPermitList();
        // Level names are taken from the first table alone; later tables add only their permission
        // masks.
        if (first) {
            for (size_t i = 0; i < list.size(); ++i)
                level(int(i), list[i].name);
            first = false;
        }
        for (size_t i = 0; i < list.size(); ++i)
            permission(int(i), object, list[i].permit);
    }
    return writes;
}

bool EmailFeaturesOn(const ClosingCheckInput& in)
{
    // Registration and password change count only with their e-mail option on, while password
    // recovery counts by itself.
    return (in.registerPage && in.registerPageEmail) ||
           (in.changePasswordPage && in.changePasswordEmail) || in.passwordRecoveryPage;
}

namespace
{

ClosingCheckResult Fail(int step, const QString& target, const QString& message)
{
    return {ClosingCheckResult::Error, step, target, message};
}

bool Blank(const QString& value)
{
    return value.trimmed().isEmpty();
}

} // namespace

// Runs the numbered checks in ascending order, starting at fromStep, and stops at the first
// finding. The result carries its step, so after a question the caller can go on with step + 1
// without meeting it again. When nothing is found, a default result comes back.
ClosingCheckResult NextClosingCheck(const ClosingCheckInput& in, int fromStep)
{
    // 2. The dynamic page's edits.
    if (fromStep <= 2 && in.dynamicLevels) {
        static const char* const messages[] = {
            "Please select User Level Table.",      "Please select User Level ID Field.",
            "Please select User Level Name Field.", "Please select User Level Permission Table.",
            "Please select Table Name Field.",      "Please select User Level Field.",
            "Please select Permission Field."};
        for (int i = 0; i < 7; ++i) {
            // A value missing from the list reads as empty and is reported like a blank one.
            if (Blank(in.dynamicValues.value(i)))
                return Fail(2, DynamicLevelBoxes().at(i), QString::fromLatin1(messages[i]));
        }
    }
    // 3. Fields of the registration page.
    if (fromStep <= 3 && in.registerPage && in.registerFields.isEmpty())
        return Fail(3, QStringLiteral("edFields"),
                    QStringLiteral("Please select fields for registration page."));
    // 4. The field rows name fields of the user table.
    if (fromStep <= 4 && in.userTableExists) {
        const struct {
            const QString& value;
            const char* row;
            const char* message;
        } rows[] = {
            {in.emailField, "cbEmailField", "Email field does not exist in user table."},
            {in.activatedField, "cbActivatedField",
             "Activated field does not exist in user table."},
            {in.profileField, "cbProfileField", "Profile field does not exist in user table."}};
        for (const auto& row : rows) {
            // Unset names pass here; steps 5, 6 and 8 ask for them when a feature needs them.
            if (!row.value.isEmpty() &&
                !in.userTableFields.contains(row.value, Qt::CaseInsensitive))
                return Fail(4, QString::fromLatin1(row.row), QString::fromLatin1(row.message));
        }
    }
    // Worked out ahead of the step tests because steps 5 and 7 both need it, also when the checks
    // resume at 7.
    const bool email = EmailFeaturesOn(in);
    // 5. E-mail features need the e-mail field.
    if (fromStep <= 5 && email && in.emailField.isEmpty())
        return Fail(5, QStringLiteral("cbEmailField"),
                    QStringLiteral("Please select User Email Address Field."));
    // 6. Activation needs its own field.
    if (fromStep <= 6 && in.registerPageActivate) {
        const QString row = QStringLiteral("cbActivatedField");
        const QString& activated = in.activatedField;
        // Past this test the activated field has a name, so the e-mail comparison below cannot
        // match on two empty names.
        if (activated.isEmpty())
            return Fail(6, row, QStringLiteral("Please select User Activated Field."));
        if ((!in.userIdField.isEmpty() && in.userIdField == activated) ||
            (!in.parentUserIdField.isEmpty() && in.parentUserIdField == activated))
            return Fail(6, row,
                        QStringLiteral("User Activated Field should not be the same as User ID "
                                       "Field or Parent User ID Field."));
        if (!in.userLevelField.isEmpty() && in.userLevelField == activated)
            return Fail(
                6, row,
                QStringLiteral("User Activated Field should not be the same as User Level Field."));
        if (in.emailField == activated)
            return Fail(6, row,
                        QStringLiteral("User Activated Field should not be the same as User Email "
                                       "Address Field."));
    }
    // 7. The e-mail field on the registration page.
    if (fromStep <= 7 && email && in.userTableExists && !in.emailField.isEmpty() &&
        in.userTableFields.contains(in.emailField, Qt::CaseInsensitive) &&
        !in.registerFields.contains(in.emailField, Qt::CaseInsensitive))
        return {ClosingCheckResult::AskAddEmail, 7, QStringLiteral("cbEmailField"),
                QStringLiteral("You have enabled email sending features but the email field is "
                               "not included in the registration page. Do you want to add it?")};
    // 8. The features that keep their state in the profile field.
    if (fromStep <= 8 && (in.noConcurrentLogin || in.passwordExpiry || in.checkLoginRetry) &&
        in.profileField.isEmpty())
        return Fail(8, QStringLiteral("cbProfileField"),
                    QStringLiteral("Please select User Profile Field."));
    // 9. The list page's options need their feature.
    if (fromStep <= 9) {
        // Each entry pairs a list page option with the feature it acts on; the result points at
        // the feature's row, not the option's. With resetLoginRetry on and checkLoginRetry off,
        // the target is chkCheckLoginRetry.
        const struct {
            bool option;
            bool feature;
            const char* optionCaption;
            const char* featureRow;
            const char* featureCaption;
        } options[] = {{in.resetConcurrentUser, in.noConcurrentLogin,
                        "Reset concurrent user session count", "chkNoConcurrentLogin",
                        "Disallow concurrent login"},
                       {in.resetLoginRetry, in.checkLoginRetry, "Reset login failed attempts",
                        "chkCheckLoginRetry", "Track failed attempts"},
                       {in.setPasswordExpired, in.passwordExpiry, "Set password expired",
                        "chkPwdExpiry", "Enable password expiry"},
                       {in.resendRegisterEmail, in.registerPageEmail, "Resend registration email",
                        "chkRegPageEmail", "Send registration email"}};
        for (const auto& o : options) {
            if (o.option && !o.feature)
                return Fail(9, QString::fromLatin1(o.featureRow),
                            QStringLiteral("You have enabled '") +
                                QString::fromLatin1(o.optionCaption) + QStringLiteral("' but '") +
                                QString::fromLatin1(o.featureCaption) +
                                QStringLiteral("' is not enabled."));
        }
    }
    return {};
}

// Returns one tick per field, in the order of the fields, so the caller can match them by index.
QList<bool> ProposedRegistrationFields(const std::vector<RegistrationField>& fields,
                                       const QString& passwordField, const QString& loginNameField,
                                       const QString& emailField)
{
    QList<bool> ticks;
    bool any = false;
    for (const RegistrationField& f : fields) {
        ticks << f.registered;
        any = any || f.registered;
    }
    // One field already registered is enough to keep the existing choice unchanged; the proposal
    // is only for a page with no fields yet.
    if (any)
        return ticks;
    ticks.clear();
    auto same = [](const QString& a, const QString& b) {
        // An unset role name matches nothing, so it cannot tick a field by accident.
        return !b.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
    };
    // With login field Name, password field Pwd and an optional field Notes, the ticks are true,
    // true, false. An auto-increment login field is not ticked for its role, but still is when it
    // is required or not null.
    for (const RegistrationField& f : fields)
        ticks << (f.notNull || f.required || same(f.name, passwordField) ||
                  (same(f.name, loginNameField) && !f.autoIncrement) || same(f.name, emailField));
    return ticks;
}

} // namespace brimvale::configuration
