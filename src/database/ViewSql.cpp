/*
 * Builds the text and bound values for view statements and holds no connection of its own.
 * PlanView quotes the name, checks and trims the SELECT and then chooses statements by dialect,
 * while SHOW branches off early to ShowPlan. Whatever has to look inside SQL text starts from
 * Scan, which cuts it into code, quoted and comment segments, so a semicolon or keyword counts
 * only where it is code. ExtractViewSelect works in the opposite direction, from a stored
 * definition back to its SELECT. The backslash flag passed along must match the server's literal
 * rules, because it decides where a literal ends.
 */
#include "database/ViewSql.h"

#include "database/ConnectionStrings.h"

#include <QRegularExpression>

#include <vector>

namespace brimvale::database
{

namespace
{

// These are compared with the action by exact case. kCreate is also the word ExtractViewSelect
// looks for at the start of a definition, so changing its text affects both.
const QString kCreate = QStringLiteral("CREATE");
const QString kAlter = QStringLiteral("ALTER");
const QString kDrop = QStringLiteral("DROP");
const QString kShow = QStringLiteral("SHOW");

// ---- Reading SQL text: literals, quoted names and comments are kept apart from the code ----

enum class Part { Code, Quoted, Comment };

// Joined in order, the segments of a scan give back the input character for character.
// WithoutFinalSemicolon relies on this to turn a place in a segment into a place in the original
// text.
struct Segment {
    Part part;
    QString text;
};

// The end (one past) of the quoted text starting at from, whose opening quote is open.
qsizetype QuotedEnd(const QString& sql, qsizetype from, QChar open, bool backslashEscapes)
{
    const QChar close = open == u'[' ? QChar(u']') : open;
    // Backslashes escape only inside single and double quotes. In backticks and brackets they are
    // ordinary characters, even when the flag is set.
    const bool escapes = backslashEscapes && (open == u'\'' || open == u'"');
    qsizetype j = from + 1;
    while (j < sql.size()) {
        const QChar c = sql.at(j);
        if (escapes && c == u'\\') {
            // This may step past the end when the backslash is the last character; the loop then
            // stops and the size is returned.
            j += 2;
            continue;
        }
        if (c == close) {
            // A doubled closing quote stands for the quote itself. In 'a''b' the pair at 2 and 3
            // is skipped, the quote at 5 closes, and the result is 6.
            if (j + 1 < sql.size() && sql.at(j + 1) == close) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    // Without a closing quote the rest of the text counts as quoted, so nothing in it is taken for
    // code.
    return sql.size();
}

std::vector<Segment> Scan(const QString& sql, bool backslashEscapes)
{
    std::vector<Segment> segments;
    QString code;
    // Code gathers one character at a time and is written out just before each quoted or comment
    // segment and once at the end. This keeps the segments in source order and leaves no empty
    // code segments.
    auto flush = [&] {
        if (!code.isEmpty())
            segments.push_back({Part::Code, code});
        code.clear();
    };
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        // The null character stands in at the end of the text, so a last "-" or "/" stays code
        // without reading out of range.
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        qsizetype end = -1;
        Part part = Part::Quoted;
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            end = QuotedEnd(sql, i, c, backslashEscapes);
        } else if (c == u'-' && next == u'-') {
            part = Part::Comment;
            end = i;
            // The line break itself is left out of the comment and becomes code. Collapsed depends
            // on that to keep a break after a "--" comment.
            while (end < n && sql.at(end) != u'\n' && sql.at(end) != u'\r')
                ++end;
        } else if (c == u'/' && next == u'*') {
            part = Part::Comment;
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            end = close < 0 ? n : close + 2;
        }
        if (end < 0) {
            code += c;
            ++i;
            continue;
        }
        flush();
        segments.push_back({part, sql.mid(i, end - i)});
        i = end;
    }
    flush();
    return segments;
}

bool IsBlank(QChar c)
{
    // Null characters count as white space too, so they collapse and trim like blanks.
    return c.isSpace() || c.isNull();
}

bool IsLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// The text with code white space collapsed; code[i] tells whether character i is code.
QString Collapsed(const QString& text, bool backslashEscapes, std::vector<bool>& code)
{
    QString out;
    code.clear();
    for (const Segment& s : Scan(text, backslashEscapes)) {
        if (s.part != Part::Code) {
            out += s.text;
            // Each character added to out gets one flag, so both stay the same length and can
            // share an index.
            code.insert(code.end(), size_t(s.text.size()), false);
            continue;
        }
        qsizetype i = 0;
        while (i < s.text.size()) {
            if (!IsBlank(s.text.at(i))) {
                out += s.text.at(i++);
                code.push_back(true);
                continue;
            }
            bool lineBreak = false;
            // The IsLineBreak call has to stand left of the "||". It advances i, and with
            // lineBreak first the short circuit would skip it after the first break and the loop
            // would never end.
            while (i < s.text.size() && IsBlank(s.text.at(i)))
                lineBreak = IsLineBreak(s.text.at(i++)) || lineBreak;
            out += lineBreak ? u'\n' : u' ';
            code.push_back(true);
        }
    }
    return out;
}

// Whether the code word word stands at pos with white space (or the text's start) before it
// and white space after it.
bool WordAt(const QString& text, const std::vector<bool>& code, qsizetype pos, const QString& word)
{
    const qsizetype end = pos + word.size();
    // A word at the very end of the text never matches, since white space must follow it. The test
    // also keeps the accesses at end in range.
    if (end >= text.size())
        return false;
    if (text.mid(pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    // The range includes the character after the word, so a blank that belongs to a comment or a
    // literal does not count as the separator.
    for (qsizetype i = pos; i <= end; ++i) {
        if (!code[size_t(i)])
            return false;
    }
    if (!IsBlank(text.at(end)))
        return false;
    return pos == 0 || (code[size_t(pos - 1)] && IsBlank(text.at(pos - 1)));
}

qsizetype FindWord(const QString& text, const std::vector<bool>& code, qsizetype from,
                   const QString& word)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (WordAt(text, code, i, word))
            return i;
    }
    return -1;
}

// The default identifier quotes of a dialect.
void DialectQuotes(ViewDialect dialect, QString& start, QString& end)
{
    switch (dialect) {
    case ViewDialect::MySql:
        start = end = QStringLiteral("`");
        break;
    case ViewDialect::SqlServer:
    case ViewDialect::Access:
        start = QStringLiteral("[");
        end = QStringLiteral("]");
        break;
    case ViewDialect::PostgreSql:
    case ViewDialect::Oracle:
    case ViewDialect::Sqlite:
        start = end = QStringLiteral("\"");
        break;
    case ViewDialect::Other:
        // An empty pair tells QuotedViewName that there is no way to quote, which limits it to
        // plain identifiers.
        start.clear();
        end.clear();
        break;
    }
}

bool IsPlainIdentifier(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

QString Placeholders(qsizetype count)
{
    // A count of 3 gives "?,?,?". A count of 0 gives an empty text, which would leave "IN ()", so
    // the caller tests for an empty list first.
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

ViewPlan ShowPlan(const QString& name, const ViewContext& context)
{
    ViewPlan plan;
    plan.showSupported = true;
    ViewQuery& q = plan.query;
    switch (context.dialect) {
    case ViewDialect::MySql: {
        QString quoted;
        // SHOW CREATE VIEW takes an identifier, not a bound value, so this is the one dialect here
        // whose name goes into the text and can fail on quoting.
        if (!QuotedViewName(name, context, quoted, plan.error))
            return plan;
        q.sql = QStringLiteral("SHOW CREATE VIEW ") + quoted;
        break;
    }
    case ViewDialect::PostgreSql: {
        q.sql = QStringLiteral("SELECT viewname, definition FROM pg_views WHERE viewname = ?");
        // The name is bound first because its placeholder comes first; the schemas follow in the
        // order of their own marks.
        q.values << name;
        // A version of 0, meaning unknown, leaves this filter out.
        if (context.serverVersionNumber > 70299)
            q.sql += QStringLiteral(" AND schemaname NOT IN ('pg_catalog','information_schema')");
        // Blank entries are dropped, because splitting an empty schema still gives one empty part.
        // "public, sales," yields two schemas, "IN (?,?)" and the values name, public, sales.
        QStringList schemas;
        for (const QString& s : context.schema.split(u',')) {
            if (!s.trimmed().isEmpty())
                schemas << s.trimmed();
        }
        if (!schemas.isEmpty()) {
            q.sql += QStringLiteral(" AND schemaname IN (") + Placeholders(schemas.size()) + u')';
            for (const QString& s : schemas)
                q.values << s;
        }
        break;
    }
    case ViewDialect::SqlServer:
        q.sql = QStringLiteral("SELECT TABLE_NAME, VIEW_DEFINITION FROM INFORMATION_SCHEMA.VIEWS "
                               "WHERE TABLE_CATALOG = ? AND TABLE_NAME = ?");
        q.values << context.databaseName << name;
        if (context.productText.contains(QLatin1String("2005")) && !context.schema.isEmpty()) {
            q.sql += QStringLiteral(" AND TABLE_SCHEMA = ?");
            q.values << context.schema;
        }
        break;
    case ViewDialect::Oracle:
        q.sql = QStringLiteral("SELECT VIEW_NAME, TEXT FROM ALL_VIEWS WHERE VIEW_NAME = ?");
        q.values << name;
        // ALL_VIEWS covers the views of every owner the user can access, so the same name can
        // occur more than once; the owner test narrows the result to one schema.
        if (!context.schema.isEmpty()) {
            q.sql += QStringLiteral(" AND OWNER = ?");
            q.values << context.schema;
        }
        break;
    case ViewDialect::Sqlite:
        // SQLite's names ignore case, so its catalogue is searched the same way.
        q.sql = QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'view' AND "
                               "name = ? COLLATE NOCASE");
        q.values << name;
        break;
    case ViewDialect::Access:
    case ViewDialect::Other:
        plan.showSupported = false;
        break;
    }
    return plan;
}

} // namespace

ViewDialect ViewDialectOf(TdbType kind, const QString& productText)
{
    switch (kind) {
    case dbAccess:
        return ViewDialect::Access;
    case dbMSSQL:
    case dbMSSQLCE:
        return ViewDialect::SqlServer;
    case dbMySQL:
        return ViewDialect::MySql;
    case dbOracle:
        return ViewDialect::Oracle;
    case dbPostgreSQL:
        return ViewDialect::PostgreSql;
    case dbODBC:
    case dbOther:
        break;
    }
    // Only dbODBC and dbOther get this far. A kind with a dialect of its own is decided above,
    // whatever the product text says.
    if (productText.trimmed().startsWith(QLatin1String("SQLite"), Qt::CaseInsensitive))
        return ViewDialect::Sqlite;
    return ViewDialect::Other;
}

bool QuotedViewName(const QString& name, const ViewContext& context, QString& quoted,
                    QString& error)
{
    QString start = context.quoteStart;
    QString end = context.quoteEnd;
    // A reported pair wins over the dialect's own, and one non-empty side is enough to keep it. On
    // failure quoted is left untouched.
    if (start.isEmpty() && end.isEmpty())
        DialectQuotes(context.dialect, start, end);
    if (start.isEmpty() && end.isEmpty() && !IsPlainIdentifier(name)) {
        error = QStringLiteral("The name cannot be written as a name of this database.");
        return false;
    }
    quoted = QuotedName(name, start, end);
    return true;
}

ViewPlan PlanView(const QString& action, const QString& name, const QString& sql,
                  const ViewContext& context)
{
    ViewPlan plan;
    // SHOW leaves before the name is quoted, since most of its queries bind the name as a value.
    if (action == kShow)
        return ShowPlan(name, context);
    if (action != kCreate && action != kAlter && action != kDrop) {
        plan.error = QStringLiteral("Unknown view action \"%1\".").arg(action);
        return plan;
    }
    QString quoted;
    if (!QuotedViewName(name, context, quoted, plan.error))
        return plan;
    if (action == kDrop) {
        plan.statements << QStringLiteral("DROP VIEW ") + quoted;
        return plan;
    }
    // Both calls below need the same flag. In SELECT 'a\';b' the literal runs to the last quote
    // with escapes on, giving one statement; with them off it ends after the backslash, and the b
    // behind the semicolon would start a second one.
    const bool escapes = context.dialect == ViewDialect::MySql;
    if (!IsSingleStatement(sql, escapes)) {
        plan.error = QStringLiteral("The view's SQL must be a single SELECT statement.");
        return plan;
    }
    const QString select = WithoutFinalSemicolon(sql, escapes);
    const QString create =
        QStringLiteral("CREATE VIEW ") + quoted + QStringLiteral(" AS ") + select;
    // SQLite takes a view whose SELECT does not compile and fails only when it is read:
    // reading it once inside the transaction undoes such a view at once.
    const bool sqlite = context.dialect == ViewDialect::Sqlite;
    // LIMIT 0 makes SQLite compile the view's SELECT without fetching rows.
    const QString check = QStringLiteral("SELECT * FROM ") + quoted + QStringLiteral(" LIMIT 0");
    if (action == kCreate) {
        plan.statements << create;
        if (sqlite) {
            plan.transaction = true;
            plan.statements << check;
        }
        return plan;
    }
    switch (context.dialect) {
    case ViewDialect::Oracle:
        plan.statements << QStringLiteral("CREATE OR REPLACE VIEW ") + quoted +
                               QStringLiteral(" AS ") + select;
        break;
    case ViewDialect::PostgreSql:
    case ViewDialect::Sqlite:
    case ViewDialect::Access:
        // The drop has to come first because the name is still taken. If the create or the check
        // then fails, the rollback brings the old definition back.
        plan.transaction = true;
        plan.statements << QStringLiteral("DROP VIEW ") + quoted << create;
        if (sqlite)
            plan.statements << check;
        break;
    case ViewDialect::SqlServer:
    case ViewDialect::MySql:
    case ViewDialect::Other:
        plan.statements << QStringLiteral("ALTER VIEW ") + quoted + QStringLiteral(" AS ") + select;
        break;
    }
    return plan;
}

ViewQuery ListedNameQuery(const QString& name, const ViewContext& context)
{
    ViewQuery q;
    switch (context.dialect) {
    case ViewDialect::PostgreSql:
        // Quoted names in PostgreSQL may differ by case alone, so several rows can match; the
        // ordering keeps their sequence stable.
        q.sql = QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                               "table_schema = current_schema() AND lower(table_name) = "
                               "lower(?) ORDER BY table_name");
        break;
    case ViewDialect::MySql:
        q.sql = QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                               "TABLE_SCHEMA = DATABASE() AND LOWER(TABLE_NAME) = LOWER(?) "
                               "ORDER BY TABLE_NAME");
        break;
    case ViewDialect::Sqlite:
        q.sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                               "AND name = ? COLLATE NOCASE ORDER BY name");
        break;
    default:
        return q;
    }
    // The three queries above have exactly one placeholder each, so this single value serves them
    // all.
    q.values << name;
    return q;
}

