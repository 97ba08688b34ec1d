#pragma once

#include "configuration/TableSecurity.h"
#include "platform/DbKinds.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace brimvale::configuration
{

// The two tables that hold the user levels and their permissions in the project database, as
// the Dynamic User Levels page names them.
struct DynamicLevelNames {
    QString levelTable;
    QString levelIdField;
    QString levelNameField;
    QString permissionTable;
    QString tableNameField;
    QString permissionLevelField;
    QString permissionField;

    // The values in the page's order (the order of DynamicLevelBoxes).
    QStringList values() const;
    static DynamicLevelNames fromValues(const QStringList& values);
};

// The outcome of Create tables.
struct CreateTablesOutcome {
    bool cancelled = false;
    bool created = false;
    DynamicLevelNames names; // the entered names, as the database spells them
    QString error;           // a failed statement or synchronisation
};

// The object names of the page's seven edits, in page order.
const QStringList& DynamicLevelBoxes();

// The kinds whose support tables the workbench can create.
bool CreateTablesSupported(platform::TdbType kind);

// A support-table statement made ready for the database: trimmed; on Access the text from
// "CONSTRAINT" to "PRIMARY KEY" becomes "CONSTRAINT PrimaryKey "; on Oracle every
// ":SchemaName" (any case) becomes the schema, quoted with the given pair unless it is a plain
// name.
QString AdjustUserLevelStatement(const QString& statement, platform::TdbType kind,
                                 const QString& schema, const QString& quoteStart = QString(),
                                 const QString& quoteEnd = QString());

// One statement with the values bound to its "?" placeholders in order.
struct BoundStatement {
    QString sql;
    QVariantList values;
};

// The rows the level table starts with: Anonymous, Administrator and Default with their IDs.
// insertSql is the level table's insert with "?" for the ID and the name.
std::vector<BoundStatement> BuiltInLevelInserts(const QString& insertSql);

// The insert of the level table before its placeholders take the entered names.
QString LevelInsertTemplate();

// One row to write: found by its key fields (in order), edited when found, else added.
using FieldValues = QList<QPair<QString, QVariant>>;
struct UserLevelWrite {
    QString table;
    FieldValues keys;
    FieldValues values;
};

// The permission table's key of an object: the project's ID followed by the object's name.
QString PermissionTableKey(const QString& projectId, const QString& objectName);

// The writes that copy the static levels into the two tables, in order: Anonymous in the level
// table, its masks per object, Administrator, then per object of levels the rows of its level
// list (the first object gives the level table's rows: ID = position, 0 for Default). Nothing
// when levels is empty.
std::vector<UserLevelWrite> MigrationWrites(const DynamicLevelNames& names,
                                            const QString& projectId,
                                            const AnonymousList& anonymous,
                                            const TableSecurityList& levels);

// What the closing checks of the Advanced Security dialog read. Field drop-downs that read
// "(Disabled)" are empty here.
struct ClosingCheckInput {
    bool dynamicLevels = false;
    QStringList dynamicValues; // the seven edits in page order
    bool registerPage = false;
    bool registerPageEmail = false;
    bool registerPageActivate = false;
    bool changePasswordPage = false;
    bool changePasswordEmail = false;
    bool passwordRecoveryPage = false;
    bool checkLoginRetry = false;
    bool noConcurrentLogin = false;
    bool passwordExpiry = false;
    bool resetConcurrentUser = false;
    bool resetLoginRetry = false;
    bool setPasswordExpired = false;
    bool resendRegisterEmail = false;
    QString emailField;
    QString activatedField;
    QString profileField;
    QString userIdField;
    QString parentUserIdField;
    QString userLevelField;
    bool userTableExists = false;
    QStringList userTableFields; // every field of the user table
    QStringList registerFields;  // those marked for the registration page
};

// The outcome of one closing check.
struct ClosingCheckResult {
    enum Kind { Pass, Error, AskAddEmail };
    Kind kind = Pass;
    int step = 0;   // the check that stopped, from 2 on
    QString target; // the edit or login row to show the message on
    QString message;
};

// Whether an e-mail feature of the site is on: registration with its e-mail, change password
// with its e-mail, or password recovery.
bool EmailFeaturesOn(const ClosingCheckInput& in);

// The first closing check from fromStep on (2 to 9; check 1 is the user ID drop-downs') that
// does not pass. Check 7 asks whether to add the e-mail field to the registration page; the
// caller goes on from 8 after No.
ClosingCheckResult NextClosingCheck(const ClosingCheckInput& in, int fromStep = 2);

// A field of the user table as the registration-field picker proposes it.
struct RegistrationField {
    QString name;
    bool registered = false;
    bool notNull = false;
    bool required = false;
    bool autoIncrement = false;
};

// The ticks the picker opens with: the fields marked for registration, or, when none is, the
// not-nullable and required fields, the password field, the login-name field unless the
// database generates it, and the e-mail field.
QList<bool> ProposedRegistrationFields(const std::vector<RegistrationField>& fields,
                                       const QString& passwordField, const QString& loginNameField,
                                       const QString& emailField);

} // namespace brimvale::configuration
