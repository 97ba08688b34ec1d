/*
 * Adds custom views (a SELECT kept in the project) and database views to a project's tables,
 * reloads and compares custom views, and turns a custom view into a database view within the
 * project. Custom view columns come from running the statement, with types taken from same-named
 * fields of the tables and views it names; database views are read by name through SchemaReader.
 * Both paths fill a SchemaTable that SchemaMerge applies to the table object. Input checks and
 * database reads come before changes to the table list, so a refused add or conversion leaves that
 * list as it was.
 */
#include "engine/AdoTypes.h"
#include "engine/BVP.h"
#include "engine/DbConnection.h"
#include "engine/SchemaMerge.h"
#include "engine/SchemaReader.h"
#include "engine/Synchronizer.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace brimvale::engine;

namespace
{

const QString CustomViewKind = QStringLiteral("CUSTOMVIEW");
const QString ViewKind = QStringLiteral("VIEW");

bool isKind(const BVPTable& table, const QString& kind)
{
    return table.TblType().compare(kind, Qt::CaseInsensitive) == 0;
}

// The ADO code for a column a statement gives, from the type QtSql reports for it.
SchemaField fieldFromColumn(const QSqlField& column)
{
    SchemaField f;
    f.name = column.name();
    switch (column.metaType().id()) {
    case QMetaType::Bool:
        f.adoType = ado::adBoolean;
        f.size = 2;
        break;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        f.adoType = ado::adSmallInt;
        f.size = 2;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
        f.adoType = ado::adInteger;
        f.size = 4;
        break;
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        f.adoType = ado::adBigInt;
        f.size = 8;
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        f.adoType = ado::adDouble;
        f.size = 8;
        f.precision = 15;
        break;
    case QMetaType::QDate:
        f.adoType = ado::adDBDate;
        f.size = 6;
        break;
    case QMetaType::QTime:
        f.adoType = ado::adDBTime;
        f.size = 6;
        break;
    case QMetaType::QDateTime:
        f.adoType = ado::adDBTimeStamp;
        f.size = 16;
        break;
    case QMetaType::QByteArray:
        f.adoType = ado::adLongVarBinary;
        break;
    default:
        // Text and every type not listed above land here. A length of 50 gives adVarWChar with
        // size 50; a length of 0 or -1, QtSql's value for unknown, gives size 0 and
        // adLongVarWChar.
        f.size = column.length() > 0 ? column.length() : 0;
        f.adoType = f.size > 0 ? ado::adVarWChar : ado::adLongVarWChar;
        break;
    }
    // A driver that can't tell whether a column is required reports Unknown, which counts as
    // nullable here.
    f.nullable = column.requiredStatus() != QSqlField::Required;
    f.nativeType =
        column.metaType().name() ? QString::fromLatin1(column.metaType().name()) : QString();
    return f;
}

// The field as the source object holds it, under the column's name.
SchemaField fieldFromSource(const BVPField& source, const QString& name)
{
    SchemaField f;
    f.name = name;
    f.adoType = source.FldType();
    f.size = int(source.FldSize());
    f.nativeType = source.FldTypeName();
    f.primaryKey = source.FldPrimaryKey();
    // Nullability is one bit of the stored ADO attribute mask; the other bits are not carried
    // over, since readColumns works the attributes out anew.
    f.nullable = (source.FldAttributes() & ado::adFldIsNullable) != 0;
    return f;
}

// The project's tables and views the statement names, in the order it names them first.
std::vector<BVPTablePtr> sourceObjects(const BVPTables& tables, const QString& sql)
{
    // One group per quoting style: double quotes, backticks, square brackets, bare word. Quoting
    // keeps a name with spaces whole, so [Order Details] is one word, while dbo.Orders gives dbo
    // and Orders, each looked up by itself.
    static const QRegularExpression words(
        QStringLiteral(R"re("([^"]+)"|`([^`]+)`|\[([^\]]+)\]|([A-Za-z_][\w$]*))re"));
    std::vector<BVPTablePtr> found;
    QSet<const BVPTable*> seen;
    for (auto it = words.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString word;
        for (int group = 1; group <= 4 && word.isEmpty(); ++group)
            word = m.captured(group);
        // Keywords, aliases and column names are looked up too and drop out when no table has that
        // name. Custom views are passed over, so a custom view being reloaded is never its own
        // source.
        const BVPTablePtr table = tables.Find(word);
        if (!table || seen.contains(table.get()) ||
            !(isKind(*table, QStringLiteral("TABLE")) || isKind(*table, ViewKind)))
            continue;
        seen.insert(table.get());
        found.push_back(table);
    }
    return found;
}

BVPFieldPtr sourceField(const std::vector<BVPTablePtr>& sources, const QString& name)
{
    // The order of the sources decides: if Orders and Customers both have an id field and the
    // statement names Orders first, the field of Orders is returned.
    for (const BVPTablePtr& source : sources)
        if (BVPFieldPtr field = source->Fields()->Item(name))
            return field;
    return nullptr;
}

// The columns of `sql` on `db`, typed by the same-named fields of the objects it reads where
// there are some. False with `error` (the database's own text) when the statement fails or
// gives no result set.
bool readColumns(const QSqlDatabase& db, const QString& sql,
                 const std::vector<BVPTablePtr>& sources, SchemaTable& out, QString& error)
{
    QSqlQuery query(db);
    // Must come before exec to take effect. No rows are read here, only the record that describes
    // the columns, so a cached result isn't needed.
    query.setForwardOnly(true);
    if (!query.exec(sql)) {
        const QSqlError e = query.lastError();
        error =
            e.databaseText().trimmed().isEmpty() ? e.text().trimmed() : e.databaseText().trimmed();
        return false;
    }
    if (!query.isSelect()) {
        error = QStringLiteral("The statement gives no columns.");
        return false;
    }
    const QSqlRecord record = query.record();
    // Fields are replaced only once the statement has succeeded; out.object is left to the caller,
    // who sets its name and kind.
    out.fields.clear();
    out.fields.reserve(size_t(record.count()));
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField column = record.field(i);
        // Matching goes by the result column's name: SELECT total AS amount looks for a field
        // named amount, and falls back to the type QtSql reports if no source has one.
        const BVPFieldPtr source = sourceField(sources, column.name());
        SchemaField f = source ? fieldFromSource(*source, column.name()) : fieldFromColumn(column);
        f.attributes = adoFieldAttributes(f, true);
        out.fields.push_back(std::move(f));
    }
    out.error.clear();
    return true;
}

void copyFieldSettings(const BVPTable& table, const std::vector<BVPTablePtr>& sources)
{
    for (const BVPFieldPtr& field : table.Fields()->items())
        if (const BVPFieldPtr source = sourceField(sources, field->FldName()))
            field->CopySettingsFrom(*source);
}

} // namespace

bool BVP::AddCustomView(const QString& name, const QString& sql, bool copySettings)
{
    beginOperation();
    BVPProject& project = requireProject("AddCustomView");
    if (!project.hasDatabase())
        return fail(QStringLiteral("The project has no database."));
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return fail(QStringLiteral("The custom view needs a name."));
    const BVPTablesPtr tables = project.Database()->Tables();
    if (tables->IndexOf(trimmedName) >= 0)
        return fail(QStringLiteral("The name \"%1\" already exists.").arg(trimmedName));
    if (sql.trimmed().isEmpty())
        return fail(QStringLiteral("The custom view \"%1\" has no SELECT statement.").arg(name));
    if (!ensureConnection())
        return false;
    const std::vector<BVPTablePtr> sources = sourceObjects(*tables, sql);
    SchemaTable schema;
    schema.object.name = trimmedName;
    schema.object.kind = CustomViewKind;
    QString error;
    if (!readColumns(m_connection->database(), sql, sources, schema, error))
        return fail(QStringLiteral("%1: %2").arg(trimmedName, error));
    const BVPTablePtr table = tables->Add(trimmedName, CustomViewKind);
    table->SetTblCustomSQL(sql);
    SchemaMerge::applyFields(*table, schema);
    if (copySettings)
        copyFieldSettings(*table, sources);
    return true;
}

bool BVP::AddView(const QString& name, const QString& sql, bool copySettings)
{
    beginOperation();
    BVPProject& project = requireProject("AddView");
    if (!project.hasDatabase())
        return fail(QStringLiteral("The project has no database."));
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return fail(QStringLiteral("The view needs a name."));
    const BVPTablesPtr tables = project.Database()->Tables();
    if (tables->IndexOf(trimmedName) >= 0)
        return fail(QStringLiteral("The name \"%1\" already exists.").arg(trimmedName));
    if (!ensureConnection())
        return false;
    // The view has to exist in the database already: it is looked up by name, and sql is not run
    // here, just stored and searched for source names when settings are copied.
    SchemaTable schema;
    {
        SchemaReader reader(*m_connection);
        if (!reader.readTable(trimmedName, schema))
            return fail(reader.errorText());
    }
    const BVPTablePtr table = tables->Add(trimmedName, ViewKind);
    table->SetTblViewSQL(sql);
    table->SetTblSchema(schema.object.schema);
    // A view made here starts as one read at connect does.
    const bool tickNew = SchemaMerge::ticksNewObjects(&project);
    SchemaMerge::startNewObject(*table, tickNew);
    SchemaMerge::applyFields(*table, schema, tickNew);
    if (copySettings)
        copyFieldSettings(*table, sourceObjects(*tables, sql));
    return true;
}

bool BVP::ReloadCustomView(const QString& name)
{
    beginOperation();
    BVPProject& project = requireProject("ReloadCustomView");
    if (!project.hasDatabase())
        return fail(QStringLiteral("The project has no database."));
    const BVPTablesPtr tables = project.Database()->Tables();
    const BVPTablePtr table = tables->Find(name);
    if (!table)
        return fail(QStringLiteral("The project has no object named \"%1\".").arg(name));
    if (!isKind(*table, CustomViewKind))
        return fail(QStringLiteral("\"%1\" is not a custom view.").arg(name));
    // Failures from here on are also stored in TblError, which synchronizeCustomView reads to tell
    // whether the view was already invalid.
    if (table->TblCustomSQL().trimmed().isEmpty()) {
        table->SetTblError(QStringLiteral("Missing SQL."));
        return fail(table->TblError());
    }
    if (!ensureConnection()) {
        table->SetTblError(LastError());
        return false;
    }
    SchemaTable schema;
    schema.object.name = table->TblName();
    schema.object.kind = CustomViewKind;
    QString error;
    if (!readColumns(m_connection->database(), table->TblCustomSQL(),
                     sourceObjects(*tables, table->TblCustomSQL()), schema, error)) {
        table->SetTblError(error);
        return fail(QStringLiteral("%1: %2").arg(table->TblName(), error));
    }
    SchemaMerge::applyFields(*table, schema);
    table->SetTblError(QString());
    return true;
}

// Returns the number of changes and stores no error in the view. Unlike the public operations it
// doesn't call ensureConnection, so m_project and, for a view with SQL, m_connection must be set
// before the call.
int BVP::synchronizeCustomView(BVPTable& view)
{
    // A statement that stopped working is a change: the view becomes invalid. One that works
    // again after an error is one too, and so is every field that differs.
    SchemaTable schema;
    schema.object.name = view.TblName();
    schema.object.kind = CustomViewKind;
    QString error;
    const BVPTablesPtr tables = m_project->Database()->Tables();
    if (view.TblCustomSQL().trimmed().isEmpty())
        error = QStringLiteral("Missing SQL.");
    else
        readColumns(m_connection->database(), view.TblCustomSQL(),
                    sourceObjects(*tables, view.TblCustomSQL()), schema, error);
    const bool wasInvalid = !view.TblError().trimmed().isEmpty();
    if (!error.isEmpty()) {
        m_engine->lastError = QStringLiteral("%1: %2").arg(view.TblName(), error);
        // The text goes to lastError in both cases, but a view that was invalid before and still
        // fails counts 0, while a newly failing one counts 1.
        return wasInvalid ? 0 : 1;
    }
    // Two differences in a view that had an error give 2 + 1 = 3; a valid view with no differences
    // gives 0.
    return int(Synchronizer::compareObject(view, schema).size()) + (wasInvalid ? 1 : 0);
}

bool BVP::ConvertCustomView(const QString& name, const QString& viewName)
{
    beginOperation();
    BVPProject& project = requireProject("ConvertCustomView");
    if (!project.hasDatabase())
        return fail(QStringLiteral("The project has no database."));
    const BVPTablesPtr tables = project.Database()->Tables();
    const BVPTablePtr table = tables->Find(name);
    if (!table || !isKind(*table, CustomViewKind))
        return fail(QStringLiteral("\"%1\" is not a custom view.").arg(name));
    // A blank viewName keeps the present name, so the database view is then expected under the
    // custom view's own name.
    const QString target = viewName.trimmed().isEmpty() ? table->TblName() : viewName.trimmed();
    const int other = tables->IndexOf(target);
    // Finding the view itself under the target name is no clash, which lets the name be kept.
    if (other >= 0 && tables->Item(other) != table)
        return fail(QStringLiteral("The name \"%1\" already exists.").arg(target));
    if (!ensureConnection())
        return false;
    SchemaTable schema;
    {
        SchemaReader reader(*m_connection);
        if (!reader.readTable(target, schema))
            return fail(reader.errorText());
    }
    // The comparison is case-sensitive, so going from orders to Orders is also a rename.
    if (target != table->TblName())
        tables->Rename(table->TblName(), target);
    // The statement must be copied before TblCustomSQL is cleared, or it would be lost.
    table->SetTblViewSQL(table->TblCustomSQL());
    table->SetTblCustomSQL(QString());
    // From here on isKind no longer sees a custom view, so ReloadCustomView refuses the object,
    // while sourceObjects starts to accept it as a source.
    table->SetTblType(ViewKind);
    table->SetTblSchema(schema.object.schema);
    SchemaMerge::applyFields(*table, schema);
    return true;
}