QString ExtractViewSelect(const QString& text, bool backslashEscapes)
{
    std::vector<bool> code;
    // For example, "CREATE VIEW v AS SELECT  1 ;" is trimmed to "CREATE VIEW v AS SELECT 1". VIEW
    // is then found at 7 and AS at 14, and the text from 17 on is "SELECT 1".
    QString out = Collapsed(text, backslashEscapes, code);
    // Trim the code white space at both ends, then a final semicolon.
    qsizetype begin = 0;
    qsizetype end = out.size();
    // The flags keep blanks that belong to a comment or quoted text at either end. The second call
    // removes white space that stood before the semicolon.
    auto trim = [&] {
        while (begin < end && code[size_t(begin)] && IsBlank(out.at(begin)))
            ++begin;
        while (end > begin && code[size_t(end - 1)] && IsBlank(out.at(end - 1)))
            --end;
    };
    trim();
    if (end > begin && code[size_t(end - 1)] && out.at(end - 1) == u';') {
        --end;
        trim();
    }
    out = out.mid(begin, end - begin);
    // The flags are cut to the same range as the text; otherwise WordAt would read them at shifted
    // positions.
    code = std::vector<bool>(code.begin() + begin, code.begin() + end);

    if (!WordAt(out, code, 0, kCreate))
        return out;
    // Searching on from CREATE passes over options between the two words, such as OR REPLACE.
    const qsizetype view = FindWord(out, code, kCreate.size(), QStringLiteral("VIEW"));
    if (view < 0)
        return out;
    const qsizetype as = FindWord(out, code, view + 4, QStringLiteral("AS"));
    if (as < 0)
        return out;
    // Three characters cover AS and the one separator that collapsing left behind it.
    return out.mid(as + 3);
}

