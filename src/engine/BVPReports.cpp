/*
 * Creates reports from other project objects, brings their field lists back in step with the
 * source, maintains custom fields, and renames objects together with the references to them. Each
 * BVP method starts with beginOperation and requireProject, looks its objects up by name and
 * leaves through fail() when a check does not hold. A field with a non-blank FldSQL counts as
 * custom: ReloadReport carries it over, and the update and delete methods accept no other kind.
 * Adding and updating share tryExpression, which has the database check an expression before any
 * field is changed.
 */
#include "engine/AdoTypes.h"
#include "engine/BVP.h"
#include "engine/DbConnection.h"

#include <QHash>
#include <QMetaType>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace brimvale::engine;

namespace
{

// Decides whether an expression can be tried against the database. The comparison is exact, so
// only these upper-case kinds qualify.
bool isTableOrView(const QString& kind)
{
    return kind == QLatin1String("TABLE") || kind == QLatin1String("VIEW");
}

// Both values must match. ReloadReport returns success for such a report and leaves its fields
// alone.
bool isCustomFile(const BVPTable& table)
{
    return table.TblType() == QLatin1String("REPORT") &&
           table.TblCustomType() == QLatin1String("custom");
}

// The schema values that make a report field what its source field is.
void takeSchemaValues(BVPField& field, const BVPField& source)
{
    // Caption, list flag and order are not copied here, so ReloadReport can run this on a field it
    // keeps without losing the report's own settings.
    field.SetFldType(source.FldType());
    field.SetFldTypeName(source.FldTypeName());
    field.SetFldNativeType(source.FldNativeType());
    field.SetFldSize(source.FldSize());
    field.SetFldPrecision(source.FldPrecision());
    field.SetFldScale(source.FldScale());
    field.SetFldAttributes(source.FldAttributes());
    field.SetFldPrimaryKey(source.FldPrimaryKey());
    field.SetFldNotNull(source.FldNotNull());
    field.SetFldAutoIncrement(source.FldAutoIncrement());
    field.SetFldSupported(source.FldSupported());
}

// The ADO type of a computed column, from the driver's value type.
int adoTypeOf(const QMetaType& type)
{
    // Needs only the type and no value, which suits a query that returns no rows. Types without a
    // case, such as QString, become wide text.
    switch (type.id()) {
    case QMetaType::Bool:
        return ado::adBoolean;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
        return ado::adInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ado::adBigInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return ado::adDouble;
    case QMetaType::QDate:
        return ado::adDBDate;
    case QMetaType::QTime:
        return ado::adDBTime;
    case QMetaType::QDateTime:
        return ado::adDBTimeStamp;
    case QMetaType::QByteArray:
        return ado::adVarBinary;
    default:
        return ado::adVarWChar;
    }
}

QString quoted(const QString& name, const QString& start, const QString& end)
{
    // An empty start quote falls back to the double quote, and an empty end quote to the start
    // quote.
    const QString q1 = start.isEmpty() ? QStringLiteral("\"") : start;
    const QString q2 = end.isEmpty() ? q1 : end;
    // Doubling the closing quote keeps it from ending the name early: with [ and ], the name a]b
    // becomes [a]]b]. The replacement works on a copy, as name is const.
    return q1 + QString(name).replace(q2, q2 + q2) + q2;
}

} // namespace

