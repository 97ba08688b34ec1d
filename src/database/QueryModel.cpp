/*
 * Holds one SELECT statement as editable data and converts it to and from SQL text. GenerateSql
 * writes a SelectQuery out; ParseSql cuts text into tokens, reads them in one forward pass and
 * checks the objects of FROM and the joins against the QueryMetadata. SetQueryCondition and
 * SetQueryOrder combine both directions: they edit a copy, generate its SQL, parse that and adopt
 * the parsed result, so a change to the written syntax needs a matching change in the parser.
 * AddObject uses the same metadata to turn a known relation into a join. FieldDataType,
 * BuilderQuotedName and CleanSQL work on their own.
 */
#include "database/QueryModel.h"

#include "platform/DbKinds.h"

#include <QRegularExpression>

namespace brimvale::database
{

// Several codes fold into one builder type, so the mapping cannot be reversed: 4 and 5 both give
// ftFloat, 201 and 203 both give ftMemo. A code without a case, such as 0, gives ftUnknown rather
// than an error.
TFieldType FieldDataType(int adoType)
{
    switch (adoType) {
    case 2:
    case 16:
        return ftSmallint;
    case 3:
    case 10:
    case 19:
        return ftInteger;
    case 20:
    case 21:
        return ftLargeint;
    case 17:
    case 18:
        return ftWord;
    case 4:
    case 5:
        return ftFloat;
    case 6:
    case 14:
    case 131:
    case 139:
        return ftBCD;
    case 11:
        return ftBoolean;
    case 133:
        return ftDate;
    case 134:
        return ftTime;
    case 7:
    case 64:
    case 135:
    case 137:
        return ftDateTime;
    case 129:
        return ftFixedChar;
    case 200:
        return ftString;
    case 8:
    case 130:
    case 202:
        return ftWideString;
    case 201:
    case 203:
        return ftMemo;
    case 128:
        return ftBytes;
    case 204:
        return ftVarBytes;
    case 205:
        return ftBlob;
    case 136:
        return ftDataSet;
    case 12:
    case 138:
        return ftVariant;
    case 13:
        return ftInterface;
    case 9:
        return ftIDispatch;
    case 72:
        return ftGuid;
    default:
        return ftUnknown;
    }
}

namespace
{

// Letters and digits are meant in the Unicode sense, so an accented name counts as plain. A blank,
// a hyphen or a period makes the name not plain, and so does an empty name.
bool isPlainIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == '_'))
            return false;
    return true;
}

// Without enclosing quotes of any of the usual pairs.
QString bareName(const QString& name)
{
    // With fewer than two characters a lone quote mark would be both the first and the last one
    // and match itself as a pair.
    if (name.size() >= 2) {
        const QChar a = name.front();
        const QChar b = name.back();
        if ((a == '"' && b == '"') || (a == '`' && b == '`') || (a == '[' && b == ']'))
            return name.mid(1, name.size() - 2);
    }
    return name;
}

} // namespace

QString BuilderQuotedName(const QString& name, TqbType type, const QString& quoteStart,
                          const QString& quoteEnd)
{
    bool quote = !isPlainIdentifier(name);
    // Any upper-case letter forces quotes for these two dialects: "Orders" is quoted with
    // qbPostgreSQL, while "orders" stays bare. The other dialects leave both bare.
    if ((type == qbOracle || type == qbPostgreSQL) && name != name.toLower())
        quote = true;
    if (!quote)
        return name;
    // An empty start mark falls back to the double quote, and an empty end mark repeats the start.
    // A dialect with different marks, such as [ and ], must therefore pass both.
    const QString start = quoteStart.isEmpty() ? QStringLiteral("\"") : quoteStart;
    const QString end = quoteEnd.isEmpty() ? start : quoteEnd;
    return platform::QuotedName(name, start, end);
}