bool IsSingleStatement(const QString& sql, bool backslashEscapes)
{
    bool ended = false;
    for (const Segment& s : Scan(sql, backslashEscapes)) {
        if (s.part == Part::Comment)
            continue;
        if (s.part == Part::Quoted) {
            if (ended)
                return false;
            continue;
        }
        for (const QChar c : s.text) {
            if (IsBlank(c))
                continue;
            // This test comes before the semicolon test, so "SELECT 1;;" is refused while "SELECT
            // 1; -- done" passes. Empty text passes as well.
            if (ended)
                return false;
            if (c == u';')
                ended = true;
        }
    }
    return true;
}

QString WithoutFinalSemicolon(const QString& sql, bool backslashEscapes)
{
    const std::vector<Segment> segments = Scan(sql, backslashEscapes);
    // Position of the last code character that is not white space.
    qsizetype pos = 0;
    qsizetype last = -1;
    bool lastIsCode = false;
    for (const Segment& s : segments) {
        for (qsizetype i = 0; i < s.text.size(); ++i) {
            const QChar c = s.text.at(i);
            if (s.part == Part::Code && IsBlank(c))
                continue;
            // Quoted characters also move last, so a semicolon inside a closing literal is not
            // taken for the final one. Comments do not: in "SELECT 1; -- x" last stays at 8, and
            // the result is "SELECT 1 -- x".
            if (s.part != Part::Comment) {
                last = pos + i;
                lastIsCode = s.part == Part::Code;
            }
        }
        pos += s.text.size();
    }
    QString result = sql;
    if (last >= 0 && lastIsCode && sql.at(last) == u';')
        result.remove(last, 1);
    return result.trimmed();
}