bool BVP::AddTable(const QString& name, const QString& source)
{
    beginOperation();
    BVPProject& project = requireProject("AddTable");
    const BVPTablesPtr tables = project.Database()->Tables();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return fail(QStringLiteral("A report needs a name."));
    if (tables->Find(trimmed))
        return fail(QStringLiteral("\"%1\" already exists.").arg(trimmed));
    BVPTablePtr from;
    if (!source.isEmpty()) {
        // The source is looked up before the report is added, so an unknown source name does not
        // leave a half-made report in the project.
        from = tables->Find(source);
        if (!from)
            return fail(QStringLiteral("The project has no object named \"%1\".").arg(source));
    }
    const BVPTablePtr report = tables->Add(trimmed, QStringLiteral("REPORT"));
    if (!report)
        return fail(QStringLiteral("\"%1\" cannot be added.").arg(trimmed));
    report->SetTblGen(true);
    report->SetTblLoaded(true);
    report->SetTblShowDetailSummary(true);
    report->SetTblShowGrandSummary(true);
    // Without a source the report gets no fields here, and the call still succeeds.
    if (!from)
        return true;
    // Stores the source's own spelling, not the caller's: RenameObject later compares this value
    // exactly.
    report->SetTblSrcTable(from->TblName());
    report->SetTblCaption(trimmed);
    const BVPFieldsPtr fields = report->Fields();
    const BVPFieldsPtr sourceFields = from->Fields();
    fields->reserve(sourceFields->Count());
    for (const BVPFieldPtr& field : sourceFields->items()) {
        const BVPFieldPtr added = fields->Add(field->FldName());
        // A field the list refuses is skipped. The order below is the list's count after adding,
        // so a skipped field leaves no gap in the numbers.
        if (!added)
            continue;
        takeSchemaValues(*added, *field);
        added->SetFldCaption(field->FldCaption());
        added->SetFldList(true);
        added->SetFldOrder(fields->Count());
    }
    // An error on the source does not stop the report from being made; it is passed on to the
    // report and the call returns true.
    if (!from->TblError().isEmpty())
        report->SetTblError(from->TblError());
    return true;
}

bool BVP::ReloadReport(const QString& name)
{
    beginOperation();
    BVPProject& project = requireProject("ReloadReport");
    const BVPTablesPtr tables = project.Database()->Tables();
    const BVPTablePtr report = tables->Find(name);
    if (!report)
        return fail(QStringLiteral("The project has no object named \"%1\".").arg(name));
    if (report->TblType() != QLatin1String("REPORT"))
        return fail(QStringLiteral("\"%1\" is not a report.").arg(name));
    if (isCustomFile(*report))
        return true;
    const BVPTablePtr source = tables->Find(report->TblSrcTable());
    // A report that names itself as its source is treated like one whose source is missing. The
    // message is kept on the report as well as given to fail(), and the field list stays as it
    // was.
    if (!source || source == report) {
        report->SetTblError(QStringLiteral("The source table \"%1\" of the report \"%2\" is not "
                                           "in the project.")
                                .arg(report->TblSrcTable(), report->TblName()));
        return fail(report->TblError());
    }
    if (!source->TblError().isEmpty()) {
        report->SetTblError(source->TblError());
        return fail(report->TblError());
    }
    // Keep the report's own settings of the fields the source still has, in the source's order.
    const BVPFieldsPtr fields = report->Fields();
    // Fields are parted into custom ones, kept in their present order, and ordinary ones, found
    // again by name with letter case folded.
    QHash<QString, BVPFieldPtr> old;
    std::vector<BVPFieldPtr> custom;
    for (const BVPFieldPtr& field : fields->items()) {
        if (!field->FldSQL().trimmed().isEmpty())
            custom.push_back(field);
        else
            old.insert(field->FldName().toCaseFolded(), field);
    }
    std::vector<BVPFieldPtr> result;
    const BVPFieldsPtr sourceFields = source->Fields();
    result.reserve(size_t(sourceFields->Count()) + custom.size());
    for (const BVPFieldPtr& field : sourceFields->items()) {
        // take() gives null when there is no match, and removes a match from old. What is left in
        // old after the loop is no longer in the source and drops out of the report.
        BVPFieldPtr kept = old.take(field->FldName().toCaseFolded());
        if (!kept) {
            // Built directly instead of through fields->Add, because the whole list is replaced by
            // setItems further down.
            kept = std::make_shared<BVPField>(m_project->state());
            kept->SetFldName(field->FldName());
            kept->SetFldCaption(field->FldCaption());
            kept->SetFldList(true);
        }
        // Runs for kept and new fields alike, so a changed type or size in the source reaches the
        // report while a kept caption survives.
        takeSchemaValues(*kept, *field);
        result.push_back(kept);
    }
    for (const BVPFieldPtr& field : custom)
        result.push_back(field);
    // Numbers the fields from 1. With source fields A, B, C and a report holding C, D, A and
    // custom X, the result is A, B, C, X with orders 1 to 4: B is new and D is gone.
    for (size_t i = 0; i < result.size(); ++i)
        result[i]->SetFldOrder(int(i) + 1);
    fields->setItems(std::move(result));
    // Removes the error that an earlier failed reload may have stored.
    report->SetTblError(QString());
    report->SetTblLoaded(true);
    return true;
}

