/*
 * Gives the drivers' schema readers their shared base and their rules for types, sizes and names.
 * makeSchemaBackend picks a reader by the connection's driver; its default someTables lists the
 * objects, marks the wanted ones and fetches their fields through the virtual table(). m_error
 * carries the last failure from fail() to the caller, except that readEach moves it into the
 * object concerned. The name functions agree on one convention: the first schema of the list goes
 * unprefixed, so the order schemaList keeps decides what objectDisplayName shows and
 * objectCandidates tries.
 */
#include "engine/SchemaBackend.h"

#include "engine/AdoTypes.h"
#include "engine/DbConnection.h"
#include "engine/SchemaMySql.h"
#include "engine/SchemaOdbc.h"
#include "engine/SchemaPostgres.h"
#include "engine/SchemaSqlite.h"

#include <QRegularExpression>
#include <QSqlDatabase>

#include <algorithm>

namespace brimvale::engine
{

using namespace ado;

bool SchemaBackend::fail(const QString& message, const QString& fallback)
{
    m_error = DriverMessageText(message.trimmed());
    // Tested after DriverMessageText, so a message that this call reduces to nothing gets the
    // fallback too.
    if (m_error.isEmpty())
        m_error = fallback;
    return false;
}

void SchemaBackend::setObjects(std::vector<SchemaTable>& out, std::vector<SchemaObject>&& objs)
{
    out.clear();
    // Resizing after the clear builds fresh entries, so no fields or errors from an earlier use of
    // the vector remain.
    out.resize(objs.size());
    for (size_t i = 0; i < objs.size(); ++i)
        out[i].object = std::move(objs[i]);
}

std::vector<bool> SchemaBackend::wantedOf(const std::vector<SchemaTable>& tables,
                                          const std::function<bool(const SchemaObject&)>& wanted)
{
    std::vector<bool> result(tables.size(), false);
    // Calling an empty std::function would throw; here it means that nothing is wanted.
    for (size_t i = 0; i < tables.size(); ++i)
        result[i] = wanted && wanted(tables[i].object);
    return result;
}

bool SchemaBackend::oneByOne(const std::vector<bool>& wanted)
{
    const size_t count = size_t(std::count(wanted.begin(), wanted.end(), true));
    // Both limits must hold: 8 of 32 passes (8 * 4 = 32), 3 of 10 does not (12 > 10), and 9 of 100
    // fails on the count.
    return count <= 8 && count * 4 <= wanted.size();
}

void SchemaBackend::readEach(std::vector<SchemaTable>& tables, const std::vector<bool>& wanted)
{
    // Indexes both vectors together, so wanted must be at least as long as tables.
    for (size_t i = 0; i < tables.size(); ++i) {
        if (!wanted[i])
            continue;
        // Reads into a scratch entry, so the object as listed stays untouched and a failed read
        // leaves no partial fields in it.
        SchemaTable read;
        SchemaTable& t = tables[i];
        if (table(t.object.name, read)) {
            t.fields = std::move(read.fields);
            t.error = read.error;
        } else {
            t.error = m_error;
        }
    }
    // The failures now sit with their objects; a text left here would look like a failure of the
    // whole pass.
    m_error.clear();
}

bool SchemaBackend::someTables(const std::function<bool(const SchemaObject&)>& wanted,
                               std::vector<SchemaTable>& out)
{
    std::vector<SchemaObject> objs;
    if (!objects(objs))
        return false;
    // Must come before wantedOf, which puts the question to the objects stored in out.
    setObjects(out, std::move(objs));
    readEach(out, wantedOf(out, wanted));
    return true;
}

std::unique_ptr<SchemaBackend> makeSchemaBackend(const DbConnection& connection, QString& error)
{
    const QSqlDatabase db = connection.database();
    if (!db.isOpen()) {
        error = QStringLiteral("No database is open.");
        return nullptr;
    }
    const TConnectionInfo& values = connection.values();
    switch (connection.driver()) {
    case DbDriver::Sqlite:
        return std::make_unique<SqliteSchema>(db);
    case DbDriver::Postgres:
        return std::make_unique<PostgresSchema>(db, values.dbSchema);
    case DbDriver::MySql:
        return std::make_unique<MySqlSchema>(db);
    case DbDriver::Odbc: {
        // create() is given error itself, and its result, null included, goes straight to the
        // caller without the message below.
        auto odbc = OdbcSchema::create(db, values.dbSchema, error);
        return odbc;
    }
    case DbDriver::None:
        break;
    }
    error = QStringLiteral("No database is open.");
    return nullptr;
}

bool isIntegerAdoType(int adoType)
{
    switch (adoType) {
    case adSmallInt:
    case adInteger:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adBigInt:
    case adUnsignedBigInt:
        return true;
    default:
        return false;
    }
}

bool isPostgresUnwritableType(const QString& typeName)
{
    const QString name = typeName.trimmed().toLower();
    return name == QLatin1String("tsvector") || name == QLatin1String("tsquery");
}

void applySizes(SchemaField& f, int declaredLength, int precision, int scale)
{
    // Long types are tested first, so one that also counts as text or binary still gets 0. adGUID
    // is kept out of the text branch so that a declared length does not become its size. qMax
    // turns the -1 of an undeclared length into 0.
    if (isLongAdoType(f.adoType))
        f.size = 0;
    else if (isTextAdoType(f.adoType) && f.adoType != adGUID)
        f.size = qMax(0, declaredLength);
    else if (isBinaryAdoType(f.adoType))
        f.size = qMax(0, declaredLength);
    else
        f.size = adoFixedSize(f.adoType);
    // A declared (10, 2) stays as it is; a precision of -1 becomes the type's default, a scale of
    // -1 becomes 0, and a scale of 12 with precision 10 is cut to 10.
    if (f.adoType == adNumeric || f.adoType == adDecimal || f.adoType == adVarNumeric) {
        f.precision = precision > 0 ? precision : adoDefaultPrecision(f.adoType);
        f.scale = scale > 0 ? qMin(scale, f.precision) : 0;
    } else if (isNumericAdoType(f.adoType)) {
        // Integer, floating and currency types: the type fixes precision and scale.
        f.precision = adoDefaultPrecision(f.adoType);
        f.scale = f.adoType == adCurrency ? 4 : 0;
    } else {
        f.precision = 0;
        f.scale = 0;
    }
}

QStringList schemaList(const QString& text, const QString& fallback)
{
    QStringList result;
    for (const QString& part : text.split(u',')) {
        const QString name = part.trimmed();
        // The comparison is case-sensitive: "dbo, sales,,dbo" gives dbo and sales, while "Sales,
        // sales" keeps both.
        if (!name.isEmpty() && !result.contains(name))
            result << name;
    }
    if (result.isEmpty() && !fallback.isEmpty())
        result << fallback;
    return result;
}

QString objectDisplayName(const QString& schema, const QString& name, const QStringList& schemas)
{
    // With public and sales listed, orders in public shows as "orders" and orders in sales as
    // "sales.orders".
    if (schemas.isEmpty() || schema.isEmpty() || schema == schemas.first())
        return name;
    return schema + u'.' + name;
}

QList<QPair<QString, QString>> objectCandidates(const QString& displayName,
                                                const QStringList& schemas)
{
    QList<QPair<QString, QString>> result;
    // The undivided name comes first because a table name may itself contain a dot. For
    // "sales.orders" with public and sales, the tries are "sales.orders" in public, then "orders"
    // in sales. Without schemas, value(0) supplies an empty one.
    result.append({schemas.value(0), displayName});
    const qsizetype dot = displayName.indexOf(u'.');
    if (dot > 0) {
        const QString schema = displayName.left(dot);
        // Starts at 1 because names in the first schema are shown without a prefix.
        for (qsizetype i = 1; i < schemas.size(); ++i) {
            if (schemas.at(i).compare(schema, Qt::CaseInsensitive) == 0)
                result.append({schemas.at(i), displayName.mid(dot + 1)});
        }
    }
    return result;
}

QString versionNumberOf(const QString& versionText, bool postgres)
{
    // Finds the first "digits.digits" in the text, so a lone "16" gives no version. An absent
    // third number is captured as empty text and converts to 0.
    static const QRegularExpression version(QStringLiteral("(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = version.match(versionText);
    if (!m.hasMatch())
        return QString();
    const int major = m.captured(1).toInt();
    const int minor = m.captured(2).toInt();
    const int patch = m.captured(3).toInt();
    if (postgres) {
        // From version 10 on, the second number is the minor release; before, the third.
        if (major >= 10)
            return QString::number(major * 10000 + (patch > 0 ? patch : minor));
        // "9.6.24" gives 90000 + 600 + 24 = 90624.
        return QString::number(major * 10000 + minor * 100 + patch);
    }
    return QString::number(major * 10000 + minor * 100 + patch);
}

} // namespace brimvale::engine
