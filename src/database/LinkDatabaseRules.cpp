/*
 * Holds the decisions behind the linked-database dialogs as functions over plain values, without
 * touching widgets. In one direction, dialog fields are checked, then turned into a name, a
 * connection string and the TConnectionInfo for the engine. In the other, StoredLinkOf copies a
 * stored database into a StoredLink, from which LinkFillFrom works out the kind and field texts to
 * show. The linked tables half picks a product kind and its quote characters, builds the string
 * used for listing tables, and checks the names of ticked tables. Nothing is kept between calls
 * except two compiled regular expressions.
 */
#include "database/LinkDatabaseRules.h"

#include "engine/BVPLinkDatabase.h"
#include "platform/ConnectionString.h"
#include "platform/MruList.h"
#include "platform/Numbers.h"

#include <QRegularExpression>

#include <algorithm>

namespace brimvale::database
{

namespace
{

// These are the list entries that ConnectionFields::dbType holds. The dbtype::Stored names used
// further down are a separate set for saved databases, and StoredDatabaseType translates from the
// first to the second.
const QString& kAccess = dbtype::ListAccess;
const QString& kSqlServer = dbtype::ListSqlServer;
const QString& kMySql = dbtype::ListMySql;
const QString& kOracle = dbtype::ListOracle;
const QString& kOdbc = dbtype::ListOdbc;
const QString& kConnStr = dbtype::ListConnStr;

QString FileNamePart(const QString& path)
{
    // Both separators count, whatever the platform, so "C:\data\shop.mdb" gives "shop.mdb".
    // Without a separator both searches return -1, and the cut at 0 keeps the whole text.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

bool Contains(const QString& text, const char* part)
{
    return text.contains(QLatin1String(part), Qt::CaseInsensitive);
}

bool Same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

ConnectionCheck Check(const char* message, MsgDlgType type, const char* focus,
                      bool selectAll = false)
{
    return {QString::fromLatin1(message), type, QString::fromLatin1(focus), selectAll};
}

void SqlServerFields(const QString& s, LinkFill& fill)
{
    // SQL Server writes the port behind a comma in the data source: "db1,1433" is split into
    // server "db1" and port "1433". Without a comma the port field is still added, but empty.
    const QString dataSource = ConnStrValue(s, QStringLiteral("Data Source"));
    const qsizetype comma = dataSource.indexOf(u',');
    fill.fields.append(
        {QStringLiteral("cbDbServer"), comma < 0 ? dataSource : dataSource.left(comma)});
    fill.fields.append(
        {QStringLiteral("edDbPort"), comma < 0 ? QString() : dataSource.mid(comma + 1)});
    fill.fields.append({QStringLiteral("edUID"), ConnStrValue(s, QStringLiteral("User Id"))});
    fill.fields.append({QStringLiteral("edPWD"), ConnStrValue(s, QStringLiteral("Password"))});
    fill.fields.append(
        {QStringLiteral("cbDbName"), ConnStrValue(s, QStringLiteral("Initial Catalog"))});
}

void MySqlFieldsFromString(const QString& s, LinkFill& fill)
{
    // MySQL strings carry the port under a key of its own, so the server value needs no splitting
    // as it does for SQL Server.
    fill.fields.append({QStringLiteral("cbDbServer"), ConnStrValue(s, QStringLiteral("Server"))});
    fill.fields.append({QStringLiteral("edDbPort"), ConnStrValue(s, QStringLiteral("Port"))});
    fill.fields.append({QStringLiteral("edUID"), ConnStrValue(s, QStringLiteral("Uid"))});
    fill.fields.append({QStringLiteral("edPWD"), ConnStrValue(s, QStringLiteral("Pwd"))});
    fill.fields.append({QStringLiteral("cbDbName"), ConnStrValue(s, QStringLiteral("Database"))});
}

void OracleFields(const StoredLink& stored, LinkFill& fill)
{
    const QString& s = stored.connectionString;
    // For Oracle the data source is the service name. The schema is taken from the stored value,
    // not from the connection string.
    fill.fields.append(
        {QStringLiteral("edOracleServiceName"), ConnStrValue(s, QStringLiteral("Data Source"))});
    fill.fields.append({QStringLiteral("edUID"), ConnStrValue(s, QStringLiteral("User Id"))});
    fill.fields.append({QStringLiteral("edPWD"), ConnStrValue(s, QStringLiteral("Password"))});
    fill.fields.append({QStringLiteral("cbSchema"), stored.schema});
}

} // namespace

// ---- The connection dialog -----------------------------------------------------------------

QString LinkDatabaseName(const ConnectionFields& f)
{
    const QString& type = f.dbType;
    if (type == kAccess)
        return FileNamePart(f.file.trimmed());
    if (type == kOracle)
        return f.schema;
    if (type == kOdbc)
        return f.dsn.toUpper();
    if (type == kConnStr) {
        // The leftmost key in the text wins, not the first one in the pattern: "Data
        // Source=db1;Initial Catalog=shop" gives "db1". The value ends before the next semicolon,
        // and the keys are matched with exact case.
        static const QRegularExpression re(
            QStringLiteral("(Data Source|Initial Catalog|Database)=([^;]*)"));
        const QRegularExpressionMatch m = re.match(f.connStr);
        // Without a database key the name is the string itself, never with its password.
        return m.hasMatch() ? m.captured(2) : platform::StripConnectionStringPassword(f.connStr);
    }
    return f.database;
}

QString LinkConnectionString(const ConnectionFields& f, const ClientNames& clients)
{
    const QString& type = f.dbType;
    // Each value is quoted separately, so that a semicolon inside a password, for example, is not
    // read as the start of the next key.
    if (type == kOdbc) {
        return QStringLiteral("DSN=") + QuoteOdbcValue(f.dsn) + QStringLiteral(";UID=") +
               QuoteOdbcValue(f.uid) + QStringLiteral(";PWD=") + QuoteOdbcValue(f.pwd);
    }
    if (type == kConnStr)
        return f.connStr;
    if (type == kAccess || type == kSqlServer || type == kMySql || type == kOracle) {
        // Works on a copy because the file is the one field trimmed here; the others reach the
        // builder as typed.
        ConnectionFields fields = f;
        fields.file = f.file.trimmed();
        return WorkbenchConnectionString(fields, clients, true);
    }
    return QString();
}

TConnectionInfo LinkConnectionInfo(const ConnectionFields& f, const ClientNames& clients)
{
    TConnectionInfo info;
    info.dbName = LinkDatabaseName(f);
    info.dbType = StoredDatabaseType(f.dbType);
    info.dbUID = f.uid;
    info.dbPWD = f.pwd;
    // Oracle has no port of its own here and puts its service name in dbHost. For Access, ODBC and
    // raw strings, host and port keep the defaults of TConnectionInfo.
    if (f.dbType == kSqlServer || f.dbType == kMySql) {
        info.dbHost = f.server.trimmed();
        info.dbPort = f.port.trimmed();
    } else if (f.dbType == kOracle) {
        info.dbHost = f.oracleServiceName.trimmed();
    }
    info.dbPath = f.mapPath;
    info.dbPhyPath = f.file;
    info.dbSchema = f.schema;
    info.dbConnStr = LinkConnectionString(f, clients);
    return info;
}

ConnectionCheck CheckLinkInput(const ConnectionFields& f, bool checkDatabase, bool accessFileExists)
{
    using T = MsgDlgType;
    // The first failing check decides both the message and the field that gets the focus, so the
    // order of the tests is the order in which the user is led through the dialog. The type comes
    // first because the later tests depend on it.
    const QString& type = f.dbType;
    if (type.isEmpty())
        return Check(linktexts::SelectType, T::Information, "cbDbType");
    if (type == kAccess && f.file.trimmed().isEmpty())
        return Check(linktexts::SelectDatabase, T::Information, "FileOpenEdit");
    if (type == kOdbc && f.dsn.trimmed().isEmpty())
        return Check(linktexts::SelectDatabase, T::Information, "edDSN");
    if (type == kConnStr && f.connStr.trimmed().isEmpty())
        return Check(linktexts::SelectDatabase, T::Information, "edConnStr");
    if (type == kOracle && f.oracleServiceName.trimmed().isEmpty())
        return Check(linktexts::EnterServiceName, T::Information, "edOracleServiceName");
    const bool server = type == kSqlServer || type == kMySql;
    if (server && f.server.trimmed().isEmpty())
        return Check(linktexts::EnterServer, T::Information, "cbDbServer");
    // The database and the schema are demanded only on request, so an action that needs just the
    // server can pass checkDatabase as false.
    if (checkDatabase && server && f.database.trimmed().isEmpty())
        return Check(linktexts::EnterDatabase, T::Information, "cbDbName");
    if (checkDatabase && type == kOracle && f.schema.trimmed().isEmpty())
        return Check(linktexts::EnterSchema, T::Information, "cbSchema");
    // An empty file name was already answered above, so this error concerns only a name that was
    // typed but not found. It is also the one check that asks for the field's text to be selected.
    if (type == kAccess && !accessFileExists)
        return Check(linktexts::AccessMissing, T::Error, "FileOpenEdit", true);
    // A default ConnectionCheck means that the input passed.
    return {};
}

HistoryEntry LinkHistoryEntry(const ConnectionFields& f)
{
    // Values are trimmed so that the same file, string or server typed with stray blanks does not
    // become a second history entry.
    if (f.dbType == kAccess)
        return {QLatin1String(platform::mru::DialogDbList), f.file.trimmed()};
    if (f.dbType == kConnStr)
        return {QLatin1String(platform::mru::DialogConnStrList), f.connStr.trimmed()};
    if (f.dbType == kSqlServer || f.dbType == kMySql)
        return {QLatin1String(platform::mru::ServerList), f.server.trimmed()};
    return {};
}

StoredLink StoredLinkOf(const BVPLinkDatabase& db)
{
    // Copies the values out of the engine object, so the rules below can work on a plain struct
    // without needing a live BVPLinkDatabase.
    StoredLink s;
    s.databaseType = db.DatabaseType();
    s.connectionString = db.ConnectionString();
    s.host = db.Host();
    s.port = db.Port();
    s.userId = db.UserId();
    s.password = db.Password();
    s.databaseName = db.DatabaseName();
    s.databasePath = db.DatabasePath();
    s.physicalPath = db.PhysicalPath();
    s.schema = db.Schema();
    return s;
}

QString LinkFill::field(const QString& objectName) const
{
    // The first entry with the name wins. A field that was not filled and one filled with an empty
    // text both come back empty, so callers that must tell them apart have to look at fields.
    for (const auto& [name, value] : fields)
        if (name == objectName)
            return value;
    return QString();
}

LinkFill LinkFillFrom(const StoredLink& stored, const QStringList& kinds,
                      const ClientNames& clients)
{
    // The branches test the stored type, not the list entry. A type that matches none of them
    // leaves the kind and the fields empty, and the kind is then settled at the end.
    LinkFill fill;
    const QString& t = stored.databaseType;
    const QString& s = stored.connectionString;
    if (t == dbtype::StoredAccess) {
        fill.kind = kAccess;
        fill.fields = {{QStringLiteral("edMappath"), stored.databasePath},
                       {QStringLiteral("FileOpenEdit"), stored.physicalPath},
                       {QStringLiteral("edPWD"), stored.password}};
    } else if (IsSqlServerType(t)) {
        fill.kind = kSqlServer;
        SqlServerFields(s, fill);
        // IsSqlServerType may accept more than one stored type; the schema field is filled only
        // for this one.
        if (Same(t, dbtype::StoredSqlServer))
            fill.fields.append({QStringLiteral("cbSchema"), stored.schema});
    } else if (Same(t, dbtype::StoredMySql)) {
        fill.kind = kMySql;
        // The separately stored values take precedence. Only when no host was stored are all five
        // fields read from the connection string instead.
        if (!stored.host.isEmpty()) {
            fill.fields = {{QStringLiteral("cbDbServer"), stored.host},
                           {QStringLiteral("edDbPort"), stored.port},
                           {QStringLiteral("edUID"), stored.userId},
                           {QStringLiteral("edPWD"), stored.password},
                           {QStringLiteral("cbDbName"), stored.databaseName}};
        } else {
            MySqlFieldsFromString(s, fill);
        }
    } else if (t == dbtype::StoredOdbc) {
        fill.kind = kOdbc;
        fill.fields = {{QStringLiteral("edDSN"), stored.databaseName},
                       {QStringLiteral("edUID"), stored.userId},
                       {QStringLiteral("edPWD"), stored.password}};
    } else if (t == dbtype::StoredOracle) {
        fill.kind = kOracle;
        OracleFields(stored, fill);
    } else if (t == dbtype::StoredConnStr) {
        // A raw string is shown as a proper server kind when its provider or driver is recognised:
        // "Provider=SQLNCLI11;..." opens as SQL Server with its fields split up.
        const QString provider = ConnStrValue(s, QStringLiteral("Provider"));
        const QString driver = ConnStrValue(s, QStringLiteral("Driver"));
        // A string with extra options stays in the raw text field, because the separate fields
        // have no place for those options and they would be lost on saving.
        const bool raw = HasExtraConnOptions(s);
        if (!raw && (Contains(provider, "SQLOLEDB") || Contains(provider, "SQLNCLI"))) {
            fill.kind = kSqlServer;
            // The empty test on the driver name is needed because every text contains the empty
            // text; without it any driver would be taken for MySQL. MySQL and Oracle must also be
            // offered in kinds, otherwise the string is shown raw.
            SqlServerFields(s, fill);
        } else if (!raw && !clients.mySqlDriverName.isEmpty() &&
                   driver.contains(clients.mySqlDriverName, Qt::CaseInsensitive) &&
                   kinds.contains(kMySql)) {
            fill.kind = kMySql;
            MySqlFieldsFromString(s, fill);
        } else if (!raw && Contains(provider, "OraOLEDB") && kinds.contains(kOracle)) {
            fill.kind = kOracle;
            OracleFields(stored, fill);
        } else {
            fill.kind = kConnStr;
            fill.fields = {{QStringLiteral("edConnStr"), s}};
        }
    }
    // Replaces only the kind; the fields gathered above stay as they are. With an empty kinds
    // list, value(0) yields an empty text rather than failing.
    if (!kinds.contains(fill.kind))
        fill.kind = kinds.value(0);
    return fill;
}

// ---- The linked tables dialog --------------------------------------------------------------

QString LinkDatabaseEntry(const QString& databaseName, const QString& varName,
                          const QString& databaseType)
{
    // Only these two stored types get a readable name; any other type is shown exactly as stored.
    QString type = databaseType;
    if (Same(databaseType, dbtype::StoredAccess))
        type = kAccess;
    else if (Same(databaseType, dbtype::StoredConnStr))
        type = kConnStr;
    return DisplayName(databaseName) + QStringLiteral(" (var: ") + varName +
           QStringLiteral(", type: ") + type + u')';
}

TdbType LinkDatabaseKind(const QString& v, const QString& t)
{
    // The order matters. The product text or the stored type is enough for a match, and ODBC is
    // tested near the end, so a database linked through ODBC whose product text names MySQL is
    // treated as MySQL and gets its quotes.
    if (Contains(v, "MySQL") || Same(t, dbtype::StoredMySql))
        return dbMySQL;
    if (Contains(v, "PostgreSQL") || Same(t, dbtype::StoredPostgreSql))
        return dbPostgreSQL;
    if (Contains(v, "JET") || Contains(v, "ACCESS") || Same(t, dbtype::StoredAccess))
        return dbAccess;
    // Both words are required, since "SQL" alone appears in other product names and "Microsoft"
    // alone says nothing about the server. "Microsoft SQL Server" passes, while a text naming
    // Access has already returned above.
    if (Contains(v, "SQL") && Contains(v, "MICROSOFT"))
        return dbMSSQL;
    if (Contains(v, "Oracle") || Same(t, dbtype::StoredOracle))
        return dbOracle;
    if (Contains(v, "ODBC") || Same(t, dbtype::StoredOdbc))
        return dbODBC;
    return dbOther;
}

void LinkQuoteChars(TdbType kind, QString& start, QString& end)
{
    // Cleared first, so kinds without a case, such as dbODBC and dbOther, end with empty quotes,
    // which UnquoteListedName takes as a sign to leave names alone.
    start.clear();
    end.clear();
    switch (kind) {
    case dbAccess:
    case dbMSSQL:
        start = QStringLiteral("[");
        end = QStringLiteral("]");
        break;
    case dbMySQL:
        start = end = QStringLiteral("`");
        break;
    case dbOracle:
    case dbPostgreSQL:
        start = end = QStringLiteral("\"");
        break;
    default:
        break;
    }
}

QString LinkListingConnectionString(const StoredLink& stored, const QString& sqlServerProvider)
{
    const QString& t = stored.databaseType;
    if (Same(t, dbtype::StoredAccess)) {
        // The file ending picks the provider: "shop.ACCDB" uses ACE in any letter case, and every
        // other ending uses Jet.
        const QString& path = stored.physicalPath;
        QString s = (path.endsWith(QLatin1String(".accdb"), Qt::CaseInsensitive)
                         ? QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=")
                         : QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=")) +
                    QuoteAdoValue(path);
        if (!stored.password.trimmed().isEmpty())
            s += QStringLiteral(";Jet OLEDB:Database Password=") +
                 QuoteAdoValue(stored.password.trimmed());
        return s;
    }
    if (IsSqlServerType(t)) {
        // The stored host is preferred; the connection string is searched only when the host is
        // blank. If neither gives a server, the data source stays empty.
        QString server = stored.host.trimmed();
        if (server.isEmpty()) {
            static const QRegularExpression re(QStringLiteral("(Data Source|Server)=([^;]*)"));
            const QRegularExpressionMatch m = re.match(stored.connectionString);
            if (m.hasMatch())
                server = m.captured(2);
        }
        const QString port = stored.port.trimmed();
        // The port is appended only when it is a whole number, so "db1" with "1433" becomes
        // "db1,1433", and other text is ignored.
        if (platform::IsInteger(port))
            server += u',' + port;
        QString s = QStringLiteral("Provider=") + sqlServerProvider +
                    QStringLiteral(";Persist Security Info=False;Data Source=") +
                    QuoteAdoValue(server) + QStringLiteral(";Initial Catalog=") +
                    QuoteAdoValue(stored.databaseName.trimmed());
        const QString user = stored.userId.trimmed();
        // The user name decides the kind of login: with one, user and password are both written,
        // and without one the stored password is ignored and Windows authentication is requested.
        if (!user.isEmpty())
            s += QStringLiteral(";User Id=") + QuoteAdoValue(user) + QStringLiteral(";Password=") +
                 QuoteAdoValue(stored.password.trimmed());
        else
            s += QStringLiteral(";Trusted_Connection=Yes");
        return s;
    }
    if (t == dbtype::StoredOdbc) {
        // For ODBC links the DSN is read from the stored database name.
        return QStringLiteral("DSN=") + QuoteOdbcValue(stored.databaseName.trimmed()) +
               QStringLiteral(";UID=") + QuoteOdbcValue(stored.userId.trimmed()) +
               QStringLiteral(";PWD=") + QuoteOdbcValue(stored.password.trimmed());
    }
    if (t == dbtype::StoredConnStr)
        return stored.connectionString;
    return QString();
}

QString UnquoteListedName(const QString& name, const QString& quoteStart, const QString& quoteEnd)
{
    if (quoteStart.isEmpty() || quoteEnd.isEmpty())
        return name;
    // The length test protects names shorter than both quotes together: a single "`" starts and
    // ends with the quote, yet has no inside to cut out.
    if (name.size() < quoteStart.size() + quoteEnd.size() || !name.startsWith(quoteStart) ||
        !name.endsWith(quoteEnd))
        return name;
    QString inner = name.mid(quoteStart.size(), name.size() - quoteStart.size() - quoteEnd.size());
    // Only the closing quote is doubled inside a quoted name, so "[a]]b]" is first cut to "a]]b"
    // and then becomes "a]b".
    inner.replace(quoteEnd + quoteEnd, quoteEnd);
    return inner;
}

QString ProposeLinkTableName(const QString& table, const NameTaken& taken)
{
    if (!taken(table))
        return table;
    // Numbering starts at 2 because the plain name counts as the first: with "Orders" and
    // "Orders2" taken, the result is "Orders3". The loop ends only when taken returns false, so
    // the callback must eventually accept a name.
    for (int n = 2;; ++n) {
        const QString name = table + QString::number(n);
        if (!taken(name))
            return name;
    }
}

int CheckTickedRows(const QList<TickedRow>& rows, const NameTaken& projectHas, QString& message)
{
    // Cleared up front, so a message left from an earlier check does not survive when all rows
    // pass.
    message.clear();
    QStringList seen;
    for (int i = 0; i < rows.size(); ++i) {
        // The trimmed name is what gets checked and remembered, so "Orders" followed by " orders "
        // is reported as a duplicate at index 1.
        const QString name = rows[i].name.trimmed();
        if (name.isEmpty()) {
            message =
                QStringLiteral("Please enter Linked Table Name for '") + rows[i].table + u'\'';
            return i;
        }
        // The project is asked before the other rows, so a name that clashes with both is reported
        // as already existing in the project.
        if (projectHas(name)) {
            message = QStringLiteral("The table name '") + name +
                      QStringLiteral("' already exists in the project.");
            return i;
        }
        if (seen.contains(name, Qt::CaseInsensitive)) {
            message = QStringLiteral("The table name '") + name +
                      QStringLiteral("' is given to another ticked table.");
            return i;
        }
        seen << name;
    }
    return -1;
}

QString RemoveBlockedMessage(const QStringList& tables)
{
    // A single table is worded without a number, "table is"; three tables give "3 tables are",
    // followed by their names.
    const QString count = tables.size() == 1
                              ? QStringLiteral("table is")
                              : QString::number(tables.size()) + QStringLiteral(" tables are");
    return QStringLiteral("The database cannot be removed since the following ") + count +
           QStringLiteral(" linked to it: ") + tables.join(QStringLiteral(", "));
}

} // namespace brimvale::database