namespace
{
// The outcome of one trial query. The error text is set only when ok is false, and adoType stays
// wide text unless the driver describes a column.
struct CustomFieldTrial {
    bool tried = false;
    bool ok = true;
    int adoType = ado::adVarWChar;
    QString error;
};
} // namespace

// Runs the expression under a condition that is never true, so the database checks it and
// describes the column without returning rows.
static CustomFieldTrial tryExpression(const QSqlDatabase& db, const BVPDatabase& database,
                                      const QString& table, const QString& name,
                                      const QString& expression)
{
    CustomFieldTrial trial;
    trial.tried = true;
    // For a+b, total and t with double quotes this gives SELECT (a+b) AS "total" FROM "t" WHERE
    // 1=0. The three-argument arg() fills all places in one pass, so a %2 inside the expression
    // stays as written.
    const QString sql =
        QStringLiteral("SELECT (%1) AS %2 FROM %3 WHERE 1=0")
            .arg(expression, quoted(name, database.QuoteStart(), database.QuoteEnd()),
                 quoted(table, database.QuoteStart(), database.QuoteEnd()));
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        trial.ok = false;
        trial.error = query.lastError().text();
        return trial;
    }
    const QSqlRecord record = query.record();
    if (record.count() > 0)
        trial.adoType = adoTypeOf(record.field(0).metaType());
    return trial;
}

bool BVP::AddCustomField(const QString& table, const QString& name, const QString& expression)
{
    beginOperation();
    BVPProject& project = requireProject("AddCustomField");
    const BVPTablePtr object = project.Database()->Tables()->Find(table);
    if (!object)
        return fail(QStringLiteral("The project has no object named \"%1\".").arg(table));
    const QString fieldName = name.trimmed();
    if (fieldName.isEmpty())
        return fail(QStringLiteral("A custom field needs a name."));
    if (object->Fields()->Exists(fieldName))
        return fail(QStringLiteral("Field '%1' already exists.").arg(fieldName));
    if (expression.trimmed().isEmpty())
        return fail(QStringLiteral("A custom field needs an expression."));
    int adoType = ado::adVarWChar;
    // The tests run left to right, so ensureConnection is reached only for a table or view in a
    // project that has a database. If no connection comes up, the field is added untested, as wide
    // text.
    if (isTableOrView(object->TblType()) && project.hasDatabase() && DatabaseCount() > 0 &&
        ensureConnection()) {
        const CustomFieldTrial trial = tryExpression(m_connection->database(), *project.Database(),
                                                     object->TblName(), fieldName, expression);
        // Leaves before Add, so a refused expression does not change the field list.
        if (!trial.ok)
            return fail(trial.error);
        adoType = trial.adoType;
    }
    m_engine->lastError.clear(); // a connection that could not be made does not count
    const BVPFieldPtr field = object->Fields()->Add(fieldName);
    if (!field)
        return fail(QStringLiteral("Field '%1' cannot be added.").arg(fieldName));
    // Stored as given, without trimming. This value is also what marks the field as custom for
    // later calls.
    field->SetFldSQL(expression);
    field->SetFldExpression(expression); // what the field grid shows as the field's expression
    field->SetFldType(adoType);
    field->SetFldSupported(true);
    field->SetFldCaption(fieldName);
    field->SetFldList(true);
    field->SetFldView(true);
    // The count already includes the new field, so it goes last: a sixth field gets order 6.
    field->SetFldOrder(object->Fields()->Count());
    return true;
}

bool BVP::UpdateCustomField(const QString& table, const QString& name, const QString& expression)
{
    beginOperation();
    BVPProject& project = requireProject("UpdateCustomField");
    const BVPTablePtr object = project.Database()->Tables()->Find(table);
    if (!object)
        return fail(QStringLiteral("The project has no object named \"%1\".").arg(table));
    const BVPFieldPtr field = object->Fields()->Item(name);
    if (!field)
        return fail(QStringLiteral("\"%1\" has no field named \"%2\".").arg(table, name));
    if (field->FldSQL().trimmed().isEmpty())
        return fail(QStringLiteral("\"%1\" is not a custom field.").arg(name));
    if (expression.trimmed().isEmpty())
        return fail(QStringLiteral("A custom field needs an expression."));
    // Starts from the field's present type, so an update without a connection keeps it instead of
    // falling back to wide text.
    int adoType = field->FldType();
    if (isTableOrView(object->TblType()) && project.hasDatabase() && DatabaseCount() > 0 &&
        ensureConnection()) {
        const CustomFieldTrial trial =
            tryExpression(m_connection->database(), *project.Database(), object->TblName(),
                          field->FldName(), expression);
        // Leaves before the setters run, so the old expression and type survive a refused one.
        if (!trial.ok)
            return fail(trial.error);
        adoType = trial.adoType;
    }
    m_engine->lastError.clear();
    field->SetFldSQL(expression);
    field->SetFldExpression(expression);
    field->SetFldType(adoType);
    return true;
}

