/*
 * Works out which database product is in use from free-form version and type texts, picks the
 * quote characters for its identifiers, and normalizes folder paths and stored type names.
 * GetDbType yields the TdbType that GetSQLQuote turns into an opening and closing quote, and
 * QuotedName and UnquotedName take that pair to wrap a name or undo the wrapping. CleanPath builds
 * on RemoveEnclosingQuotes and IsAbsolutePath. The functions keep no state between calls apart
 * from constant regular expressions, so results depend on the arguments alone.
 */
#include "platform/DbKinds.h"

#include <QRegularExpression>

namespace brimvale::platform
{

namespace
{

bool Has(const QString& text, const char* word)
{
    return text.contains(QLatin1String(word), Qt::CaseInsensitive);
}

bool Is(const QString& text, const char* word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Shared by the four kind tests: the page's choice wins, then the connected database's type.
bool KindTest(const QString& selectedType, const char* listText, int databaseCount,
              bool hasDatabase, const QString& databaseType, bool containment)
{
    // An exact, case-sensitive match is enough even with no database connected. A different
    // selection does not rule the kind out: the connected database's type is still tested below.
    if (selectedType == QLatin1String(listText))
        return true;
    if (databaseCount < 1 || !hasDatabase)
        return false;
    return containment ? Has(databaseType, listText) : Is(databaseType, listText);
}

} // namespace

// The first match wins, so the order matters: a version text such as "MySQL ODBC" gives dbMySQL
// because the ODBC test comes last. The version text is searched for a word, while the type must
// equal the word, both ignoring case.
TdbType GetDbType(int databaseCount, const QString& databaseVersion, const QString& databaseType)
{
    if (databaseCount < 1)
        return dbOther;
    const QString& p = databaseVersion;
    const QString& t = databaseType;
    if (Has(p, "MySQL") || Has(p, "MariaDB") || Is(t, "MySQL"))
        return dbMySQL;
    if (Has(p, "PostgreSQL") || Is(t, "PostgreSQL"))
        return dbPostgreSQL;
    if (Has(p, "JET") || Has(p, "ACCESS") || Is(t, "ACCESS"))
        return dbAccess;
    if (Has(p, "SQL") && Has(p, "MICROSOFT"))
        return dbMSSQL;
    if (Has(p, "Oracle") || Is(t, "Oracle"))
        return dbOracle;
    if (Has(p, "ODBC") || Is(t, "ODBC"))
        return dbODBC;
    return dbOther;
}

bool IsMySQL(const QString& selectedType, int databaseCount, bool hasDatabase,
             const QString& databaseType)
{
    return KindTest(selectedType, "MySQL", databaseCount, hasDatabase, databaseType, false);
}

bool IsPostgreSQL(const QString& selectedType, int databaseCount, bool hasDatabase,
                  const QString& databaseType)
{
    return KindTest(selectedType, "PostgreSQL", databaseCount, hasDatabase, databaseType, false);
}

bool IsOracle(const QString& selectedType, int databaseCount, bool hasDatabase,
              const QString& databaseType)
{
    return KindTest(selectedType, "Oracle", databaseCount, hasDatabase, databaseType, false);
}

bool IsMSSQL(const QString& selectedType, int databaseCount, bool hasDatabase,
             const QString& databaseType)
{
    // Containment lets a type with text around the name, such as a trailing release, still count.
    return KindTest(selectedType, "Microsoft SQL Server", databaseCount, hasDatabase, databaseType,
                    true);
}

void GetSQLQuote(const QString& sqlQuote, TdbType dbType, QString& start, QString& end)
{
    auto set = [&](const QString& s, const QString& e) {
        start = s;
        end = e;
    };
    const QString bracketOpen = QStringLiteral("["), bracketClose = QStringLiteral("]");
    const QString dq = QStringLiteral("\""), sq = QStringLiteral("'"), bq = QStringLiteral("`");
    // A quote style named in sqlQuote overrides the database kind; the kind decides only when none
    // of these words occurs.
    if (Has(sqlQuote, "Bracket"))
        return set(bracketOpen, bracketClose);
    if (Has(sqlQuote, "Double"))
        return set(dq, dq);
    if (Has(sqlQuote, "Single"))
        return set(sq, sq);
    if (Has(sqlQuote, "Back"))
        return set(bq, bq);
    if (Has(sqlQuote, "None"))
        return set(QString(), QString());
    switch (dbType) {
    case dbAccess:
    case dbMSSQL:
        return set(bracketOpen, bracketClose);
    case dbMySQL:
        return set(bq, bq);
    case dbOracle:
    case dbPostgreSQL:
        return set(dq, dq);
    case dbMSSQLCE:
    case dbODBC:
    case dbOther:
        break;
    }
    set(QString(), QString());
}

QString QuotedName(const QString& name, const QString& quoteStart, const QString& quoteEnd)
{
    // With identical quotes only the first character is used, on both sides, and doubled inside:
    // a"b becomes "a""b".
    if (!quoteEnd.isEmpty() && quoteStart == quoteEnd) {
        const QString q = quoteEnd.left(1);
        QString inner = name;
        inner.replace(q, q + q);
        return q + inner + q;
    }
    QString inner = name;
    // Only the closing quote is doubled, so a]b becomes [a]]b] and an inner "[" stays single. The
    // check matters because replacing an empty string would insert text between the characters.
    if (!quoteEnd.isEmpty())
        inner.replace(quoteEnd, quoteEnd + quoteEnd);
    return quoteStart + inner + quoteEnd;
}

QString UnquotedName(const QString& name, const QString& quoteStart, const QString& quoteEnd)
{
    // Each quote is compared with a single character, so a name not wrapped in exactly this pair
    // comes back untouched; [a]]b] gives a]b.
    if (name.left(1) != quoteStart || name.right(1) != quoteEnd)
        return name;
    // A lone character cannot be both the opening and the closing quote.
    if (name.size() < 2)
        return name;
    QString inner = name.mid(1, name.size() - 2);
    if (quoteEnd.isEmpty())
        return inner;
    // Equal quotes or a bracket pair: either way the doubled closing quote turns into one.
    inner.replace(quoteEnd + quoteEnd, quoteEnd);
    return inner;
}

// Reads one quoted value from the start of the text: 'it''s' x gives it's. Text that does not
// start with the quote, or never closes it, is returned whole, opening quote included.
QString RemoveEnclosingQuotes(const QString& text, QChar quote)
{
    if (!text.startsWith(quote))
        return text;
    QString result;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] != quote) {
            result += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == quote) {
            result += quote;
            ++i;
            continue;
        }
        return result; // the closing quote; what follows is dropped
    }
    return text; // no closing quote
}

