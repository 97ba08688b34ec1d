#include "site/PageRunner.h"

#include "site/StatementLimit.h"
#include "site/Utf8Statement.h"
#include "site/VbsDeclarations.h"
#include "site/WineEngine.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace brimvale::site
{

QString PageResponse::problemText() const
{
    QStringList lines;
    if (!failure.isEmpty())
        lines << failure;
    for (const SiteProblem& p : problems)
        lines << p.text();
    if (!lines.isEmpty())
        lines << QStringLiteral("--- page output:") << body.left(4000);
    return lines.join(QLatin1Char('\n'));
}

namespace
{

// A JScript string literal.
QString js(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + QString(c);
        else if (u < 32 || u > 126)
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

QString jsPairs(const NameValues& values)
{
    QStringList items;
    for (const auto& [k, v] : values)
        items << QStringLiteral("[%1,%2]").arg(js(k), js(v));
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString unescapeLine(const QString& s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            const QChar n = s[++i];
            out += n == QLatin1Char('n')   ? QChar('\n')
                   : n == QLatin1Char('t') ? QChar('\t')
                   : n == QLatin1Char('r') ? QChar('\r')
                                           : n;
        } else
            out += s[i];
    }
    return out;
}

// Whether a text holds a character beyond the first 65,536 (an emoji).
bool beyondFirstPlane(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

// A file of the host folder (the stand-ins and the host script are ASCII), read once a process.
QString hostText(const QString& name)
{
    static QHash<QString, QString> read;
    static std::mutex guard;
    std::lock_guard lock(guard);
    auto it = read.find(name);
    if (it == read.end()) {
        QFile f(WineEngine::hostFolder() + QLatin1Char('/') + name);
        it = read.insert(name, f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll())
                                                           : QString());
    }
    return *it;
}

bool writeAscii(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toLatin1()) >= 0;
}

// The programs of a run without the routines nothing calls, each such routine left as blank
// lines so that every line keeps its number. Wine's script engine finds a name by walking every
// global name there is, and a builtin's only after all of them, so each routine a run never
// calls costs every statement of the run. A routine is kept when its name stands anywhere in a
// program's own statements (classes included), in a kept routine, or in `callers` (the host
// script, which calls routines by name); strings and comments count. Programs that can name a
// routine at run time (GetRef, Eval, Execute of a text) are left whole; the first program is
// the page, the others are the stand-ins, which never do.
QStringList withoutUncalledRoutines(QStringList programs, const QString& callers)
{
    static const QRegularExpression dynamic(
        QStringLiteral(R"((?<![.\w])(GetRef|Eval|Execute|ExecuteGlobal)\b(?![ \t]*=))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression start(
        QStringLiteral(
            R"(^[ \t]*(?:(?:Public|Private)[ \t]+)?(?:Function|Sub)[ \t]+([A-Za-z_]\w*))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression stop(QStringLiteral(R"(^[ \t]*End[ \t]+(?:Function|Sub)\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression oneLine(QStringLiteral(R"(:[ \t]*End[ \t]+(?:Function|Sub)\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression classStart(
        QStringLiteral(R"(^[ \t]*(?:(?:Public|Private)[ \t]+)?Class[ \t]+\w)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression classStop(QStringLiteral(R"(^[ \t]*End[ \t]+Class\b)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression word(QStringLiteral(R"([A-Za-z_]\w*)"));
    struct Routine {
        int program;
        qsizetype first, last;
    };
    QList<QStringList> lines;
    QHash<QString, Routine> routines;
    QString rest = callers; // what calls routines from outside them
    for (int p = 0; p < programs.size(); ++p) {
        lines << programs[p].split(QLatin1Char('\n'));
        const QStringList& own = lines.last();
        bool inClass = false;
        for (qsizetype i = 0; i < own.size(); ++i) {
            const QString& line = own[i];
            if (!inClass && line.contains(classStart))
                inClass = true;
            else if (inClass && line.contains(classStop))
                inClass = false;
            const QRegularExpressionMatch m =
                inClass ? QRegularExpressionMatch() : start.match(line);
            if (!m.hasMatch()) {
                if (p == 0 && line.contains(dynamic))
                    return programs;
                rest += QLatin1Char('\n') + line;
                continue;
            }
            qsizetype j = i;
            if (!line.contains(oneLine))
                while (j < own.size() && !own[j].contains(stop))
                    ++j;
            // a routine without its end, or two of one name: the engine is left to report it
            if (j == own.size() || routines.contains(m.captured(1).toLower()))
                return programs;
            routines.insert(m.captured(1).toLower(), {p, i, j});
            i = j;
        }
    }
    QSet<QString> kept;
    QStringList todo;
    const auto reach = [&](QStringView text) {
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const QString name = it.next().captured(0).toLower();
            if (routines.contains(name) && !kept.contains(name)) {
                kept.insert(name);
                todo << name;
            }
        }
    };
    reach(rest);
    while (!todo.isEmpty()) {
        const Routine r = routines.value(todo.takeLast());
        for (qsizetype i = r.first; i <= r.last; ++i) {
            const QString& line = lines[r.program][i];
            if (r.program == 0 && line.contains(dynamic))
                return programs;
            reach(line);
        }
    }
    for (auto it = routines.cbegin(); it != routines.cend(); ++it) {
        if (kept.contains(it.key()))
            continue;
        QStringList& own = lines[it->program];
        for (qsizetype i = it->first; i <= it->last; ++i)
            own[i] = own[i].endsWith(QLatin1Char('\r')) ? QStringLiteral("\r") : QString();
    }
    for (int p = 0; p < programs.size(); ++p)
        programs[p] = lines[p].join(QLatin1Char('\n'));
    return programs;
}

// The program as the test engine runs it: "Response.End" and ADO's optional arguments are
// spelled as the stand-ins take them.
QString forRun(QString code)
{
    static const QRegularExpression end(QStringLiteral(R"(\bResponse\.End\b)"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression executeCall(QStringLiteral(R"(\.Execute\(\s*\))"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression executeBare(QStringLiteral(R"(\.Execute(?=[ \t]*(?:$|:|')))"),
                                                QRegularExpression::CaseInsensitiveOption |
                                                    QRegularExpression::MultilineOption);
    code.replace(end, QStringLiteral("Response.hvt_End"));
    // "Dim a()" followed by ReDim brings the test engine down; "Dim a" does the same job.
    static const QRegularExpression dynamicArray(
        QStringLiteral(
            R"(^([ \t]*(?:Dim|Private|Public)[ \t][^':\n]*?\b[A-Za-z_][A-Za-z0-9_]*)\(\s*\))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    for (int guard = 0; guard < 8 && code.contains(dynamicArray); ++guard)
        code.replace(dynamicArray, QStringLiteral("\\1"));
    // A collection property with an index: the test engine does not hand the index on to the
    // collection's default member.
    static const QRegularExpression indexed(QStringLiteral(R"(\.(Fields|Parameters|Contents)\()"),
                                            QRegularExpression::CaseInsensitiveOption);
    code.replace(indexed, QStringLiteral(".\\1.Item("));
    code.replace(executeCall, QStringLiteral(".Execute(hvt_Optional)"));
    code.replace(executeBare, QStringLiteral(".Execute hvt_Optional"));
    // A statement of its own line that runs SQL keeps the database's error and raises it on that
    // line, where the web server reports it (a raise in the stand-ins would be told at a line
    // of theirs). Lines with a comment, a continuation or a one-line If are left as they are.
    static const QRegularExpression databaseCall(
        QStringLiteral(R"(^([ \t]*)((?:Set[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*=[ \t]*)?)"
                       R"([A-Za-z_][A-Za-z0-9_]*\.(?:Execute|Open)\b[^'\r\n]*?)[ \t]*(\r?)$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QString out;
    out.reserve(code.size() + 4096);
    qsizetype at = 0;
    for (auto it = databaseCall.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString statement = m.captured(2) + m.captured(3);
        out += QStringView(code).mid(at, m.capturedStart() - at);
        if (statement.endsWith(QLatin1Char('_')) || statement.contains(QLatin1Char(':')))
            out += m.captured(0);
        else
            out += m.captured(1) + QStringLiteral("hvt_DbDefer: ") + statement +
                   QStringLiteral(": If hvt_DbFailed() Then Err.Raise hvt_DbNumber, \"Microsoft "
                                  "OLE DB Provider for ODBC Drivers\", hvt_DbTake()") +
                   m.captured(4);
        at = m.capturedEnd();
    }
    out += QStringView(code).mid(at);
    return out;
}

// An exact number's text rounded half away from zero to `scale` places, as a provider binds a
// decimal parameter of that scale; empty when the text is no plain number.
QString roundedDecimal(const QString& text, int scale)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*([+-]?)(\d*)(?:\.(\d*))?\s*$)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return {};
    const bool negative = m.captured(1) == QLatin1String("-");
    QString whole = m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2);
    QString fraction = m.captured(3);
    const bool up = fraction.size() > scale && fraction.at(scale) >= QLatin1Char('5');
    fraction = fraction.left(scale).leftJustified(scale, QLatin1Char('0'));
    QString digits = whole + fraction;
    if (up) {
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits.at(i) == QLatin1Char('9'))
            digits[i--] = QLatin1Char('0');
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
        else
            digits[i] = QChar(digits.at(i).unicode() + 1);
    }
    whole = digits.left(digits.size() - scale);
    fraction = digits.right(scale);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    QString out = (negative ? QStringLiteral("-") : QString()) + whole;
    if (scale > 0)
        out += QLatin1Char('.') + fraction;
    return out;
}

} // namespace

// The harness's side of the stand-ins' calls for the database and the file system. The host
// leaves each call as a file "q<n>.txt" in the run's exchange folder and waits for "a<n>.txt";
// files rather than a socket, because Wine's HTTP client can lose the end of an answer when the
// machine is busy.
class PageRunner::Bridge
{
public:
    Bridge(const QString& webRoot, const QString& connection)
        : m_webRoot(QFileInfo(webRoot).absoluteFilePath()), m_connection(connection)
    {
        m_thread = std::thread([this] { serve(); });
    }

    ~Bridge()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    QString lastConnectionString()
    {
        std::lock_guard lock(m_mutex);
        return m_lastConnection;
    }
    void mapConnection(const QString& pageConnection, const QString& odbcConnection)
    {
        std::lock_guard lock(m_mutex);
        m_mapped.insert(mappingKey(pageConnection), odbcConnection);
    }
    // A page connection as the mapping knows it: without regard to case, its file named as this
    // machine names it, and without the SQLite driver's options that the site adds to the
    // database's own string (the foreign keys kept, no database created).
    static QString mappingKey(const QString& pageConnection)
    {
        static const QRegularExpression added(
            QStringLiteral(R"(;\s*(?:FKSupport|NoCreat)\s*=[^;]*)"),
            QRegularExpression::CaseInsensitiveOption);
        return machineConnection(pageConnection).remove(added).trimmed().toLower();
    }
    // A page's connection string with the file of its Database value (a path of Wine's drive
    // Z:, as the page builds it) named as this machine names it.
    static QString machineConnection(const QString& pageConnection)
    {
        static const QRegularExpression file(QStringLiteral(R"((^|;)(\s*Database\s*=)([^;]*))"),
                                             QRegularExpression::CaseInsensitiveOption);
        QString out = pageConnection;
        const QRegularExpressionMatch m = file.match(out);
        QString path = m.captured(3).trimmed();
        if (!m.hasMatch() || !path.startsWith(QLatin1String("Z:"), Qt::CaseInsensitive))
            return out;
        path = QDir::cleanPath(path.mid(2).replace(QLatin1Char('\\'), QLatin1Char('/')));
        return out.replace(m.capturedStart(3), m.capturedLength(3), path);
    }
    // The folder of the next run's calls.
    void beginRun(const QString& folder)
    {
        std::lock_guard lock(m_mutex);
        m_folder = folder;
        m_queries.clear();
        m_heldRows.clear();
    }
    // The statements of the run so far, with the rows each returned.
    QList<QPair<QString, int>> queries()
    {
        std::lock_guard lock(m_mutex);
        return m_queries;
    }
    // Ends the run's database connections as a server ends those of a request, rolling back
    // what a page left open (a page stopped by an error in a transaction): the next page, and
    // the test itself, find the database free. Returns once they are closed and no call of the
    // run is being answered any more.
    void endRun()
    {
        {
            std::lock_guard lock(m_mutex);
            m_folder.clear();
        }
        // (the serving thread, whose connections they are, closes them once it has answered
        // what it holds of the run)
        m_closeDatabase = true;
        while (m_closeDatabase && !m_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    void serve()
    {
        while (!m_stop) {
            QString folder;
            {
                std::lock_guard lock(m_mutex);
                folder = m_folder;
            }
            bool any = false;
            std::unique_lock working(m_workMutex);
            if (folder.isEmpty() && m_closeDatabase) {
                closeDatabases();
                m_closeDatabase = false;
            }
            if (!folder.isEmpty()) {
                const QDir dir(folder);
                for (const QString& name : dir.entryList({QStringLiteral("q*.txt")}, QDir::Files)) {
                    const QString number = name.mid(1, name.size() - 5);
                    const QString request = WineEngine::readText(dir.filePath(name));
                    QFile::remove(dir.filePath(name));
                    const QString reply = answer(request);
                    const QString temporary = dir.filePath(QStringLiteral("a%1.tmp").arg(number));
                    WineEngine::writeText(temporary, reply);
                    QFile::rename(temporary, dir.filePath(QStringLiteral("a%1.txt").arg(number)));
                    any = true;
                }
            }
            working.unlock();
            if (!any)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        closeDatabases();
    }

    void closeDatabases()
    {
        for (const QString& name : std::as_const(m_dbNames)) {
            {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                // (a driver refuses to end a connection inside a transaction, and keeps it)
                if (m_inTransaction.contains(name))
                    db.rollback();
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
        m_dbNames.clear();
        m_inTransaction.clear();
    }

    // The database the page's connection string stands for: the one mapped to it, else the
    // runner's own.
    QSqlDatabase database(const QString& pageConnection, QString* error)
    {
        QString odbc = m_connection;
        {
            std::lock_guard lock(m_mutex);
            odbc = m_mapped.value(mappingKey(pageConnection), m_connection);
        }
        // (the connection the page itself names, on this machine)
        if (odbc == QLatin1String(PageRunner::kPageConnection))
            odbc = machineConnection(pageConnection);
        // The SQLite driver's foreign-key option as the page's connection sets it.
        static const QRegularExpression fk(QStringLiteral(R"((?:^|;)\s*FKSupport\s*=\s*([^;]*))"),
                                           QRegularExpression::CaseInsensitiveOption);
        if (const QRegularExpressionMatch m = fk.match(pageConnection);
            m.hasMatch() && odbc.contains(QLatin1String("SQLite"), Qt::CaseInsensitive) &&
            !fk.match(odbc).hasMatch())
            odbc += QStringLiteral(";FKSupport=") + m.captured(1).trimmed();
        QString name = m_dbNames.value(odbc);
        if (name.isEmpty()) {
            name = QStringLiteral("page-bridge-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
            m_dbNames.insert(odbc, name);
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
            db.setDatabaseName(odbc);
            if (!db.open())
                *error = db.lastError().text();
        }
        return QSqlDatabase::database(name, false);
    }

    // A path the page gave (as the engine sees it), if it lies under the web root.
    QString localPath(const QString& windowsPath) const
    {
        QString p = windowsPath;
        if (p.startsWith(QLatin1String("Z:"), Qt::CaseInsensitive))
            p = p.mid(2);
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
        p = QDir::cleanPath(p);
        if (!p.startsWith(m_webRoot + QLatin1Char('/')))
            return {};
        return p;
    }

    static QString jsValue(const QVariant& v)
    {
        if (v.isNull())
            return QStringLiteral("null");
        switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
            return QString::number(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return QString::number(v.toDouble(), 'g', 17);
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QMetaType::QDateTime:
            return QStringLiteral("{d:%1}").arg(
                js(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        case QMetaType::QDate:
            return QStringLiteral("{d:%1}").arg(
                js(v.toDate().toString(QStringLiteral("yyyy-MM-dd"))));
        case QMetaType::QTime:
            return QStringLiteral("{d:%1}").arg(js(
                QStringLiteral("1899-12-30 ") + v.toTime().toString(QStringLiteral("HH:mm:ss"))));
        case QMetaType::QByteArray:
            return QStringLiteral("{b:%1}").arg(js(QString::fromLatin1(v.toByteArray().toHex())));
        default: {
            // The MariaDB driver hands text on with its terminating NUL; a provider never does.
            QString text = v.toString();
            while (text.endsWith(QChar(0)))
                text.chop(1);
            return js(text);
        }
        }
    }

    // The ADO type of a column, from what the driver reports.
    static int adoType(const QSqlField& f)
    {
        switch (f.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UInt:
            return 3;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return 20;
        case QMetaType::Double:
        case QMetaType::Float:
            return 5;
        case QMetaType::Bool:
            return 11;
        case QMetaType::QDate:
            return 133;
        case QMetaType::QTime:
            return 134;
        case QMetaType::QDateTime:
            return 135;
        case QMetaType::QByteArray:
            return 205;
        default:
            return 202;
        }
    }

    QVariant parameter(const QString& typeAndScale, bool null, const QString& text, QString* error)
    {
        const int t = typeAndScale.section(QLatin1Char(':'), 0, 0).toInt();
        const QString scale = typeAndScale.section(QLatin1Char(':'), 1);
        if (null)
            return QVariant(QMetaType::fromType<QString>());
        switch (t) {
        case 2:
        case 3:
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: {
            bool ok = false;
            const qlonglong n = text.trimmed().toLongLong(&ok);
            if (!ok || ((t == 3 || t == 2) && (n > 2147483647LL || n < -2147483648LL)))
                *error = QStringLiteral(
                    "Application uses a value of the wrong type for the current operation.");
            return n;
        }
        case 6:
        case 14:
        case 131:
        case 139: {
            // Exact: the digits as given, to the parameter's scale (a currency has four places;
            // a decimal without a scale set is bound as a whole number, as ADO's is).
            const QString exact = roundedDecimal(text, t == 6 ? 4 : qBound(0, scale.toInt(), 38));
            if (exact.isEmpty())
                *error = QStringLiteral(
                    "Application uses a value of the wrong type for the current operation.");
            return exact;
        }
        case 4:
        case 5: {
            bool ok = false;
            const double d = text.trimmed().toDouble(&ok);
            if (!ok)
                *error = QStringLiteral(
                    "Application uses a value of the wrong type for the current operation.");
            return d;
        }
        case 11:
            return text == QLatin1String("1");
        case 7:
        case 133:
        case 134:
        case 135: {
            // A date as ADO hands it to the driver: a timestamp (adDate, adDBTimeStamp), a date
            // (adDBDate) or a time (adDBTime), never the page's text.
            const QString given = text.trimmed().replace(QLatin1Char('T'), QLatin1Char(' '));
            const QDateTime at =
                QDateTime::fromString(given.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const QDate day = QDate::fromString(given.left(10), Qt::ISODate);
            if (!at.isValid() && !(t == 133 && day.isValid())) {
                *error = QStringLiteral(
                    "Application uses a value of the wrong type for the current operation.");
                return {};
            }
            if (t == 133)
                return at.isValid() ? at.date() : day;
            if (t == 134)
                return at.time();
            return at;
        }
        case 128:
        case 204:
        case 205:
            return QByteArray::fromHex(text.mid(4).toLatin1());
        default:
            return text;
        }
    }

    // The statement as the connection's driver takes it. Qt's ODBC layer hands a text
    // parameter to the MariaDB driver with its terminating NUL, which that driver stores and
    // compares as a character: there each text parameter is taken without it.
    static QString forDriver(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
    {
        if (!db.databaseName().contains(QLatin1String("MariaDB"), Qt::CaseInsensitive) &&
            !db.databaseName().contains(QLatin1String("MySQL"), Qt::CaseInsensitive))
            return sql;
        QString out;
        QChar quote;
        int n = 0;
        for (const QChar c : sql) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
                quote = c;
            } else if (c == QLatin1Char('?')) {
                const QVariant& v = values.value(n++);
                if (!v.isNull() && v.metaType().id() == QMetaType::QString) {
                    out += QStringLiteral("TRIM(TRAILING CHAR(0 USING utf8mb4) FROM ?)");
                    continue;
                }
            }
            out += c;
        }
        return out;
    }

    // The SQLite driver mangles a statement text that holds a character beyond the first 65,536
    // (an emoji), while it takes one in a bound value: there a quoted string holding one is
    // bound as a value in its place, among the statement's own values in their order.
    static void bindWideLiterals(const QSqlDatabase& db, QString& sql, QVariantList& values)
    {
        if (!holdsWideCharacter(db, sql))
            return;
        QString out;
        QVariantList bound;
        qsizetype n = 0;
        for (qsizetype i = 0; i < sql.size(); ++i) {
            const QChar c = sql[i];
            if (c == QLatin1Char('?')) {
                bound << values.value(n++);
                out += c;
                continue;
            }
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            if (c != QLatin1Char('\'') && c != QLatin1Char('"') && c != QLatin1Char('`') &&
                c != QLatin1Char('[')) {
                out += c;
                continue;
            }
            // a quoted string or name, a doubled quote standing for one
            QString text;
            qsizetype j = i + 1;
            for (; j < sql.size(); ++j) {
                if (sql[j] != close)
                    text += sql[j];
                else if (close != QLatin1Char(']') && j + 1 < sql.size() && sql[j + 1] == close)
                    text += sql[++j];
                else
                    break;
            }
            if (c == QLatin1Char('\'') && j < sql.size() && beyondFirstPlane(text)) {
                out += QLatin1Char('?');
                bound << text;
            } else
                out += QStringView(sql).mid(i, j - i + 1);
            i = j;
        }
        while (n < values.size())
            bound << values.value(n++);
        sql = out;
        values = bound;
    }

    QString answer(const QString& request)
    {
        QStringList lines = request.split(QLatin1Char('\n'));
        for (QString& l : lines)
            l = unescapeLine(l);
        return answerOnce(lines);
    }

    QString answerOnce(const QStringList& lines)
    {
        const QString op = lines.value(0);
        if (op == QLatin1String("md5"))
            return QStringLiteral("({hex:%1})")
                .arg(js(QString::fromLatin1(
                    QCryptographicHash::hash(QByteArray::fromHex(lines.value(1).toLatin1()),
                                             QCryptographicHash::Md5)
                        .toHex())));
        if (op == QLatin1String("guid"))
            return QStringLiteral("({text:%1})")
                .arg(js(QUuid::createUuid().toString(QUuid::WithBraces).toUpper()));
        if (op == QLatin1String("save") || op == QLatin1String("load")) {
            const QString path = localPath(lines.value(1));
            if (path.isEmpty())
                return QStringLiteral("({error:%1})")
                    .arg(js(QStringLiteral("Write to file failed: outside the site: ") +
                            lines.value(1)));
            QFile f(path);
            if (op == QLatin1String("save")) {
                if (!f.open(QIODevice::WriteOnly) ||
                    f.write(QByteArray::fromHex(lines.value(2).toLatin1())) < 0)
                    return QStringLiteral("({error:%1})")
                        .arg(js(QStringLiteral("Write to file failed.")));
                return QStringLiteral("({})");
            }
            if (!f.open(QIODevice::ReadOnly))
                return QStringLiteral("({error:%1})")
                    .arg(js(QStringLiteral("File could not be opened.")));
            return QStringLiteral("({hex:%1})").arg(js(QString::fromLatin1(f.readAll().toHex())));
        }
        if (op == QLatin1String("rows")) {
            // the next window of a result's rows
            const QStringList rows = m_heldRows.value(lines.value(1).toInt());
            return QStringLiteral("({rows:[%1]})")
                .arg(rows.mid(lines.value(2).toInt(), RowWindow).join(QLatin1Char(',')));
        }
        {
            std::lock_guard lock(m_mutex);
            m_lastConnection = lines.value(1);
        }
        QString error;
        QSqlDatabase db = database(lines.value(1), &error);
        if (!error.isEmpty())
            return QStringLiteral("({error:%1})").arg(js(error));
        if (op == QLatin1String("begin") || op == QLatin1String("commit") ||
            op == QLatin1String("rollback")) {
            const bool done = op == QLatin1String("begin")    ? db.transaction()
                              : op == QLatin1String("commit") ? db.commit()
                                                              : db.rollback();
            if (done && op == QLatin1String("begin"))
                m_inTransaction.insert(db.connectionName());
            else if (done)
                m_inTransaction.remove(db.connectionName());
            return done ? QStringLiteral("({})")
                        : QStringLiteral("({error:%1})").arg(js(db.lastError().text()));
        }
        if (op != QLatin1String("query"))
            return QStringLiteral("({error:%1})").arg(js(QStringLiteral("unknown request ") + op));
        const QString sql = lines.value(2);
        const int count = lines.value(3).toInt();
        QVariantList values;
        for (int i = 0; i < count; ++i) {
            const int at = 4 + i * 3;
            values << parameter(lines.value(at), lines.value(at + 1) == QLatin1String("1"),
                                lines.value(at + 2), &error);
            if (!error.isEmpty())
                return QStringLiteral("({error:%1})").arg(js(error));
        }
        // (the command's limit in seconds, after the values; none from an older page host)
        const int limit = lines.value(4 + count * 3).toInt();
        QString statement = sql;
        bindWideLiterals(db, statement, values);
        if (holdsWideCharacter(db, statement)) {
            // (a quoted name with an emoji: the driver's narrow entry points take it whole)
            const Utf8StatementResult r = RunUtf8Statement(db, statement, values, limit);
            if (!r.error.isEmpty())
                return QStringLiteral("({error:%1%2})")
                    .arg(js(r.error), r.timedOut ? QStringLiteral(",timedOut:true") : QString());
            if (!r.isSelect)
                return affectedAnswer(sql, r.affected, r.warnings);
            QStringList rows;
            for (const QVariantList& row : r.rows) {
                QStringList cells;
                for (const QVariant& v : row)
                    cells << jsValue(v);
                rows << QLatin1Char('[') + cells.join(QLatin1Char(',')) + QLatin1Char(']');
            }
            return rowsAnswer(sql, r.columns, rows);
        }
        if (writes(statement)) {
            // (run by the harness itself: Qt's driver drops what the driver reports beside a
            // statement's success, which ADO hands to the page in the connection's Errors)
            const Utf8StatementResult r =
                RunOdbcWrite(db, forDriver(db, statement, values), values, limit);
            if (!r.error.isEmpty())
                return QStringLiteral("({error:%1%2})")
                    .arg(js(r.error), r.timedOut ? QStringLiteral(",timedOut:true") : QString());
            return affectedAnswer(sql, r.affected, r.warnings);
        }
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // What the provider reports to the page: the driver's own text, as ADO gives it, without
        // the statement (whose column names the page would take for the refused ones).
        std::unique_ptr<StatementLimit> bound;
        const auto refused = [&q, &bound] {
            const QSqlError e = q.lastError();
            const QString own = e.databaseText().trimmed();
            const bool late = bound && bound->timedOut(e.text());
            QString text = own.isEmpty() ? e.text().trimmed() : own;
            if (text.isEmpty())
                text = QStringLiteral("Query timeout expired");
            return QStringLiteral("({error:%1%2})")
                .arg(js(text), late ? QStringLiteral(",timedOut:true") : QString());
        };
        if (!q.prepare(forDriver(db, statement, values)))
            return refused();
        if (const QVariant h = q.result()->handle(); limit > 0 && h.isValid() && h.constData())
            bound =
                std::make_unique<StatementLimit>(*static_cast<void* const*>(h.constData()), limit);
        for (const QVariant& v : std::as_const(values))
            q.addBindValue(v);
        if (!q.exec())
            return refused();
        if (!q.isSelect())
            return affectedAnswer(sql, q.numRowsAffected());
        const QSqlRecord rec = q.record();
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < rec.count(); ++c)
                cells << jsValue(q.value(c));
            rows << QLatin1Char('[') + cells.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        // (a statement cancelled while its rows were read has no result)
        if (bound && bound->timedOut(QString()))
            return refused();
        return rowsAnswer(sql, rec, rows);
    }

    // Whether a statement still holds a character beyond the first 65,536 for the SQLite
    // driver, whose wide entry points (those Qt's driver calls) mangle it.
    static bool holdsWideCharacter(const QSqlDatabase& db, const QString& sql)
    {
        return db.databaseName().contains(QLatin1String("SQLite"), Qt::CaseInsensitive) &&
               beyondFirstPlane(sql);
    }

    // Whether a statement writes (an INSERT, UPDATE or DELETE), by its first word.
    static bool writes(const QString& sql)
    {
        static const QRegularExpression word(QStringLiteral(R"(^[\s(]*(INSERT|UPDATE|DELETE)\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
        return word.match(sql).hasMatch();
    }

    QString affectedAnswer(const QString& sql, int affected,
                           const QList<OdbcWarning>& warnings = {})
    {
        {
            std::lock_guard lock(m_mutex);
            m_queries.append({sql, -1});
        }
        QStringList listed;
        for (const OdbcWarning& w : warnings)
            listed
                << QStringLiteral("[%1,%2,%3]").arg(js(w.state)).arg(w.nativeError).arg(js(w.text));
        return QStringLiteral("({affected:%1,warnings:[%2]})")
            .arg(affected)
            .arg(listed.join(QLatin1Char(',')));
    }

    // A result's answer: its columns, and its rows (each a list of the cells' forms).
    QString rowsAnswer(const QString& sql, const QSqlRecord& rec, QStringList rows)
    {
        QStringList cols;
        for (int c = 0; c < rec.count(); ++c)
            cols << QStringLiteral("[%1,%2,%3]")
                        .arg(js(rec.fieldName(c)))
                        .arg(adoType(rec.field(c)))
                        .arg(rec.field(c).length());
        {
            std::lock_guard lock(m_mutex);
            m_queries.append({sql, int(rows.size())});
        }
        // A large result goes to the page a window of rows at a time, as a server's cursor
        // hands them out, so the page's engine holds no more of it than the window.
        const qsizetype total = rows.size();
        int held = 0;
        if (total > RowWindow) {
            held = ++m_lastHeld;
            m_heldRows.insert(held, rows);
            rows = rows.mid(0, RowWindow);
        }
        return QStringLiteral("({affected:-1,cols:[%1],total:%2,held:%3,rows:[%4]})")
            .arg(cols.join(QLatin1Char(',')), QString::number(total), QString::number(held),
                 rows.join(QLatin1Char(',')));
    }

    static constexpr int RowWindow = 500;
    QHash<int, QStringList> m_heldRows; // the rows of a run's large results, by their number
    int m_lastHeld = 0;

    QString m_webRoot;
    QString m_connection;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_closeDatabase{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::mutex m_workMutex; // held while the calls of a run are answered
    QString m_lastConnection;
    QMap<QString, QString> m_mapped;  // page connection text (lower case) -> ODBC connection
    QMap<QString, QString> m_dbNames; // ODBC connection -> its open database's name
    QSet<QString> m_inTransaction;    // the names of those a page began a transaction on
    QString m_folder;                 // the exchange folder of the run going on
    // The statements of the run going on.
    QList<QPair<QString, int>> m_queries;
};

PageRunner::PageRunner(const QString& webRoot, const QString& databaseConnection)
    : m_webRoot(QFileInfo(webRoot).absoluteFilePath()),
      m_bridge(std::make_unique<Bridge>(webRoot, databaseConnection)),
      m_sessionId(int(QRandomGenerator::global()->bounded(100000000, 999999999)))
{
}

PageRunner::~PageRunner() = default;

QString PageRunner::lastConnectionString() const
{
    return m_bridge->lastConnectionString();
}

void PageRunner::mapConnection(const QString& pageConnection, const QString& odbcConnection)
{
    m_bridge->mapConnection(pageConnection, odbcConnection);
}

namespace
{

QJsonObject stateObject(const QMap<QString, SessionValue>& values)
{
    QJsonObject out;
    for (auto it = values.begin(); it != values.end(); ++it)
        out.insert(it.key(), QJsonArray{it.value().type, it.value().text});
    return out;
}

QMap<QString, SessionValue> stateValues(const QJsonObject& object)
{
    QMap<QString, SessionValue> out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonArray v = it.value().toArray();
        out.insert(it.key(), SessionValue{v.at(0).toString(), v.at(1).toString()});
    }
    return out;
}

} // namespace

QByteArray PageRunner::visit() const
{
    QJsonObject cookies;
    for (auto it = m_cookies.begin(); it != m_cookies.end(); ++it)
        cookies.insert(it.key(), it.value());
    return QJsonDocument(QJsonObject{{QStringLiteral("session"), stateObject(m_session)},
                                     {QStringLiteral("application"), stateObject(m_application)},
                                     {QStringLiteral("cookies"), cookies},
                                     {QStringLiteral("sessionId"), m_sessionId}})
        .toJson();
}

void PageRunner::setVisit(const QByteArray& saved)
{
    const QJsonObject o = QJsonDocument::fromJson(saved).object();
    if (o.isEmpty())
        return;
    m_session = stateValues(o.value(QStringLiteral("session")).toObject());
    m_application = stateValues(o.value(QStringLiteral("application")).toObject());
    m_cookies.clear();
    const QJsonObject cookies = o.value(QStringLiteral("cookies")).toObject();
    for (auto it = cookies.begin(); it != cookies.end(); ++it)
        m_cookies.insert(it.key(), it.value().toString());
    if (const int id = o.value(QStringLiteral("sessionId")).toInt(); id > 0)
        m_sessionId = id;
}

QString PageRunner::sessionText(const QString& name) const
{
    for (auto it = m_session.begin(); it != m_session.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().text;
    return {};
}

PageResponse PageRunner::get(const QString& page, const NameValues& query)
{
    PageRequest r;
    r.page = page;
    r.query = query;
    return run(r);
}

PageResponse PageRunner::post(const QString& page, const NameValues& form, const NameValues& query)
{
    PageRequest r;
    r.method = QStringLiteral("POST");
    r.page = page;
    r.form = form;
    r.query = query;
    return run(r);
}

PageResponse PageRunner::run(const PageRequest& request)
{
    PageResponse response;
    const AspProgram program = ReadAspPage(m_webRoot, request.page);
    response.problems += program.problems;
    const DeclarationCheck check = CheckDeclarations(program, SharedRoutines(m_webRoot, program));
    response.problems += check.problems;
    if (!response.problems.isEmpty())
        return response;

    QTemporaryDir dir;
    // BRIMVALE_SITE_KEEP=1 keeps the program, request and result of each run for a look.
    if (qEnvironmentVariableIsSet("BRIMVALE_SITE_KEEP")) {
        dir.setAutoRemove(false);
        qWarning("page run files: %s", qPrintable(dir.path()));
    }
    const QString pageFile = dir.filePath(QStringLiteral("page.vbs"));
    // Each run reads its own copy of the stand-ins: the engine's file reader takes a file
    // for itself, so runs at the same time cannot share one.
    const QString preludeFile = dir.filePath(QStringLiteral("asp.vbs"));
    const QStringList programs =
        withoutUncalledRoutines({forRun(check.code), hostText(QStringLiteral("asp.vbs"))},
                                hostText(QStringLiteral("run.js")));
    WineEngine::writeText(pageFile, programs[0]);
    writeAscii(preludeFile, programs[1]);

    // The request as the server would see it.
    QByteArray body;
    QString contentType;
    if (!request.uploads.isEmpty()) {
        const QByteArray boundary = "----hvtBoundary" + QByteArray::number(m_sessionId);
        contentType =
            QStringLiteral("multipart/form-data; boundary=") + QString::fromLatin1(boundary);
        for (const auto& [k, v] : request.form)
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + k.toUtf8() +
                    "\"\r\n\r\n" + v.toUtf8() + "\r\n";
        for (const Upload& u : request.uploads)
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" +
                    u.field.toUtf8() + "\"; filename=\"" + u.fileName.toUtf8() +
                    "\"\r\nContent-Type: " + u.contentType.toUtf8() + "\r\n\r\n" + u.data + "\r\n";
        body += "--" + boundary + "--\r\n";
    } else if (request.method.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0) {
        contentType = QStringLiteral("application/x-www-form-urlencoded");
        QStringList parts;
        for (const auto& [k, v] : request.form)
            parts << QString::fromLatin1(QUrl::toPercentEncoding(k) + '=' +
                                         QUrl::toPercentEncoding(v));
        body = parts.join(QLatin1Char('&')).toLatin1();
    }
    QStringList queryParts;
    for (const auto& [k, v] : request.query)
        queryParts << QString::fromLatin1(QUrl::toPercentEncoding(k) + '=' +
                                          QUrl::toPercentEncoding(v));
    const QString url = QLatin1Char('/') + request.page;
    NameValues server{{QStringLiteral("REQUEST_METHOD"), request.method.toUpper()},
                      {QStringLiteral("URL"), url},
                      {QStringLiteral("SCRIPT_NAME"), url},
                      {QStringLiteral("PATH_INFO"), url},
                      {QStringLiteral("QUERY_STRING"), queryParts.join(QLatin1Char('&'))},
                      {QStringLiteral("SERVER_NAME"), QStringLiteral("localhost")},
                      {QStringLiteral("HTTP_HOST"), QStringLiteral("localhost")},
                      {QStringLiteral("SERVER_PORT"), QStringLiteral("80")},
                      {QStringLiteral("HTTPS"), QStringLiteral("off")},
                      {QStringLiteral("REMOTE_ADDR"), QStringLiteral("127.0.0.1")},
                      {QStringLiteral("LOCAL_ADDR"), QStringLiteral("127.0.0.1")},
                      {QStringLiteral("AUTH_USER"), QString()},
                      {QStringLiteral("LOGON_USER"), QString()},
                      {QStringLiteral("HTTP_USER_AGENT"), QStringLiteral("brimvale-page-runner")},
                      {QStringLiteral("CONTENT_TYPE"), contentType},
                      {QStringLiteral("CONTENT_LENGTH"), QString::number(body.size())}};
    for (const auto& [k, v] : request.serverVars) {
        auto at = std::find_if(server.begin(), server.end(),
                               [&k](const auto& e) { return e.first == k; });
        if (at != server.end())
            at->second = v;
        else
            server.append({k, v});
    }
    // The browser sends the cookies it keeps, the request's own in place of those of its names.
    NameValues cookies = request.cookies;
    for (auto it = m_cookies.begin(); it != m_cookies.end(); ++it)
        if (std::none_of(cookies.begin(), cookies.end(),
                         [&it](const auto& c) { return c.first == it.key(); }))
            cookies.append({it.key(), it.value()});
    auto state = [](const QMap<QString, SessionValue>& values) {
        QStringList items;
        for (auto it = values.begin(); it != values.end(); ++it)
            items << QStringLiteral("[%1,%2,%3]")
                         .arg(js(it.key()), js(it.value().type), js(it.value().text));
        return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    };
    // Put together in one pass: a value holding "%" and a digit (an encoded query) is never read
    // as a place of a later value.
    const QString requestText =
        QStringLiteral("{prelude:") + js(WineEngine::windowsPath(preludeFile)) +
        QStringLiteral(",page:") + js(WineEngine::windowsPath(pageFile)) +
        QStringLiteral(",exchange:") + js(WineEngine::windowsPath(dir.path())) +
        QStringLiteral(",query:") + jsPairs(request.query) + QStringLiteral(",form:") +
        jsPairs(request.uploads.isEmpty() ? request.form : NameValues()) +
        QStringLiteral(",cookies:") + jsPairs(cookies) + QStringLiteral(",server:") +
        jsPairs(server) + QStringLiteral(",session:") + state(m_session) +
        QStringLiteral(",application:") + state(m_application) + QStringLiteral(",bodyHex:") +
        js(QString::fromLatin1(body.toHex())) + QStringLiteral(",webRootWin:") +
        js(WineEngine::windowsPath(m_webRoot)) + QStringLiteral(",pagePath:") + js(url) +
        QStringLiteral(",sessionId:") + js(QString::number(m_sessionId)) + QLatin1Char('}');
    const QString requestFile = dir.filePath(QStringLiteral("request.js"));
    const QString resultFile = dir.filePath(QStringLiteral("result.txt"));
    WineEngine::writeText(requestFile, requestText);
    QString failure;
    bool ran = false;
    m_bridge->beginRun(dir.path());
    // The host makes its result file before the page starts: without it the engine did not
    // start the host at all (Wine's start can fail when many processes start at once), and the
    // page is run again. A result without its end line means the engine itself stopped under
    // the page (a fault of Wine's, never of a page, whose errors the host reports): that run is
    // made once more, from a clean exchange folder, and a second stop is the page's failure.
    QString result;
    bool cutShort = false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        ran = WineEngine::shared().runHost(
            WineEngine::hostFolder() + QStringLiteral("/run.js"),
            {WineEngine::windowsPath(requestFile), WineEngine::windowsPath(resultFile)},
            1000 * std::max(m_pageBoundS, qEnvironmentVariableIntValue("BRIMVALE_PAGE_TIMEOUT_S")),
            &failure);
        if (!QFileInfo::exists(resultFile))
            continue;
        result = WineEngine::readText(resultFile);
        if (result.contains(QLatin1String("\r\nend\t1\r\n")) || cutShort)
            break;
        cutShort = true;
        m_bridge->endRun();
        QFile::remove(resultFile);
        for (const QString& name :
             QDir(dir.path())
                 .entryList({QStringLiteral("q*.txt"), QStringLiteral("a*.txt"),
                             QStringLiteral("w*.tmp"), QStringLiteral("a*.tmp")},
                            QDir::Files))
            QFile::remove(dir.filePath(name));
        m_bridge->beginRun(dir.path());
    }
    m_bridge->endRun();
    response.queries = m_bridge->queries();
    const bool whole = result.contains(QLatin1String("\r\nend\t1\r\n"));
    // Wine's process can stay after the host is done (seen under load): a result that is
    // whole is the page's answer all the same.
    if (!whole && !ran) {
        response.failure = failure;
        return response;
    }
    if (!whole && !result.isEmpty()) {
        response.failure = QStringLiteral("the script engine stopped twice before the result of "
                                          "%1 was whole; the result so far:\n%2")
                               .arg(request.page, result.left(2000));
        return response;
    }
    if (result.isEmpty()) {
        response.failure = QStringLiteral("the script engine wrote no result for ") + request.page;
        return response;
    }
    QMap<QString, SessionValue> session;
    QMap<QString, SessionValue> application;
    bool abandoned = false;
    for (const QString& line : result.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QString key = line.section(QLatin1Char('\t'), 0, 0);
        const QString value = unescapeLine(line.section(QLatin1Char('\t'), 1));
        const QStringList f = value.split(QLatin1Char('\t'));
        if (key == QLatin1String("status")) {
            response.status = value.section(QLatin1Char(' '), 0, 0).toInt();
            response.statusText = value;
        } else if (key == QLatin1String("contentType"))
            response.contentType = value;
        else if (key == QLatin1String("codePage"))
            response.codePage = value.toInt();
        else if (key == QLatin1String("header")) {
            response.headers << value;
            if (value.startsWith(QLatin1String("Location: ")))
                response.location = value.mid(10);
        } else if (key == QLatin1String("cookie"))
            response.cookies << f;
        else if (key == QLatin1String("mail"))
            response.mails << SentMail{f.value(0), f.value(1), f.value(2), f.value(3),
                                       f.value(4), f.value(5), f.value(6)};
        else if (key == QLatin1String("file"))
            response.savedFiles << value;
        else if (key == QLatin1String("abandoned"))
            abandoned = true;
        // (a text kept may hold tabs: it is the rest of the line)
        else if (key == QLatin1String("session"))
            session.insert(f.value(0),
                           SessionValue{f.value(1), value.section(QLatin1Char('\t'), 2)});
        else if (key == QLatin1String("application"))
            application.insert(f.value(0),
                               SessionValue{f.value(1), value.section(QLatin1Char('\t'), 2)});
        else if (key == QLatin1String("body"))
            response.body += value;
        else if (key == QLatin1String("flushed")) // what the page sent before its end
            response.body =
                WineEngine::readText(resultFile + QStringLiteral(".body")) + response.body;
        else if (key == QLatin1String("error")) {
            // what, line, column, number, description, text of the line
            const int at = f.value(1).toInt();
            SourceLine from = f.value(0) == QLatin1String("page")
                                  ? program.originOf(at)
                                  : SourceLine{QStringLiteral("(harness %1)").arg(f.value(0)), at};
            response.problems.push_back(
                {from.file, from.line,
                 QStringLiteral("%1 (error %2)").arg(f.value(4), f.value(3))});
            // A failure of the harness itself is told whatever the test checks of the page.
            if (f.value(0) == QLatin1String("bridge") || f.value(0) == QLatin1String("host"))
                qWarning("page run of %s: %s", qPrintable(request.page), qPrintable(f.value(4)));
        }
    }
    // The browser keeps the cookies the answer sets, and drops those it ends.
    for (const QString& h : response.headers) {
        if (!h.startsWith(QLatin1String("Set-Cookie: ")))
            continue;
        const QStringList parts = h.mid(12).split(QLatin1Char(';'));
        const QString name = parts.first().section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = parts.first().section(QLatin1Char('='), 1);
        const bool ended = std::any_of(parts.begin() + 1, parts.end(), [](const QString& a) {
            return a.trimmed().compare(QLatin1String("Max-Age=0"), Qt::CaseInsensitive) == 0;
        });
        if (ended || value.isEmpty())
            m_cookies.remove(name);
        else
            m_cookies.insert(name, value);
    }
    for (const QStringList& c : response.cookies)
        if (c.value(1).isEmpty() && !c.value(0).isEmpty())
            m_cookies.insert(c.value(0), c.value(2));
    m_session = abandoned ? QMap<QString, SessionValue>() : session;
    m_application = application;
    if (abandoned)
        m_sessionId = int(QRandomGenerator::global()->bounded(100000000, 999999999));
    return response;
}

QString AuditTrailText(const QString& webRoot, QStringConverter::Encoding encoding)
{
    QString text;
    QDirIterator it(webRoot, {QStringLiteral("audittrail_*.txt")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QString part = QStringDecoder(encoding)(f.readAll());
        text += part.remove(QChar(0));
    }
    return text;
}

} // namespace brimvale::site