// ---- The custom-view dialog ----------------------------------------------------------------

TqbType QueryBuilderType(TdbType kind)
{
    switch (kind) {
    case dbAccess:
        return qbAccess;
    case dbMSSQL:
        return qbMSSQL;
    case dbMySQL:
        return qbMySQL;
    case dbOracle:
        return qbOracle;
    case dbPostgreSQL:
        return qbPostgreSQL;
    // dbMSSQLCE ends up here as well, although ViewDialectOf groups it with SQL Server.
    default:
        return qbSQL;
    }
}

QString QueryBuilderConnectionString(const QString& databaseType, const QString& password,
                                     const QString& userId, const QString& dataSource,
                                     const QString& workbenchConnStr)
{
    if (databaseType != QLatin1String("ODBC"))
        return workbenchConnStr;
    return QStringLiteral("Provider=MSDASQL.1;Password=") + QuoteAdoValue(password) +
           QStringLiteral(";User ID=") + QuoteAdoValue(userId) + QStringLiteral(";Data Source=") +
           QuoteAdoValue(dataSource);
}

QString OracleSessionSql(const QString& schema, TdbType kind, const QString& quoteStart,
                         const QString& quoteEnd)
{
    // ADOConnectionAfterConnect reads the empty text as nothing to run and reports success.
    if (schema.trimmed().isEmpty() || kind != dbOracle)
        return QString();
    QString start = quoteStart;
    QString end = quoteEnd;
    // A plain name without a quote pair stays bare, so Oracle folds it to upper case: sales means
    // SALES.
    if (start.isEmpty() && end.isEmpty() && !IsPlainIdentifier(schema))
        start = end = QStringLiteral("\"");
    return QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = ") + QuotedName(schema, start, end);
}

QString ViewRouteProvider(bool isMySql, bool isPostgreSql, bool isOracle,
                          const QString& connectMethod)
{
    // The URL test comes before the kind tests, so even a MySQL project connected that way takes
    // the connection string route in DoView.
    if (connectMethod.compare(QLatin1String("URL"), Qt::CaseInsensitive) == 0)
        return QString();
    if (isMySql)
        return QStringLiteral("MySQL");
    if (isPostgreSql)
        return QStringLiteral("PostgreSQL");
    if (isOracle)
        return QStringLiteral("Oracle");
    return QString();
}

} // namespace brimvale::database