// Scans in list order and returns the first hit, so of two objects with the same bare name in
// different schemas the earlier one wins unless the schema is given. "dbo.Orders" matches through
// qualifiedName(), "[Orders]" through bareName. The pointer leads into `objects` and is invalid
// once that vector is changed.
const QueryMetaObject* QueryMetadata::Find(const QString& name) const
{
    const QString wanted = bareName(name);
    for (const QueryMetaObject& o : objects)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0 ||
            o.qualifiedName().compare(name, Qt::CaseInsensitive) == 0 ||
            bareName(o.name).compare(wanted, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

// Compares the names as written, not the aliases, and does not strip quotes: "Orders" does not
// find an object held as "[Orders]".
bool SelectQuery::Contains(const QString& name) const
{
    for (const QueryObject& o : objects)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    for (const QueryJoin& j : joins)
        if (j.object.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// FROM objects are searched before joined ones and the first match decides. A name that is not in
// the query comes back unchanged.
QString SelectQuery::ReferenceOf(const QString& name) const
{
    for (const QueryObject& o : objects)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return o.Reference();
    for (const QueryJoin& j : joins)
        if (j.object.name.compare(name, Qt::CaseInsensitive) == 0)
            return j.object.Reference();
    return name;
}

void SelectQuery::AddObject(const QString& name, const QueryMetadata& metadata)
{
    const QueryMetaObject* added = metadata.Find(name);
    // The first object has nothing to join to, and an unknown one has no relations to look up;
    // both go straight into the FROM list.
    if (objects.empty() || !added) {
        objects.push_back({name, {}});
        return;
    }
    // A local list of FROM objects followed by joined ones, so the new object can also be linked
    // to one that came in through a join. Being a copy, it stays valid while `joins` grows below.
    std::vector<QueryObject> present = objects;
    for (const QueryJoin& j : joins)
        present.push_back(j.object);
    for (const QueryObject& other : present) {
        const QueryMetaObject* existing = metadata.Find(other.name);
        if (!existing)
            continue;
        // The object in the query is written by its alias; the new one has none.
        auto tryRelations = [&](const QueryMetaObject& master, const QString& masterRef,
                                const QString& childName, const QString& childRef,
                                bool newIsMaster) -> bool {
            // The first relation whose child matches is used and the rest are ignored, so two
            // relations between the same pair of objects yield one join.
            for (const QueryMetaRelation& r : master.relations) {
                if (r.childName.compare(bareName(childName), Qt::CaseInsensitive) != 0 &&
                    r.childName.compare(childName, Qt::CaseInsensitive) != 0)
                    continue;
                QueryJoin join;
                join.object = {name, {}};
                // Whichever side is the master, the left field belongs to the object already in
                // the query and the right one to the new object. With Orders under the alias o and
                // a relation from id to Lines.order_id, adding Lines gives "o.id =
                // Lines.order_id"; with Lines present and Orders added it gives "Lines.order_id =
                // Orders.id". The loop ends with the shorter list, so each field has a partner.
                for (int i = 0; i < r.keyFields.size() && i < r.childFields.size(); ++i) {
                    const QString m = masterRef + '.' + r.keyFields[i];
                    const QString c = childRef + '.' + r.childFields[i];
                    join.leftFields << (newIsMaster ? c : m);
                    join.rightFields << (newIsMaster ? m : c);
                }
                joins.push_back(join);
                return true;
            }
            return false;
        };
        // Relations are stored with the master only, so both directions are tried: the present
        // object as master first, then the new one.
        if (tryRelations(*existing, other.Reference(), name, name, false) ||
            tryRelations(*added, name, other.name, other.Reference(), true))
            return;
    }
    // No relation led to a join, so the object becomes a further FROM entry, unless that name is
    // already in the query.
    if (!Contains(name))
        objects.push_back({name, {}});
}

// Emits the clauses in the fixed order Parser::Parse reads them in. For object Orders with alias o
// and the condition "o.id = 1" the result is the three lines "SELECT *", "FROM Orders o" and
// "WHERE o.id = 1".
QString GenerateSql(const SelectQuery& query)
{
    if (query.IsEmpty())
        return {};
    QString sql = QStringLiteral("SELECT ");
    if (query.distinct)
        sql += QStringLiteral("DISTINCT ");
    sql += query.columns.isEmpty() ? QStringLiteral("*") : query.columns.join(QStringLiteral(", "));
    QStringList from;
    for (const QueryObject& o : query.objects)
        from << o.Sql();
    sql += QStringLiteral("\nFROM ") + from.join(QStringLiteral(", "));
    // Joins are written after the whole FROM list, separated by line breaks and not commas.
    for (const QueryJoin& j : query.joins) {
        sql += QStringLiteral("\n  INNER JOIN ") + j.object.Sql() + QStringLiteral(" ON ");
        QStringList pairs;
        // value(i) yields an empty string when the right list is shorter, where indexing would be
        // out of bounds.
        for (int i = 0; i < j.leftFields.size(); ++i)
            pairs << j.leftFields[i] + QStringLiteral(" = ") + j.rightFields.value(i);
        sql += pairs.join(QStringLiteral(" AND "));
    }
    if (!query.conditions.isEmpty())
        sql += QStringLiteral("\nWHERE ") + query.conditions.join(QStringLiteral(" AND "));
    if (!query.order.empty()) {
        QStringList terms;
        for (const QueryOrder& o : query.order)
            terms << o.expression + (o.descending ? QStringLiteral(" DESC") : QString());
        sql += QStringLiteral("\nORDER BY ") + terms.join(QStringLiteral(", "));
    }
    return sql;
}

// ---- Parsing --------------------------------------------------------------------------------

namespace
{

// `text` is the exact slice of the SQL, quotes included, so pos + text.size() is the offset just
// past the token. readList and readConditions rely on that to cut whole expressions out of the
// source.
struct Token {
    enum Kind { Word, Quoted, String, Number, Symbol, End } kind = End;
    QString text;
    int pos = 0;
};

// A recursive descent parser meant for one use: Parse appends to m_tokens and never rewinds m_i,
// so each statement needs a new instance. The reading methods return true with m_i past what they
// took, or false with m_error filled in.
class Parser
{
public:
    Parser(const QString& sql, const QueryMetadata& metadata, TParserError& error)
        : m_sql(sql), m_metadata(metadata), m_error(error)
    {
    }

    // Fills `query` step by step, so after a failure it can hold half a statement; ParseSql passes
    // a scratch object for this reason.
    bool Parse(SelectQuery& query)
    {
        if (!tokenize())
            return false;
        if (!expectWord("SELECT"))
            return false;
        if (isWord("DISTINCT")) {
            query.distinct = true;
            ++m_i;
        }
        // Columns up to FROM.
        QStringList columns;
        if (!readList(columns, {"FROM"}))
            return false;
        // A lone "*" is stored as no columns, which GenerateSql writes as "*" again. In a longer
        // list such as "*, o.id" the star is kept as a column.
        if (!(columns.size() == 1 && columns.front() == QLatin1String("*")))
            query.columns = columns;
        if (!expectWord("FROM"))
            return false;
        QueryObject object;
        if (!readObject(object))
            return false;
        query.objects.push_back(object);
        // Commas and joins may alternate. They go into separate lists, so how they were
        // interleaved is not kept.
        while (true) {
            if (isSymbol(",")) {
                ++m_i;
                // Reusing `object` is fine because readObject resets it first; an alias cannot
                // leak from the previous one.
                if (!readObject(object))
                    return false;
                query.objects.push_back(object);
                continue;
            }
            if (isWord("INNER") || isWord("JOIN")) {
                if (isWord("INNER"))
                    ++m_i;
                if (!expectWord("JOIN"))
                    return false;
                QueryJoin join;
                if (!readObject(join.object))
                    return false;
                if (!expectWord("ON"))
                    return false;
                // Each round reads one field pair, and AND asks for another: "ON a.x = b.x AND a.y
                // = b.y" gives two entries in each list. Both sides must be names, so a literal
                // here is refused.
                do {
                    QString left;
                    QString right;
                    if (!readTerm(left) || !expectSymbol("=") || !readTerm(right))
                        return false;
                    join.leftFields << left;
                    join.rightFields << right;
                } while (takeWord("AND"));
                query.joins.push_back(join);
                continue;
            }
            break;
        }
        if (takeWord("WHERE")) {
            QStringList conditions;
            if (!readConditions(conditions))
                return false;
            query.conditions = conditions;
        }
        if (takeWord("ORDER")) {
            if (!expectWord("BY"))
                return false;
            QStringList terms;
            if (!readList(terms, {}))
                return false;
            for (QString t : terms) {
                QueryOrder o;
                static const QRegularExpression dir(QStringLiteral("\\s+(ASC|DESC)$"),
                                                    QRegularExpression::CaseInsensitiveOption);
                const QRegularExpressionMatch m = dir.match(t);
                // The pattern needs white space before the keyword, and the match includes it:
                // "name DESC" matches " DESC", five characters are chopped and "name" remains. A
                // term that is just "desc" does not match and stays an expression. ASC is dropped,
                // as ascending is the default.
                if (m.hasMatch()) {
                    o.descending =
                        m.captured(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
                    t.chop(m.capturedLength());
                }
                o.expression = t;
                query.order.push_back(o);
            }
        }
        // Words that start a clause outside the subset get their own message. In "SELECT * FROM a
        // GROUP BY b", reading stops at GROUP, which is reported here.
        if (isReserved(current()))
            return failAt(current(), QStringLiteral("Unsupported clause"));
        if (current().kind != Token::End)
            return failAt(current(), QStringLiteral("Unexpected token"));
        return true;
    }

private:
    // Needs a successful tokenize(), which ends the list with an End token. The index stays in
    // range because the readers step only over tokens of other kinds.
    const Token& current() const { return m_tokens[size_t(m_i)]; }

    bool isWord(const char* word) const
    {
        return current().kind == Token::Word &&
               current().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char* symbol) const
    {
        return current().kind == Token::Symbol && current().text == QLatin1String(symbol);
    }
    bool takeWord(const char* word)
    {
        if (!isWord(word))
            return false;
        ++m_i;
        return true;
    }
    bool expectWord(const char* word)
    {
        if (takeWord(word))
            return true;
        return failAt(current(), QStringLiteral("%1 expected").arg(QLatin1String(word)));
    }
    bool expectSymbol(const char* symbol)
    {
        if (isSymbol(symbol)) {
            ++m_i;
            return true;
        }
        return failAt(current(), QStringLiteral("\"%1\" expected").arg(QLatin1String(symbol)));
    }

    bool failAt(const Token& token, const QString& message)
    {
        m_error.ErrMsg = message;
        m_error.Token = token.kind == Token::End ? QStringLiteral("<end>") : token.text;
        m_error.SelStart = token.pos;
        m_error.LineNo = int(m_sql.left(token.pos).count('\n')) + 1;
        const int lineStart = int(m_sql.lastIndexOf('\n', token.pos - 1)) + 1;
        m_error.LinePos = token.pos - lineStart + 1;
        return false;
    }

    // Applies to bare words only, so a quoted name such as [Group] can still be used.
    bool isReserved(const Token& t) const
    {
        static const QStringList reserved = {
            QStringLiteral("UNION"),     QStringLiteral("INTO"),   QStringLiteral("SELECT"),
            QStringLiteral("GROUP"),     QStringLiteral("HAVING"), QStringLiteral("LIMIT"),
            QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"), QStringLiteral("WITH"),
            QStringLiteral("OFFSET"),    QStringLiteral("FETCH"),  QStringLiteral("OUTER"),
            QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),  QStringLiteral("FULL"),
            QStringLiteral("CROSS")};
        return t.kind == Token::Word && reserved.contains(t.text, Qt::CaseInsensitive);
    }

    // A comma-separated list of terms (balanced parentheses, no sub-query) up to one of the
    // stop words at depth 0, or a clause word.
    bool readList(QStringList& out, const QStringList& stops)
    {
        QString term;
        int depth = 0;
        // -1 means the current term has no token yet. Otherwise start and end bound its source
        // text, which keeps the operators and parentheses as written.
        int start = -1;
        int end = -1;
        auto flush = [&]() -> bool {
            if (start < 0)
                return failAt(current(), QStringLiteral("Expression expected"));
            out << m_sql.mid(start, end - start).simplified();
            start = -1;
            return true;
        };
        while (true) {
            const Token& t = current();
            if (t.kind == Token::End)
                break;
            // FROM, WHERE and ORDER end the list whatever `stops` holds, but only outside
            // parentheses: the FROM in "EXTRACT(YEAR FROM d)" is part of the term.
            if (depth == 0 && t.kind == Token::Word &&
                (stops.contains(t.text, Qt::CaseInsensitive) ||
                 t.text.compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0 ||
                 t.text.compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0 ||
                 t.text.compare(QLatin1String("ORDER"), Qt::CaseInsensitive) == 0))
                break;
            // Checked at any depth, which is how a sub-query in parentheses is caught: its SELECT
            // is a reserved word.
            if (isReserved(t))
                return failAt(t, QStringLiteral("Unsupported clause"));
            if (t.kind == Token::Symbol && t.text == QLatin1String("("))
                ++depth;
            if (t.kind == Token::Symbol && t.text == QLatin1String(")")) {
                if (--depth < 0)
                    return failAt(t, QStringLiteral("Unbalanced parenthesis"));
            }
            // Only a comma at depth 0 separates terms, so "a, f(b, c)" gives "a" and "f(b, c)".
            if (depth == 0 && t.kind == Token::Symbol && t.text == QLatin1String(",")) {
                if (!flush())
                    return false;
                ++m_i;
                continue;
            }
            if (start < 0)
                start = t.pos;
            end = t.pos + int(t.text.size());
            ++m_i;
        }
        if (depth != 0)
            return failAt(current(), QStringLiteral("Unbalanced parenthesis"));
        // The last term has no comma after it and is flushed here. An empty list or a trailing
        // comma leaves start at -1 and fails with "Expression expected".
        return flush();
    }

    // Works like readList but splits at a top-level AND: "a = 1 AND (b = 2 AND c = 3)" gives two
    // conditions, the second with its parentheses. GenerateSql joins them with AND again.
    bool readConditions(QStringList& out)
    {
        int depth = 0;
        int start = -1;
        int end = -1;
        while (true) {
            const Token& t = current();
            if (t.kind == Token::End ||
                (depth == 0 && t.kind == Token::Word &&
                 t.text.compare(QLatin1String("ORDER"), Qt::CaseInsensitive) == 0))
                break;
            if (isReserved(t))
                return failAt(t, QStringLiteral("Unsupported clause"));
            if (t.kind == Token::Symbol && t.text == QLatin1String("("))
                ++depth;
            // The decrement sits behind the && tests, so it happens for a closing parenthesis
            // only.
            if (t.kind == Token::Symbol && t.text == QLatin1String(")") && --depth < 0)
                return failAt(t, QStringLiteral("Unbalanced parenthesis"));
            if (depth == 0 && t.kind == Token::Word &&
                t.text.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0) {
                if (start < 0)
                    return failAt(t, QStringLiteral("Condition expected"));
                out << m_sql.mid(start, end - start).simplified();
                start = -1;
                ++m_i;
                continue;
            }
            if (start < 0)
                start = t.pos;
            end = t.pos + int(t.text.size());
            ++m_i;
        }
        if (depth != 0)
            return failAt(current(), QStringLiteral("Unbalanced parenthesis"));
        // Catches a WHERE with nothing after it and a trailing AND.
        if (start < 0)
            return failAt(current(), QStringLiteral("Condition expected"));
        out << m_sql.mid(start, end - start).simplified();
        return true;
    }

    // A name, possibly qualified with periods.
    bool readName(QString& name)
    {
        // Only the first part is tested for reserved words. After a period they are taken as
        // names, so "t.Left" is accepted. Quotes stay in the text and blanks around the periods
        // are dropped.
        const Token& t = current();
        if ((t.kind != Token::Word && t.kind != Token::Quoted) || isReserved(t))
            return failAt(t, QStringLiteral("Name expected"));
        name = t.text;
        ++m_i;
        while (isSymbol(".")) {
            ++m_i;
            const Token& part = current();
            if (part.kind != Token::Word && part.kind != Token::Quoted)
                return failAt(part, QStringLiteral("Name expected"));
            name += '.' + part.text;
            ++m_i;
        }
        return true;
    }

    // An object of the FROM clause or of a join, with its alias: [AS] alias, where a bare
    // alias is any name but a word that goes on with the statement.
    bool readObject(QueryObject& object)
    {
        object = QueryObject();
        if (isSymbol("("))
            return failAt(current(), QStringLiteral("Sub-queries are not supported"));
        // Kept so that an unknown object is reported at its first token; readName has moved m_i
        // past the name by then.
        const Token start = current();
        if (!readName(object.name))
            return false;
        if (!m_metadata.Find(object.name))
            return failAt(start, QStringLiteral("Unknown object: %1").arg(object.name));
        static const QStringList goesOn = {QStringLiteral("INNER"), QStringLiteral("JOIN"),
                                           QStringLiteral("ON"),    QStringLiteral("WHERE"),
                                           QStringLiteral("ORDER"), QStringLiteral("AND")};
        const bool as = takeWord("AS");
        const Token& t = current();
        // Without the reserved test, "FROM a LEFT JOIN b" would take LEFT as the alias of a and
        // then read an inner join. As it is, a gets no alias and LEFT is refused later as an
        // unsupported clause. Quoted tokens skip both word lists, so any quoted word can be an
        // alias.
        const bool alias = (t.kind == Token::Word || t.kind == Token::Quoted) && !isReserved(t) &&
                           !(t.kind == Token::Word && goesOn.contains(t.text, Qt::CaseInsensitive));
        if (!alias)
            return as ? failAt(t, QStringLiteral("Alias expected")) : true;
        object.alias = t.text;
        ++m_i;
        return true;
    }

    bool readTerm(QString& term) { return readName(term); }

    // Splits the whole text before parsing starts. White space and comments produce no tokens.
    bool tokenize()
    {
        const int n = int(m_sql.size());
        int i = 0;
        while (i < n) {
            const QChar c = m_sql[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            if (c == '-' && i + 1 < n && m_sql[i + 1] == '-') {
                while (i < n && m_sql[i] != '\n')
                    ++i;
                continue;
            }
            if (c == '/' && i + 1 < n && m_sql[i + 1] == '*') {
                const int close = int(m_sql.indexOf(QLatin1String("*/"), i + 2));
                i = close < 0 ? n : close + 2;
                continue;
            }
            Token t;
            t.pos = i;
            if (c == '\'') {
                int j = i + 1;
                while (j < n) {
                    // A doubled quote stands for one quote inside the literal, so 'it''s' is a
                    // single token of seven characters.
                    if (m_sql[j] == '\'') {
                        if (j + 1 < n && m_sql[j + 1] == '\'') {
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    ++j;
                }
                if (j >= n) {
                    t.text = m_sql.mid(i);
                    return failAt(t, QStringLiteral("Unterminated string"));
                }
                t.kind = Token::String;
                t.text = m_sql.mid(i, j - i + 1);
                i = j + 1;
            } else if (c == '"' || c == '`' || c == '[') {
                const QChar close = c == '[' ? QChar(']') : c;
                const int j = int(m_sql.indexOf(close, i + 1));
                if (j < 0) {
                    t.text = m_sql.mid(i);
                    return failAt(t, QStringLiteral("Unterminated name"));
                }
                t.kind = Token::Quoted;
                t.text = m_sql.mid(i, j - i + 1);
                i = j + 1;
            } else if (c.isLetter() || c == '_') {
                int j = i + 1;
                while (j < n && (m_sql[j].isLetterOrNumber() || m_sql[j] == '_' || m_sql[j] == '$'))
                    ++j;
                t.kind = Token::Word;
                t.text = m_sql.mid(i, j - i);
                i = j;
            } else if (c.isDigit()) {
                int j = i + 1;
                while (j < n && (m_sql[j].isDigit() || m_sql[j] == '.'))
                    ++j;
                t.kind = Token::Number;
                t.text = m_sql.mid(i, j - i);
                i = j;
            } else {
                static const QStringList two = {QStringLiteral("<>"), QStringLiteral(">="),
                                                QStringLiteral("<="), QStringLiteral("!="),
                                                QStringLiteral("||")};
                t.kind = Token::Symbol;
                // Two-character operators are tried first so that ">=" does not split into ">" and
                // "=". Any other character becomes a symbol of its own.
                t.text = two.contains(m_sql.mid(i, 2)) ? m_sql.mid(i, 2) : QString(c);
                if (t.text == QLatin1String(";")) {
                    // A final semicolon ends the statement; anything after it is another one.
                    int j = i + 1;
                    while (j < n && (m_sql[j].isSpace() || m_sql[j] == ';'))
                        ++j;
                    if (j < n)
                        return failAt(t, QStringLiteral("Only one statement is supported"));
                    // Jumping to the end finishes the loop, and the continue keeps the semicolon
                    // out of the token list.
                    i = n;
                    continue;
                }
                i += int(t.text.size());
            }
            m_tokens.push_back(t);
        }
        // The End token sits just past the text, so errors about something missing point there.
        Token end;
        end.pos = n;
        m_tokens.push_back(end);
        return true;
    }

    // References to the caller's objects, which must outlive the parser.
    const QString& m_sql;
    const QueryMetadata& m_metadata;
    TParserError& m_error;
    std::vector<Token> m_tokens;
    int m_i = 0;
};

} // namespace

bool ParseSql(const QString& sql, const QueryMetadata& metadata, SelectQuery& query,
              TParserError& error)
{
    // `error` is written on failure only; after a success it still holds what the caller passed
    // in.
    SelectQuery parsed;
    Parser parser(sql, metadata, error);
    if (!parser.Parse(parsed)) {
        query.Clear();
        return false;
    }
    query = parsed;
    return true;
}

QString CleanSQL(const QString& sql)
{
    QString s = sql.trimmed();
    // Trimming after each chop also removes semicolons with blanks between them, as in "a ; ;".
    while (s.endsWith(';')) {
        s.chop(1);
        s = s.trimmed();
    }
    // Line breaks and control characters become blanks, outside and inside literals alike; a
    // line break that ends a "--" comment is kept.
    QString out;
    out.reserve(s.size());
    bool inString = false;
    bool inComment = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // Comment state is tested first, so an apostrophe in a comment does not open a literal;
        // likewise "--" inside a literal does not start a comment.
        if (inComment) {
            if (c == '\r' || c == '\n') {
                inComment = false;
                if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                    ++i;
                out += '\n';
                continue;
            }
        } else if (inString) {
            // A doubled quote closes the literal and the next character reopens it, so the state
            // is right again after the pair.
            if (c == '\'')
                inString = false;
        } else if (c == '\'') {
            inString = true;
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            inComment = true;
        }
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            out += ' ';
            ++i;
        } else if (c == '\r' || c == '\n' || c == QChar(0) || c == '\t' || c == '\v') {
            out += ' ';
        } else {
            out += c;
        }
    }
    // One pass only halves a run, four blanks becoming two, so it repeats until no pair is left.
    while (out.contains(QLatin1String("  ")))
        out.replace(QLatin1String("  "), QLatin1String(" "));
    // After the collapse at most one blank is left on either side of a kept break, so one pass
    // each is enough: "a -- x\r\n  FROM t" ends as "a -- x\nFROM t".
    out.replace(QLatin1String(" \n"), QLatin1String("\n"));
    out.replace(QLatin1String("\n "), QLatin1String("\n"));
    return out;
}

namespace
{

// Applies an edit to a copy, writes it and reads it back; the query takes the result only when
// it reads back.
template <typename Edit>
bool EditThroughSql(SelectQuery& query, const QueryMetadata& metadata, TParserError& error,
                    Edit edit)
{
    // ParseSql does not clear the error on success, so an old message would otherwise survive a
    // successful edit.
    error.Reset();
    if (query.IsEmpty()) {
        error.ErrMsg = QStringLiteral("Add a table or view to the query first");
        return false;
    }
    SelectQuery changed = query;
    if (!edit(changed)) {
        error.ErrMsg = QStringLiteral("No such row");
        return false;
    }
    SelectQuery parsed;
    // Positions in the error refer to the generated statement, not to the text that was typed in.
    // ParseSql clears its target on failure, hence the separate `parsed`.
    if (!ParseSql(GenerateSql(changed), metadata, parsed, error))
        return false;
    // Takes the parsed form rather than `changed`, so the number of rows can differ from what the
    // edit made and callers should read the lists again.
    query = parsed;
    return true;
}

} // namespace

bool SetQueryCondition(SelectQuery& query, const QueryMetadata& metadata, int index,
                       const QString& condition, TParserError& error)
{
    const QString text = condition.simplified();
    return EditThroughSql(query, metadata, error, [&](SelectQuery& q) {
        if (index < 0 || index > q.conditions.size())
            return false;
        // Empty text at the index just past the last row changes nothing and still succeeds.
        if (text.isEmpty()) {
            if (index < q.conditions.size())
                q.conditions.removeAt(index);
        } else if (index == q.conditions.size()) {
            q.conditions << text;
        } else {
            q.conditions[index] = text;
        }
        return true;
    });
}

bool SetQueryOrder(SelectQuery& query, const QueryMetadata& metadata, int index,
                   const QString& expression, bool descending, TParserError& error)
{
    const QString text = expression.simplified();
    return EditThroughSql(query, metadata, error, [&](SelectQuery& q) {
        // With two terms, index 0 or 1 replaces or removes a row and 2 appends one; anything else
        // is refused as "No such row".
        const int count = int(q.order.size());
        if (index < 0 || index > count)
            return false;
        if (text.isEmpty()) {
            if (index < count)
                q.order.erase(q.order.begin() + index);
        } else if (index == count) {
            q.order.push_back({text, descending});
        } else {
            q.order[size_t(index)] = {text, descending};
        }
        return true;
    });
}

} // namespace brimvale::database