bool IsAbsolutePath(const QString& path)
{
    // Drive letter, colon, backslash; a UNC path with server and share; both also in the
    // long-path form behind "\\?\".
    static const QRegularExpression drive(QStringLiteral(R"(^(\\\\\?\\)?[A-Za-z]:\\)"));
    static const QRegularExpression unc(
        QStringLiteral(R"(^\\\\(\?\\UNC\\)?[^\\/:*?"<>|]+\\[^\\/:*?"<>|]+)"));
    if (path.isEmpty())
        return false;
    return drive.match(path).hasMatch() || unc.match(path).hasMatch();
}

QString CleanPath(const QString& path, const QString& delimiter)
{
    QString p = RemoveEnclosingQuotes(RemoveEnclosingQuotes(path.trimmed(), u'"'), u'\'');
    QString delim = delimiter;
    if (IsAbsolutePath(p))
        delim = QStringLiteral("\\");
    static const QRegularExpression doubleSlash(QStringLiteral("(?<!:)//"));
    p.replace(doubleSlash, delim);
    p.replace(QStringLiteral("/"), delim);
    // Tested again because the replacements can make a path absolute: C:/data turns into C:\data
    // when the delimiter is a backslash. Absolute paths skip the collapsing, which would destroy
    // the leading "\\" of a UNC path.
    if (!IsAbsolutePath(p)) {
        // Each pass shortens the text, so this ends whatever the delimiter is.
        const QString pair = QStringLiteral("\\\\");
        while (p.contains(pair))
            p.replace(pair, delim);
        p.replace(QStringLiteral("\\"), delim);
    }
    // Every text ends with the empty string, so without this check the loop would never finish.
    // Stripping first and appending afterwards leaves exactly one trailing delimiter, while an
    // empty path stays empty.
    if (!delim.isEmpty()) {
        while (p.endsWith(delim))
            p.chop(delim.size());
    }
    if (!p.isEmpty())
        p += delim;
    return p;
}

bool IsSqlServerType(const QString& type)
{
    return type.contains(dbtype::ListSqlServer, Qt::CaseInsensitive);
}

bool IsStoredType(const QString& type, const QString& name)
{
    return type.trimmed().compare(name, Qt::CaseInsensitive) == 0;
}

// SQL Server is recognized by containment and its text is returned as given, extra words included;
// the other names must match exactly, including case. An unknown type gives an empty string.
QString StoredDatabaseType(const QString& listType)
{
    using namespace dbtype;
    if (listType == ListAccess)
        return StoredAccess;
    if (IsSqlServerType(listType) || listType == ListMySql || listType == ListOracle)
        return listType;
    if (listType == ListOdbc)
        return StoredOdbc;
    if (listType == ListConnStr)
        return StoredConnStr;
    return QString();
}

} // namespace brimvale::platform