bool BVP::DeleteCustomField(const QString& table, const QString& name)
{
    beginOperation();
    BVPProject& project = requireProject("DeleteCustomField");
    const BVPTablePtr object = project.Database()->Tables()->Find(table);
    if (!object)
        return fail(QStringLiteral("The project has no object named \"%1\".").arg(table));
    const BVPFieldPtr field = object->Fields()->Item(name);
    if (!field)
        return fail(QStringLiteral("\"%1\" has no field named \"%2\".").arg(table, name));
    // A blank FldSQL means an ordinary field, which this method refuses.
    if (field->FldSQL().trimmed().isEmpty())
        return fail(QStringLiteral("\"%1\" is not a custom field and cannot be deleted.")
                        .arg(field->FldName()));
    return object->Fields()->Remove(field->FldName());
}

bool BVP::RenameObject(const QString& oldName, const QString& newName)
{
    beginOperation();
    BVPProject& project = requireProject("RenameObject");
    const BVPTablesPtr tables = project.Database()->Tables();
    const BVPTablePtr object = tables->Find(oldName);
    if (!object)
        return fail(QStringLiteral("The project has no object named \"%1\".").arg(oldName));
    // Copied before Rename changes the object, and taken from the object because oldName may be
    // spelled differently from the stored name.
    const QString from = object->TblName();
    const QString to = newName.trimmed();
    if (to.isEmpty())
        return fail(QStringLiteral("An object needs a name."));
    // Finding the object itself is no clash, so a change of letter case alone, such as orders to
    // Orders, gets through.
    if (const BVPTablePtr other = tables->Find(to); other && other != object)
        return fail(QStringLiteral("\"%1\" already exists.").arg(to));
    if (from == to)
        return true;
    // Renaming comes before the references are rewritten, so a refusal leaves them all untouched.
    if (!tables->Rename(from, to))
        return fail(QStringLiteral("\"%1\" cannot be renamed.").arg(from));
    // References hold the name as it was stored; letter case is not the project's to guess.
    auto rewrite = [&](const QString& value) { return value == from; };
    for (const BVPTablePtr& table : tables->items()) {
        if (rewrite(table->TblSrcTable()))
            table->SetTblSrcTable(to);
        for (const BVPFieldPtr& field : table->Fields()->items()) {
            // Only the values a field holds can name the object: visit those, not every one.
            PropertySet& props = field->properties();
            // One slot for each of the five properties tested below. Their indexes are gathered
            // first and written afterwards, so setText does not run while forEachStored is still
            // walking the stored values.
            int hits[5];
            int count = 0;
            props.forEachStored([&](int index) {
                if ((index == BVPField::P_FldLinkTableName || index == BVPField::P_FldParentTbl1 ||
                     index == BVPField::P_FldParentTbl2 || index == BVPField::P_FldParentTbl3 ||
                     index == BVPField::P_FldParentTbl4) &&
                    count < 5 && rewrite(props.text(index)))
                    hits[count++] = index;
            });
            for (int i = 0; i < count; ++i)
                props.setText(hits[i], to);
        }
    }
    // The two ends are tested separately, so a relationship of an object with itself gets the new
    // name on both.
    for (const BVPRelationshipPtr& relationship : project.relationships()) {
        if (rewrite(relationship->MasterTable()))
            relationship->SetMasterTable(to);
        if (rewrite(relationship->DetailTable()))
            relationship->SetDetailTable(to);
    }
    if (rewrite(project.SecurityTable()))
        project.SetSecurityTable(to);
    if (rewrite(project.AuditTrailTable()))
        project.SetAuditTrailTable(to);
    return true;
}
