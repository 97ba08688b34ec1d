/*
 * Reads ADO and ODBC connection strings into pairs and turns them into the parameters of a Qt SQL
 * driver. ToQtSqlConnection parses the text and routes it by Provider, then Driver, then DSN: to
 * Qt's own PostgreSQL, MySQL or SQLite driver, or to ODBC, where the string is written anew with
 * its values quoted. The builders return false with a message in error, and params is to be used
 * only after true. The password functions use the same parser, whose pairs keep their offsets, so
 * that they can cut or mask in the original text.
 */
#include "platform/ConnectionString.h"

#include "platform/OdbcInventory.h"

#include <QDir>

#include <algorithm>

namespace brimvale::platform
{

namespace
{

const QString kMask = QStringLiteral("****");

// ODBC driver names used when no list of installed drivers is given.
const QString kSqlServerOdbcDriver = QStringLiteral("ODBC Driver 18 for SQL Server");
const QString kAccessOdbcDriver = QStringLiteral("Microsoft Access Driver (*.mdb, *.accdb)");
const QString kOracleOdbcDriver = QStringLiteral("Oracle");

// Both quoting functions put such a value in delimiters, which keeps its outer blanks part of it.
// The empty test comes first because front and back need at least one character.
bool HasEdgeBlanks(const QString& value)
{
    return !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
}

bool Contains(const QString& text, const char* word)
{
    return text.contains(QLatin1String(word), Qt::CaseInsensitive);
}

QString OdbcOptions()
{
    return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kConnectTimeoutSeconds);
}

// The first installed ODBC driver whose name contains one of words.
QString FindDriver(const QStringList& drivers, std::initializer_list<const char*> words)
{
    // The words are in order of preference, which outranks the order of the installed drivers:
    // with "FreeTDS" before "SQL Server", a FreeTDS driver is taken even when a Microsoft driver
    // is listed first. No match gives an empty string.
    for (const char* word : words) {
        for (const QString& d : drivers) {
            if (Contains(d, word))
                return d;
        }
    }
    return QString();
}

// Makes a relative file absolute against the base folder and cleans it: "../data/app.db" in
// "/work/proj" becomes "/work/data/app.db". An absolute file, or one without a base folder, is
// only trimmed.
QString Resolved(const QString& file, const QString& baseFolder)
{
    const QString f = file.trimmed();
    if (f.isEmpty() || baseFolder.isEmpty() || !QDir::isRelativePath(f))
        return f;
    return QDir::cleanPath(QDir(baseFolder).filePath(f));
}

// The pairs written back as an ODBC string, keys trimmed, values quoted where needed.
QString OdbcString(const QList<ConnStrPair>& pairs)
{
    QStringList parts;
    for (const ConnStrPair& p : pairs) {
        const QString key = p.key.trimmed();
        // The driver name is put in braces in any case, other values only when they need it. The
        // parser has removed the original delimiters, so they have to be restored here.
        const bool isDriver = key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0;
        parts << key + u'=' +
                     (isDriver ? OdbcDriverValue(p.value.trimmed()) : QuoteOdbcValue(p.value));
    }
    return parts.join(u';');
}

// Whether the pairs open a database of the SQLite ODBC driver (named, or through a data source)
// without a "Timeout" of their own or of the data source.
bool SqliteOdbcWithoutTimeout(const QList<ConnStrPair>& pairs)
{
    if (HasKey(pairs, "Timeout"))
        return false;
    if (HasKey(pairs, "Driver"))
        return Contains(LookupValue(pairs, {"Driver"}), "SQLite");
    const QString dsn = LookupValue(pairs, {"DSN"});
    if (dsn.isEmpty())
        return false;
    // Under this registry key, "ODBC Data Sources" maps a data source name to its driver name, and
    // a subkey named after the data source holds its settings. Hence the two reads: one for the
    // driver, one for its Timeout.
    const QString odbcIni = QStringLiteral("SOFTWARE\\ODBC\\ODBC.INI\\");
    return Contains(ReadLocalMachineString(odbcIni + QStringLiteral("ODBC Data Sources"), dsn),
                    "SQLite") &&
           ReadLocalMachineString(odbcIni + dsn, QStringLiteral("Timeout")).isEmpty();
}

bool OdbcParams(QList<ConnStrPair> pairs, const QtSqlTranslation& how,
                QtSqlConnectionParams& params, QString& error)
{
    const QString portText = LookupValue(pairs, {"Port"});
    int port = -1;
    // The port is only checked here; its text stays in the pairs and reaches the driver from
    // there.
    if (!portText.trimmed().isEmpty() && !ReadPort(portText, -1, port, error))
        return false;
    // A relative SQLite file of the SQLite ODBC driver is resolved like any other project file.
    if (Contains(LookupValue(pairs, {"Driver"}), "SQLite") && !how.baseFolder.isEmpty()) {
        // The pairs were passed by value, so the new path and the added Timeout do not reach the
        // caller's list.
        for (ConnStrPair& p : pairs) {
            if (p.key.trimmed().compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0)
                p.value = Resolved(p.value, how.baseFolder);
        }
    }
    // The SQLite ODBC driver waits 100 seconds for a locked database unless told otherwise.
    if (SqliteOdbcWithoutTimeout(pairs)) {
        ConnStrPair timeout;
        timeout.key = QStringLiteral("Timeout");
        timeout.value = QString::number(kSqliteBusyTimeoutMs);
        pairs << timeout;
    }
    // Qt's ODBC driver puts "FILEDSN=" before a text holding ".dsn", uses a text holding
    // "DRIVER=" or "SERVER=" as the whole connection string and puts "DSN=" before any other;
    // user and password stay out of its hands, because it would append them unquoted.
    const QString full = OdbcString(pairs);
    if (full.contains(QLatin1String(".dsn"), Qt::CaseInsensitive)) {
        error = QStringLiteral("An ODBC connection string holding \".dsn\" cannot be opened.");
        return false;
    }
    params = QtSqlConnectionParams();
    params.driver = QStringLiteral("QODBC");
    params.options = OdbcOptions();
    // Like Qt's own test this looks at the whole text and not at the keys: "DSN=Sales;Server=db1"
    // is handed over as it is, with its "DSN=".
    if (full.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
        full.contains(QLatin1String("SERVER="), Qt::CaseInsensitive)) {
        params.database = full;
        return true;
    }
    QList<ConnStrPair> rest;
    QString dsn;
    bool dsnSeen = false;
    // Only the first DSN is taken out; everything else keeps its order behind it.
    for (const ConnStrPair& p : pairs) {
        if (!dsnSeen && p.key.trimmed().compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0) {
            dsn = p.value;
            dsnSeen = true;
        } else {
            rest << p;
        }
    }
    // An MSDASQL string can get here with neither key; ToQtSqlConnection itself calls this
    // function only when one of them is present.
    if (!dsnSeen) {
        error = QStringLiteral("The connection string names neither a DSN nor a Driver.");
        return false;
    }
    // The data source goes first and without its key, since Qt puts "DSN=" before the text:
    // "UID=sa;DSN=Sales" becomes "Sales;UID=sa" and is opened as "DSN=Sales;UID=sa".
    params.database = QuoteOdbcValue(dsn);
    if (!rest.isEmpty())
        params.database += u';' + OdbcString(rest);
    return true;
}

bool NativeParams(const QList<ConnStrPair>& pairs, const QString& driver,
                  QtSqlConnectionParams& params, QString& error)
{
    const QString portText = LookupValue(pairs, {"Port"});
    int port = -1;
    // Without a port the value stays -1, which tells Qt to use the driver's default.
    if (!ReadPort(portText, -1, port, error))
        return false;
    params = QtSqlConnectionParams();
    params.driver = driver;
    // Each setting goes into a field of its own and not into a connection string, so no value is
    // quoted here. Several spellings of a key are accepted; the one that stands first in the
    // string counts.
    params.host = LookupValue(pairs, {"Server", "Servername", "Host"}).trimmed();
    params.port = port;
    params.database = LookupValue(pairs, {"Database", "Dbname"});
    params.user = LookupValue(pairs, {"Uid", "User", "Username", "User Id"});
    params.password = LookupValue(pairs, {"Pwd", "Password"});
    params.options = NativeConnectOptions(driver);
    return true;
}

bool SqliteParams(const QString& file, const QtSqlTranslation& how, QtSqlConnectionParams& params,
                  QString& error)
{
    params = QtSqlConnectionParams();
    params.driver = QStringLiteral("QSQLITE");
    params.database = Resolved(file, how.baseFolder);
    // Tested after trimming, so a file name of blanks is refused too. SQLite would take an empty
    // name as a request for a temporary database and open it without an error.
    if (params.database.isEmpty()) {
        error = QStringLiteral("No SQLite database file is given.");
        return false;
    }
    return true;
}

// An OLE DB provider string, opened through the matching ODBC driver.
bool ProviderParams(const QList<ConnStrPair>& pairs, const QString& provider,
                    const QtSqlTranslation& how, QtSqlConnectionParams& params, QString& error)
{
    // Provider names are matched by a part of them, because they often end in a version:
    // "SQLNCLI11" and "Microsoft.ACE.OLEDB.12.0" are both recognised. Only "SQLite" must match as
    // a whole.
    auto has = [&](const char* word) { return Contains(provider, word); };
    if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        // Two lookups instead of one with both keys, so that "Data Source" wins wherever it stands
        // in the string.
        QString file = LookupValue(pairs, {"Data Source"});
        if (file.isEmpty())
            file = LookupValue(pairs, {"Database"});
        return SqliteParams(file, how, params, error);
    }
    if (has("MSDASQL")) {
        // The ODBC provider wraps an ODBC string; its own names of the data source and the
        // account become the ODBC keys.
        QList<ConnStrPair> odbc;
        // Each pair is a copy, so renaming its key leaves the caller's pairs alone. Provider is
        // dropped because it means nothing to an ODBC driver.
        for (ConnStrPair p : pairs) {
            const QString key = p.key.trimmed();
            if (key.compare(QLatin1String("Provider"), Qt::CaseInsensitive) == 0)
                continue;
            if (key.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
                p.key = QStringLiteral("DSN");
            else if (key.compare(QLatin1String("User ID"), Qt::CaseInsensitive) == 0)
                p.key = QStringLiteral("UID");
            else if (key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
                p.key = QStringLiteral("PWD");
            odbc << p;
        }
        return OdbcParams(odbc, how, params, error);
    }
    const QString dataSource = LookupValue(pairs, {"Data Source"});
    ServerTarget t;
    t.user = LookupValue(pairs, {"User Id", "Uid"});
    t.password = LookupValue(pairs, {"Password", "Pwd"});
    if (has("SQLOLEDB") || has("SQLNCLI") || has("MSOLEDBSQL")) {
        // SQL Server writes the port after a comma: "db1,1444" gives host "db1" and port "1444".
        // Without a comma the port stays empty and OdbcKindConnection uses 1433.
        const qsizetype comma = dataSource.indexOf(u',');
        t.host = comma < 0 ? dataSource : dataSource.left(comma);
        t.port = comma < 0 ? QString() : dataSource.mid(comma + 1);
        t.database = LookupValue(pairs, {"Initial Catalog", "Database"});
        return OdbcKindConnection(OdbcKind::SqlServer, t, how, params, error);
    }
    if (has("OraOLEDB") || has("MSDAORA")) {
        // For Oracle the data source is a service name; it travels in host and ends up as DBQ.
        t.host = dataSource;
        return OdbcKindConnection(OdbcKind::Oracle, t, how, params, error);
    }
    if (has("Microsoft.Jet") || has("Microsoft.ACE")) {
        t.database = dataSource;
        // Replaces the account password read above: an Access file is opened with its database
        // password, and OdbcKindConnection writes no user for it.
        t.password = LookupValue(pairs, {"Jet OLEDB:Database Password"});
        return OdbcKindConnection(OdbcKind::Access, t, how, params, error);
    }
    error = QStringLiteral("The OLE DB provider '%1' is not supported.").arg(provider);
    return false;
}

} // namespace

// ---- Reading -------------------------------------------------------------------------------

QList<ConnStrPair> ParseConnectionString(const QString& text)
{
    // The pairs keep their order and duplicates, with offsets into text; valueEnd is the index of
    // the closing ";" or the length of the text. In "Server=db1;Pwd={a;b}}c}" the second pair has
    // the value "a;b}c" with valueStart 15 and valueEnd 23: the offsets span the delimiters, while
    // the value is without them and with "}}" read as "}".
    QList<ConnStrPair> pairs;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype semi = text.indexOf(u';', i);
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0)
            break; // nothing more that reads as a pair
        if (semi >= 0 && semi < eq) {
            i = semi + 1; // a piece without "=" is skipped
            continue;
        }
        ConnStrPair pair;
        pair.start = i;
        pair.key = text.mid(i, eq - i);
        pair.valueStart = eq + 1;
        qsizetype k = eq + 1;
        while (k < n && text[k].isSpace())
            ++k;
        const QChar open = k < n ? text[k] : QChar();
        // Stays at the end of the text when a delimiter is never closed: in "Pwd={ab;Server=x" the
        // rest, "ab;Server=x", belongs to the value, so masking covers it as well.
        qsizetype end = n;
        if (open == u'{' || open == u'"' || open == u'\'') {
            const QChar close = open == u'{' ? QChar(u'}') : open;
            qsizetype j = k + 1;
            bool closed = false;
            while (j < n) {
                if (text[j] == close) {
                    if (j + 1 < n && text[j + 1] == close) {
                        pair.value += close;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                pair.value += text[j++];
            }
            if (closed) {
                // Anything between the closing delimiter and the next ";" cannot be read.
                const qsizetype next = text.indexOf(u';', j);
                end = next < 0 ? n : next;
            }
        } else {
            const qsizetype next = text.indexOf(u';', eq + 1);
            end = next < 0 ? n : next;
            pair.value = text.mid(eq + 1, end - eq - 1);
        }
        pair.valueEnd = end;
        pair.raw = text.mid(i, end - i).trimmed();
        // A piece such as "=x" has no key to be found by and is dropped.
        if (!pair.key.trimmed().isEmpty())
            pairs.append(pair);
        i = end + 1;
    }
    return pairs;
}

// The first pair in the string that matches any of the keys wins; the order of keys gives no
// preference. A missing key and an empty value both come back empty, so HasKey is needed to tell
// them apart.
QString LookupValue(const QList<ConnStrPair>& pairs, std::initializer_list<const char*> keys)
{
    for (const ConnStrPair& p : pairs) {
        const QString k = p.key.trimmed();
        for (const char* key : keys) {
            if (k.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
                return p.value;
        }
    }
    return QString();
}

bool HasKey(const QList<ConnStrPair>& pairs, const char* key)
{
    return std::any_of(pairs.begin(), pairs.end(), [key](const ConnStrPair& p) {
        return p.key.trimmed().compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
    });
}

QString ConnectionStringValue(const QString& connStr, const QString& key)
{
    for (const ConnStrPair& p : ParseConnectionString(connStr)) {
        if (p.key.trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return p.value;
    }
    return QString();
}

// ---- Passwords -----------------------------------------------------------------------------

bool IsPasswordKey(const QString& key)
{
    // Case and extra blanks do not matter, and the ending is enough: "Jet OLEDB:Database Password"
    // counts as well as "PWD".
    const QString name = key.simplified().toLower();
    return name == QLatin1String("pwd") || name.endsWith(QLatin1String("password"));
}

QString StripConnectionStringPassword(const QString& connectionString)
{
    QString s = connectionString;
    const QList<ConnStrPair> pairs = ParseConnectionString(connectionString);
    // From the end, so the offsets of the pairs before stay right.
    for (auto it = pairs.crbegin(); it != pairs.crend(); ++it) {
        if (!IsPasswordKey(it->key))
            continue;
        qsizetype from = it->start;
        qsizetype to = it->valueEnd;
        // Compared with the current length, not the original one. In "Server=a;Pwd=x;Password=y"
        // the last pair goes first with the ";" before it; then "Pwd=x" is itself the last pair
        // and takes its leading ";" along, which leaves "Server=a".
        if (to < s.size())
            ++to; // its ";"
        else if (from > 0)
            --from; // the ";" before the last pair
        s.remove(from, to - from);
    }
    return s.trimmed().isEmpty() ? QString() : s;
}

QString MaskConnectionStringPassword(const QString& connectionString)
{
    QString s = connectionString;
    const QList<ConnStrPair> pairs = ParseConnectionString(connectionString);
    // From the end again, since the mask changes the length. The whole span is replaced,
    // delimiters included: "Pwd={a;b}" becomes "Pwd=****", and an empty password gets the mask
    // too.
    for (auto it = pairs.crbegin(); it != pairs.crend(); ++it) {
        if (IsPasswordKey(it->key))
            s.replace(it->valueStart, it->valueEnd - it->valueStart, kMask);
    }
    return s;
}

QStringList ConnectionStringSecrets(const QString& connectionString)
{
    QStringList secrets;
    auto add = [&secrets](const QString& s) {
        if (!s.isEmpty() && !secrets.contains(s))
            secrets << s;
    };
    for (const ConnStrPair& p : ParseConnectionString(connectionString)) {
        if (!IsPasswordKey(p.key))
            continue;
        add(p.value);
        // A message may repeat the password either way, so both the plain value and its form in
        // the string are listed: for "Pwd={a}}b}" these are "a}b" and "{a}}b}". When both are the
        // same, add keeps one.
        add(connectionString.mid(p.valueStart, p.valueEnd - p.valueStart).trimmed());
    }
    return secrets;
}

QString MaskSecrets(const QString& message, const QStringList& secrets)
{
    QStringList sorted;
    // Empty secrets must go, because replacing an empty string would insert the mask between all
    // characters.
    for (const QString& s : secrets) {
        if (!s.isEmpty())
            sorted << s;
    }
    // Longest first, so a secret contained in another cannot spoil it: with "abc" replaced before
    // "abc123", the message would keep "****123".
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString text = message;
    for (const QString& s : sorted)
        text.replace(s, kMask);
    return text;
}

// ---- Writing -------------------------------------------------------------------------------

QString QuoteAdoValue(const QString& value)
{
    // A leading brace is quoted too: the one reader of both syntaxes takes it as a delimiter.
    const bool needs = value.contains(u';') || value.startsWith(u'"') || value.startsWith(u'\'') ||
                       value.startsWith(u'{') || HasEdgeBlanks(value);
    if (!needs)
        return value;
    // A delimiter that the value does not contain needs no doubling: a;"b is written as 'a;"b'.
    // Only a value holding both kinds gets double quotes with the inner ones doubled, which
    // ParseConnectionString turns back into single ones.
    if (!value.contains(u'"'))
        return u'"' + value + u'"';
    if (!value.contains(u'\''))
        return u'\'' + value + u'\'';
    QString inner = value;
    inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QString QuoteOdbcValue(const QString& value)
{
    static const QString special = QStringLiteral("[]{}(),;?*=!@");
    // A leading quote is braced too: the one reader of both syntaxes takes it as a delimiter.
    const bool needs =
        HasEdgeBlanks(value) || value.startsWith(u'"') || value.startsWith(u'\'') ||
        std::any_of(value.begin(), value.end(), [](QChar c) { return special.contains(c); });
    if (!needs)
        return value;
    // Within braces only "}" can end the value, so it alone is doubled: "p}w" becomes "{p}}w}".
    QString inner = value;
    inner.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + inner + u'}';
}

QString OdbcPair(const QString& key, const QString& value)
{
    return key + u'=' + QuoteOdbcValue(value);
}

// Braces the name even when QuoteOdbcValue would leave it bare, as with "ODBC Driver 18 for SQL
// Server".
QString OdbcDriverValue(const QString& name)
{
    QString inner = name;
    inner.replace(QStringLiteral("}"), QStringLiteral("}}"));
    return u'{' + inner + u'}';
}

// ---- Ports ---------------------------------------------------------------------------------

QString PortError(const QString& portText)
{
    const QString p = portText.trimmed();
    if (p.isEmpty())
        return QString();
    // The characters are checked before the range, so each mistake gets its own message: "12a" is
    // not an integer, "70000" is out of range. Only the digits 0 to 9 count, not those of other
    // scripts.
    bool digitsOnly = true;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        const bool sign = i == 0 && c == u'-' && p.size() > 1; // read, then out of range
        digitsOnly = digitsOnly && (sign || (c >= u'0' && c <= u'9'));
    }
    if (!digitsOnly)
        return QStringLiteral("Port number is not a valid integer");
    bool ok = false;
    const qlonglong value = p.toLongLong(&ok);
    // A number too long for 64 bits fails the conversion and is reported as out of range as well.
    if (!ok || value < 1 || value > 65535)
        return QStringLiteral("Port number must be from 1 to 65535");
    return QString();
}

// Empty text is no error and gives defaultPort, which callers set to -1 or 1433. On failure port
// is left as it was and error names the text; on success error is not touched, so a caller has to
// go by the result.
bool ReadPort(const QString& portText, int defaultPort, int& port, QString& error)
{
    const QString p = portText.trimmed();
    if (p.isEmpty()) {
        port = defaultPort;
        return true;
    }
    // A port is digits only; a sign is not part of one.
    QString message = p.front() == u'+' || p.front() == u'-'
                          ? QStringLiteral("Port number is not a valid integer")
                          : PortError(p);
    if (!message.isEmpty()) {
        error = message + QStringLiteral(": \"%1\".").arg(p);
        return false;
    }
    // The conversion cannot fail here, because PortError has let only 1 to 65535 through.
    port = p.toInt();
    return true;
}

// ---- QtSql ---------------------------------------------------------------------------------

QString NativeConnectOptions(const QString& qtDriver)
{
    // Each driver has its own name for the connection timeout. For a driver not named here, such
    // as QSQLITE, the options stay empty.
    if (qtDriver == QLatin1String("QPSQL"))
        return QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSeconds);
    if (qtDriver == QLatin1String("QMYSQL"))
        return QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(kConnectTimeoutSeconds);
    if (qtDriver == QLatin1String("QODBC"))
        return OdbcOptions();
    return QString();
}

QString OdbcKindName(OdbcKind kind)
{
    switch (kind) {
    case OdbcKind::SqlServer:
        return QStringLiteral("Microsoft SQL Server");
    case OdbcKind::Oracle:
        return QStringLiteral("Oracle");
    case OdbcKind::Access:
        return QStringLiteral("Microsoft Access");
    }
    return QString();
}

bool OdbcKindConnection(OdbcKind kind, const ServerTarget& t, const QtSqlTranslation& how,
                        QtSqlConnectionParams& params, QString& error)
{
    QString driver;
    // A given list of installed drivers is binding: when nothing in it matches, the call fails
    // below. The fixed names serve only when no list is given at all.
    switch (kind) {
    case OdbcKind::SqlServer:
        driver = how.odbcDrivers ? FindDriver(*how.odbcDrivers, {"FreeTDS", "SQL Server"})
                                 : kSqlServerOdbcDriver;
        break;
    case OdbcKind::Oracle:
        driver = how.odbcDrivers ? FindDriver(*how.odbcDrivers, {"Oracle"}) : kOracleOdbcDriver;
        break;
    case OdbcKind::Access:
        driver = how.odbcDrivers ? FindDriver(*how.odbcDrivers, {"MDBTools", "Access"})
                                 : kAccessOdbcDriver;
        break;
    }
    if (driver.isEmpty()) {
        error = QStringLiteral("No driver for %1 is installed.").arg(OdbcKindName(kind));
        return false;
    }
    QList<QPair<QString, QString>> pairs;
    switch (kind) {
    case OdbcKind::SqlServer: {
        if (t.host.trimmed().isEmpty()) {
            error = QStringLiteral("No server name is given.");
            return false;
        }
        int port = 0;
        if (!ReadPort(t.port, 1433, port, error))
            return false;
        // FreeTDS takes the port as a key of its own, Microsoft's driver after a comma in Server.
        // The comma makes OdbcPair add braces, so host "db1" without a port is written as
        // "Server={db1,1433}".
        if (Contains(driver, "FreeTDS")) {
            pairs = {{QStringLiteral("Server"), t.host.trimmed()},
                     {QStringLiteral("Port"), QString::number(port)},
                     {QStringLiteral("ClientCharset"), QStringLiteral("UTF-8")}};
        } else {
            pairs = {{QStringLiteral("Server"), t.host.trimmed() + u',' + QString::number(port)}};
        }
        pairs.append({QStringLiteral("Database"), t.database.trimmed()});
        // Without a user the connection uses the Windows account, and a given password is left
        // out.
        if (t.user.trimmed().isEmpty()) {
            pairs.append({QStringLiteral("Trusted_Connection"), QStringLiteral("Yes")});
        } else {
            pairs.append({QStringLiteral("UID"), t.user.trimmed()});
            pairs.append({QStringLiteral("PWD"), t.password});
        }
        break;
    }
    case OdbcKind::Oracle:
        if (t.host.trimmed().isEmpty()) {
            error = QStringLiteral("No Oracle service name is given.");
            return false;
        }
        pairs = {{QStringLiteral("DBQ"), t.host.trimmed()},
                 {QStringLiteral("UID"), t.user.trimmed()},
                 {QStringLiteral("PWD"), t.password}};
        break;
    case OdbcKind::Access:
        if (t.database.trimmed().isEmpty()) {
            error = QStringLiteral("No Access database file is given.");
            return false;
        }
        pairs = {{QStringLiteral("DBQ"), Resolved(t.database, how.baseFolder)},
                 {QStringLiteral("PWD"), t.password}};
        break;
    }
    params = QtSqlConnectionParams();
    params.driver = QStringLiteral("QODBC");
    params.options = OdbcOptions();
    params.database = QStringLiteral("Driver=") + OdbcDriverValue(driver);
    // Empty values are left out, so an Access file without a password gets no PWD. With the
    // default driver, host "db1", database "Shop", user "sa" and password "p;1" the result is
    // "Driver={ODBC Driver 18 for SQL Server};Server={db1,1433};Database=Shop;UID=sa;PWD={p;1}".
    for (const auto& [key, value] : pairs) {
        if (!value.isEmpty())
            params.database += u';' + OdbcPair(key, value);
    }
    return true;
}

bool ToQtSqlConnection(const QString& connStr, QtSqlConnectionParams& params, QString& error,
                       const QtSqlTranslation& how)
{
    // The helpers only write error when they fail, so a message from an earlier call is cleared
    // here.
    error.clear();
    const QList<ConnStrPair> pairs = ParseConnectionString(connStr);
    const QString provider = LookupValue(pairs, {"Provider"}).trimmed();
    // A provider decides alone, even when the string also holds a Driver or DSN.
    if (!provider.isEmpty())
        return ProviderParams(pairs, provider, how, params, error);
    const QString driver = LookupValue(pairs, {"Driver"});
    if (!driver.isEmpty()) {
        // Only with nativeDrivers set do these three go to Qt's own drivers; otherwise, and for
        // any other driver name, the string goes through ODBC.
        if (how.nativeDrivers) {
            if (Contains(driver, "PostgreSQL") || Contains(driver, "psqlODBC"))
                return NativeParams(pairs, QStringLiteral("QPSQL"), params, error);
            if (Contains(driver, "MySQL") || Contains(driver, "MariaDB"))
                return NativeParams(pairs, QStringLiteral("QMYSQL"), params, error);
            if (Contains(driver, "SQLite"))
                return SqliteParams(LookupValue(pairs, {"Database"}), how, params, error);
        }
        return OdbcParams(pairs, how, params, error);
    }
    if (HasKey(pairs, "DSN"))
        return OdbcParams(pairs, how, params, error);
    error = QStringLiteral("The connection string names neither a DSN nor a Driver.");
    return false;
}

} // namespace brimvale::platform
