/*
 * Runs one SQL statement straight through ODBC on the connection a QSqlDatabase already holds, and
 * gives back rows typed much as Qt's own driver would. Both entry points lead to runStatement and
 * differ in whether the statement's text and the driver's messages travel as 8-bit text or UTF-16.
 * It borrows the connection handle, allocates a Statement, starts a StatementLimit on it, then
 * prepares, binds and executes. A statement without result columns ends with its row count;
 * otherwise the columns are described first, since their types decide how each cell is fetched.
 */
#include "site/Utf8Statement.h"

#include "site/StatementLimit.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace brimvale::site
{

namespace
{

// The casts between SQLWCHAR and char16_t pointers below, for statement text, bound values, cells
// and messages, hold only while both have the same size.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC uses 2-byte SQLWCHAR");

// The descriptions of a handle's diagnostic records, one after the other.
QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    QStringList parts;
    // Records are numbered from 1 and the first one that cannot be read ends the list. A null
    // handle gives an empty text, so callers may ask even when the allocation failed.
    for (SQLSMALLINT i = 1; handle != SQL_NULL_HANDLE && i < 32; ++i) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1];
        SQLINTEGER nativeError = 0;
        SQLCHAR text[SQL_MAX_MESSAGE_LENGTH + 1];
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, i, state, &nativeError, text,
                                         SQLSMALLINT(sizeof(text)), &length)))
            break;
        // The driver reports the full length of a message even when it had to cut it, so the
        // length is held to what the buffer contains without its terminator.
        parts << QString::fromUtf8(reinterpret_cast<const char*>(text),
                                   qMin<qsizetype>(length, qsizetype(sizeof(text)) - 1));
    }
    return parts.join(u' ');
}

// The type Qt's driver gives a column of an ODBC type.
QMetaType columnType(SQLSMALLINT sqlType, bool isSigned)
{
    // The type chosen here becomes the field's type in column() and then selects the branch in
    // cell(), so a change to one needs a look at the other.
    switch (sqlType) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return QMetaType::fromType<double>();
    case SQL_REAL:
        return QMetaType::fromType<float>();
    case SQL_SMALLINT:
        return isSigned ? QMetaType::fromType<short>() : QMetaType::fromType<ushort>();
    case SQL_INTEGER:
    case SQL_BIT:
        return isSigned ? QMetaType::fromType<int>() : QMetaType::fromType<uint>();
    // Unsigned whatever the driver says of the sign, unlike the other integer types.
    case SQL_TINYINT:
        return QMetaType::fromType<uint>();
    case SQL_BIGINT:
        return isSigned ? QMetaType::fromType<qlonglong>() : QMetaType::fromType<qulonglong>();
    // Drivers may report the older ODBC 2 codes or the ODBC 3 ones for dates and times, so both
    // are listed.
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return QMetaType::fromType<QDate>();
    case SQL_TIME:
    case SQL_TYPE_TIME:
        return QMetaType::fromType<QTime>();
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return QMetaType::fromType<QDateTime>();
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_GUID:
        return QMetaType::fromType<QString>();
    default:
        return QMetaType::fromType<QByteArray>();
    }
}

// Owns one ODBC statement handle together with the memory its parameters are bound to. It cannot
// be copied, since two owners would free the same handle. The calls must come in ODBC's order:
// prepare, bind, execute, describe the columns, then read cells after each fetch.
class Statement
{
public:
    explicit Statement(SQLHDBC dbc)
    {
        // A failed allocation leaves the null handle, which the caller has to test before use.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt)))
            m_stmt = SQL_NULL_HSTMT;
    }
    ~Statement()
    {
        // The destructor's body runs before the members go, so the handle is freed while the
        // buffers bound to it still exist.
        if (m_stmt != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    SQLHSTMT handle() const { return m_stmt; }

    // Binds the values as Qt's driver does: each by its type, a text as UTF-16.
    bool bind(const QVariantList& values, int timestampPrecision)
    {
        // Both vectors get their full size before the first bind. The driver keeps the addresses
        // it is given and reads them only at execution, so growing a vector in the loop would
        // leave earlier parameters pointing at freed memory.
        m_storage.assign(values.size(), QByteArray());
        m_indicators.assign(values.size(), 0);
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QVariant& v = values.at(i);
            // A null value still goes through the branch of its type, so the driver receives a
            // typed null.
            QByteArray& data = m_storage[size_t(i)];
            SQLLEN* indicator = &m_indicators[size_t(i)];
            *indicator = v.isNull() ? SQL_NULL_DATA : 0;
            SQLSMALLINT cType = SQL_C_CHAR;
            SQLSMALLINT sqlType = SQL_VARCHAR;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLLEN bufferLength = 0;
            bool measured = false; // (a length in the indicator: a text or bytes)
            // Copies the value's bytes into m_storage, because the structure built in a branch is
            // gone before the statement executes.
            const auto hold = [&data](const auto& value) {
                data = QByteArray(reinterpret_cast<const char*>(&value), sizeof(value));
            };
            switch (v.metaType().id()) {
            case QMetaType::QDate: {
                const QDate d = v.toDate();
                hold(DATE_STRUCT{SQLSMALLINT(d.year()), SQLUSMALLINT(d.month()),
                                 SQLUSMALLINT(d.day())});
                cType = SQL_C_DATE;
                sqlType = SQL_DATE;
                break;
            }
            case QMetaType::QTime: {
                const QTime t = v.toTime();
                hold(TIME_STRUCT{SQLUSMALLINT(t.hour()), SQLUSMALLINT(t.minute()),
                                 SQLUSMALLINT(t.second())});
                cType = SQL_C_TIME;
                sqlType = SQL_TIME;
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime at = v.toDateTime();
                // The number of decimals the driver keeps: a precision of 23 gives 3, while 19 has
                // no decimals and gives a negative number that skips the fraction below.
                const int fraction = timestampPrecision - 20; // (20 with the separating point)
                TIMESTAMP_STRUCT s{SQLSMALLINT(at.date().year()),
                                   SQLUSMALLINT(at.date().month()),
                                   SQLUSMALLINT(at.date().day()),
                                   SQLUSMALLINT(at.time().hour()),
                                   SQLUSMALLINT(at.time().minute()),
                                   SQLUSMALLINT(at.time().second()),
                                   0};
                if (fraction > 0) {
                    // The fraction is in nanoseconds and is cut to the decimals the driver keeps.
                    // With 456 ms and a precision of 23, keep is 1000000 and the fraction
                    // 456000000; with 21, one decimal is left, keep is 100000000 and the fraction
                    // 400000000. The cap at 9 stops the exponent from going negative.
                    const SQLUINTEGER keep = SQLUINTEGER(std::pow(10, 9 - qMin(9, fraction)));
                    s.fraction = SQLUINTEGER(at.time().msec()) * 1000000 / keep * keep;
                }
                hold(s);
                cType = SQL_C_TIMESTAMP;
                sqlType = SQL_TIMESTAMP;
                size = SQLULEN(timestampPrecision);
                digits = SQLSMALLINT(fraction);
                break;
            }
            case QMetaType::Int:
                hold(SQLINTEGER(v.toInt()));
                cType = SQL_C_SLONG;
                sqlType = SQL_INTEGER;
                break;
            case QMetaType::LongLong:
                hold(SQLBIGINT(v.toLongLong()));
                cType = SQL_C_SBIGINT;
                sqlType = SQL_BIGINT;
                break;
            case QMetaType::Double:
                hold(SQLDOUBLE(v.toDouble()));
                cType = SQL_C_DOUBLE;
                sqlType = SQL_DOUBLE;
                break;
            case QMetaType::Bool:
                hold(SQLCHAR(v.toBool() ? 1 : 0));
                cType = SQL_C_BIT;
                sqlType = SQL_BIT;
                break;
            case QMetaType::QByteArray:
                // The length goes into the indicator, so empty bytes are sent with length 0 and
                // stay distinct from a null.
                data = v.toByteArray();
                if (*indicator != SQL_NULL_DATA)
                    *indicator = data.size();
                cType = SQL_C_BINARY;
                sqlType = SQL_LONGVARBINARY;
                size = SQLULEN(data.size());
                bufferLength = data.size();
                measured = true;
                break;
            // Every type without a branch of its own arrives here as text, not only strings: an
            // unsigned 42 is bound as "42", and an invalid variant as a null text.
            default: {
                const QString text = v.toString();
                data = QByteArray(reinterpret_cast<const char*>(text.utf16()),
                                  text.size() * qsizetype(sizeof(char16_t)));
                if (*indicator != SQL_NULL_DATA)
                    *indicator = data.size();
                cType = SQL_C_WCHAR;
                // The threshold counts bytes, two to a UTF-16 unit: 127 units make 254 bytes and
                // stay a plain wide text, 128 make 256 and are bound as a long one.
                sqlType = data.size() > 254 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
                size = SQLULEN(data.size());
                bufferLength = data.size();
                measured = true;
                break;
            }
            }
            // Fixed-size values are bound without an indicator, which ODBC takes as not null. Only
            // a null, or a value whose length must be told, needs one.
            const bool indicated = measured || *indicator == SQL_NULL_DATA;
            // ODBC numbers parameters from 1, so values[0] fills the first placeholder.
            if (!SQL_SUCCEEDED(SQLBindParameter(m_stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, cType,
                                                sqlType, size, digits, data.data(), bufferLength,
                                                indicated ? indicator : nullptr)))
                return false;
        }
        return true;
    }

    QSqlField column(SQLUSMALLINT number)
    {
        SQLCHAR name[1024];
        SQLSMALLINT nameLength = 0, type = 0, scale = 0, nullable = 0;
        SQLULEN size = 0;
        // A column the driver cannot describe becomes a field without name or type. It still takes
        // its place in the record, so the columns after it keep their positions, and cell() reads
        // it as text.
        if (!SQL_SUCCEEDED(SQLDescribeCol(m_stmt, number, name, SQLSMALLINT(sizeof(name)),
                                          &nameLength, &type, &size, &scale, &nullable)))
            return QSqlField();
        // Starts as SQL_FALSE, so a column counts as signed when the driver leaves the answer
        // untouched.
        SQLLEN isUnsigned = SQL_FALSE;
        SQLColAttribute(m_stmt, number, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);
        QSqlField f(QString::fromUtf8(reinterpret_cast<const char*>(name),
                                      qMin<qsizetype>(nameLength, qsizetype(sizeof(name)) - 1)),
                    columnType(type, isUnsigned == SQL_FALSE));
        f.setSqlType(type);
        // ODBC gives 0 for a size it does not know, while QSqlField marks an unknown length with
        // -1. The scale is treated alike, so a scale of 0 also shows as -1.
        f.setLength(size == 0 ? -1 : int(size));
        f.setPrecision(scale == 0 ? -1 : int(scale));
        return f;
    }

    // A cell of the row fetched, as Qt's driver reads one of the column's type (columns in
    // their order).
    QVariant cell(SQLUSMALLINT number, QMetaType type)
    {
        QVariant v;
        switch (type.id()) {
        case QMetaType::LongLong:
            if (SQLBIGINT n; read(number, SQL_C_SBIGINT, &n))
                v = qlonglong(n);
            break;
        case QMetaType::ULongLong:
            if (SQLUBIGINT n; read(number, SQL_C_UBIGINT, &n))
                v = qulonglong(n);
            break;
        // A short column is read into a full int, so its values carry the type int although the
        // field says short. Only its nulls carry the column's own type.
        case QMetaType::Int:
        case QMetaType::Short:
            if (SQLINTEGER n; read(number, SQL_C_SLONG, &n))
                v = int(n);
            break;
        case QMetaType::UInt:
        case QMetaType::UShort:
            if (SQLUINTEGER n; read(number, SQL_C_ULONG, &n))
                v = uint(n);
            break;
        case QMetaType::Double:
            if (SQLDOUBLE d; read(number, SQL_C_DOUBLE, &d))
                v = double(d);
            break;
        case QMetaType::QDate:
            if (DATE_STRUCT s; read(number, SQL_C_DATE, &s))
                v = QDate(s.year, s.month, s.day);
            break;
        case QMetaType::QTime:
            if (TIME_STRUCT s; read(number, SQL_C_TIME, &s))
                v = QTime(s.hour, s.minute, s.second);
            break;
        case QMetaType::QDateTime:
            // ODBC counts the fraction in nanoseconds and QTime in milliseconds: 456789000 becomes
            // 456, the rest being dropped.
            if (TIMESTAMP_STRUCT s; read(number, SQL_C_TIMESTAMP, &s))
                v = QDateTime(QDate(s.year, s.month, s.day),
                              QTime(s.hour, s.minute, s.second, int(s.fraction / 1000000)));
            break;
        case QMetaType::QByteArray: {
            bool isNull = false;
            const QByteArray bytes = chunks(number, SQL_C_BINARY, 0, &isNull);
            if (!isNull)
                v = bytes;
            break;
        }
        case QMetaType::QString: {
            bool isNull = false;
            // The pieces are gathered as raw bytes and turned into a string only once complete, so
            // a surrogate pair split between two pieces is joined again.
            const QByteArray units = chunks(number, SQL_C_WCHAR, sizeof(SQLWCHAR), &isNull);
            if (!isNull)
                v = QString::fromUtf16(reinterpret_cast<const char16_t*>(units.constData()),
                                       units.size() / qsizetype(sizeof(char16_t)));
            break;
        }
        default: {
            // (a single-precision number comes as its text, as Qt's driver reads it)
            bool isNull = false;
            const QByteArray text = chunks(number, SQL_C_CHAR, 1, &isNull);
            if (!isNull)
                v = QString::fromUtf8(text);
            break;
        }
        }
        // A null leaves v invalid and is returned as a null variant of the column's type, so the
        // caller can still see what the column holds. A fixed-size cell that could not be read
        // gives the same result.
        return v.isValid() ? v : QVariant(type);
    }

private:
    // A cell of a fixed size; false for a null.
    template <typename T> bool read(SQLUSMALLINT number, SQLSMALLINT cType, T* value)
    {
        // The indicator is the only sign of a null, as the call itself succeeds and leaves the
        // value unset.
        SQLLEN indicator = 0;
        return SQL_SUCCEEDED(SQLGetData(m_stmt, number, cType, value, sizeof(T), &indicator)) &&
               indicator != SQL_NULL_DATA;
    }

    // A cell read whole, a piece at a time; `terminator` is the size of the end a text piece
    // carries (0 for bytes).
    QByteArray chunks(SQLUSMALLINT number, SQLSMALLINT cType, int terminator, bool* isNull)
    {
        QByteArray out;
        QByteArray buffer(65536, Qt::Uninitialized);
        *isNull = false;
        for (;;) {
            SQLLEN indicator = 0;
            // Each call continues where the last one stopped. A wide text of 100000 bytes comes as
            // 65534 bytes with SQL_SUCCESS_WITH_INFO, then as the remaining 34466 with
            // SQL_SUCCESS.
            const SQLRETURN r =
                SQLGetData(m_stmt, number, cType, buffer.data(), SQLLEN(buffer.size()), &indicator);
            if (r == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(r))
                return out;
            if (indicator == SQL_NULL_DATA) {
                *isNull = true;
                return {};
            }
            // A text piece ends in a terminator that takes up part of the buffer. Without
            // subtracting it, a NUL would end up in the middle of the joined text.
            const qsizetype room = buffer.size() - terminator;
            // The indicator tells what was left before this call, not what was delivered, so it
            // counts only when the rest fitted; otherwise the piece fills the room.
            const qsizetype got =
                (r == SQL_SUCCESS_WITH_INFO || indicator == SQL_NO_TOTAL || indicator > room)
                    ? room
                    : qsizetype(indicator);
            out.append(buffer.constData(), got);
            // Plain success marks the last piece; SQL_SUCCESS_WITH_INFO means more is waiting and
            // goes round again.
            if (r == SQL_SUCCESS)
                break;
        }
        return out;
    }

    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    std::vector<QByteArray> m_storage; // the bound values, alive until the statement ends
    // One entry per bound value, a byte length or SQL_NULL_DATA, read by the driver at execution
    // like the storage.
    std::vector<SQLLEN> m_indicators;
};

// Borrows the handle from Qt, which goes on owning it: it must not be freed here. The connection
// has to be one of Qt's ODBC driver, whose handle() wraps a pointer to the ODBC handle.
SQLHDBC connectionHandle(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || !h.constData())
        return SQL_NULL_HDBC;
    return *static_cast<SQLHANDLE const*>(h.constData());
}

// The characters of a timestamp's text as the driver keeps it, which Qt's driver binds one with
// (19 unless the driver tells).
int timestampPrecision(SQLHDBC dbc)
{
    // Asks the driver for its timestamp type; the third column of that answer is the column size.
    // A refusal at any step, a null handle included, falls through to 19, the length of
    // "2024-01-31 12:30:45". The extra statement is freed on return, before the real one is
    // allocated.
    Statement types(dbc);
    SQLINTEGER size = 0;
    SQLLEN indicator = 0;
    if (SQL_SUCCEEDED(SQLGetTypeInfo(types.handle(), SQL_TIMESTAMP)) &&
        SQLFetch(types.handle()) == SQL_SUCCESS &&
        SQLGetData(types.handle(), 3, SQL_C_SLONG, &size, sizeof(size), &indicator) ==
            SQL_SUCCESS &&
        indicator != SQL_NULL_DATA)
        return int(size);
    return 19;
}

} // namespace

namespace
{

// The diagnostic records of a handle, each with its state, read as UTF-16.
QList<OdbcWarning> records(SQLSMALLINT handleType, SQLHANDLE handle)
{
    QList<OdbcWarning> out;
    for (SQLSMALLINT i = 1; handle != SQL_NULL_HANDLE && i < 32; ++i) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1];
        SQLINTEGER nativeError = 0;
        SQLWCHAR text[SQL_MAX_MESSAGE_LENGTH + 1];
        SQLSMALLINT length = 0;
        // The wide call counts the buffer and the returned length in characters, not bytes, hence
        // std::size here where diagnostics() uses sizeof.
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(handleType, handle, i, state, &nativeError, text,
                                          SQLSMALLINT(std::size(text)), &length)))
            break;
        out.append({QString::fromUtf16(reinterpret_cast<const char16_t*>(state), SQL_SQLSTATE_SIZE),
                    int(nativeError),
                    QString::fromUtf16(reinterpret_cast<const char16_t*>(text),
                                       qMin<qsizetype>(length, qsizetype(std::size(text)) - 1))});
    }
    return out;
}

// Runs a statement, its text handed over as UTF-8 (`wide` false) or UTF-16, cancelled after
// `limitS` seconds (0: no limit).
Utf8StatementResult runStatement(const QSqlDatabase& db, const QString& sql,
                                 const QVariantList& values, bool wide, int limitS)
{
    Utf8StatementResult result;
    const SQLHDBC dbc = connectionHandle(db);
    if (dbc == SQL_NULL_HDBC) {
        result.error = QStringLiteral("the connection has no ODBC handle");
        return result;
    }
    // (asked of the driver only for a statement that binds a timestamp)
    const bool stamped = std::any_of(values.begin(), values.end(), [](const QVariant& v) {
        return v.metaType().id() == QMetaType::QDateTime;
    });
    const int precision = stamped ? timestampPrecision(dbc) : 19;
    Statement st(dbc);
    // Fills in the error from the records of both the statement and the connection: a failed
    // allocation leaves its reason on the connection, later failures on the statement. It must run
    // before another call on these handles clears the records.
    const auto refused = [&] {
        if (wide) {
            QStringList texts;
            for (const OdbcWarning& r :
                 records(SQL_HANDLE_STMT, st.handle()) + records(SQL_HANDLE_DBC, dbc))
                texts << r.text;
            result.error = texts.join(u' ').trimmed();
        } else {
            result.error = (diagnostics(SQL_HANDLE_DBC, dbc) + u' ' +
                            diagnostics(SQL_HANDLE_STMT, st.handle()))
                               .trimmed();
        }
        // Some failures come without a message; the error must not stay empty then.
        if (result.error.isEmpty())
            result.error = QStringLiteral("the driver refused the statement");
        return result;
    };
    if (st.handle() == SQL_NULL_HSTMT)
        return refused();
    SQLSetStmtAttr(st.handle(), SQL_ATTR_CURSOR_TYPE, SQLPOINTER(SQL_CURSOR_FORWARD_ONLY),
                   SQL_IS_UINTEGER);
    // Declared after st and so destroyed before it: the watch thread has ended by the time the
    // handle it might cancel is freed. The limit runs from here, so it covers preparing and
    // reading rows as well as executing.
    const StatementLimit limit(st.handle(), limitS);
    // For failures where time may have run out. The error has to be filled in first, because
    // timedOut looks for the driver's timeout wording in it.
    const auto late = [&] {
        refused();
        result.timedOut = limit.timedOut(result.error);
        return result;
    };
    if (wide) {
        // A copy, since ODBC takes a pointer to text that is not const. The length passed counts
        // UTF-16 units here and bytes in the other branch: "é" is 1 here and 2 there.
        std::u16string text = sql.toStdU16String();
        if (!SQL_SUCCEEDED(SQLPrepareW(st.handle(), reinterpret_cast<SQLWCHAR*>(text.data()),
                                       SQLINTEGER(text.size()))))
            return refused();
    } else {
        QByteArray text = sql.toUtf8();
        if (!SQL_SUCCEEDED(SQLPrepare(st.handle(), reinterpret_cast<SQLCHAR*>(text.data()),
                                      SQLINTEGER(text.size()))))
            return refused();
    }
    if (!st.bind(values, precision))
        return refused();
    const SQLRETURN executed = SQLExecute(st.handle());
    // SQL_NO_DATA is no failure: ODBC 3 returns it for an update or delete that matched no row.
    if (!SQL_SUCCEEDED(executed) && executed != SQL_NO_DATA)
        return late();
    // (read before the next call on the statement clears them)
    if (executed == SQL_SUCCESS_WITH_INFO)
        result.warnings = records(SQL_HANDLE_STMT, st.handle());
    SQLSMALLINT count = 0;
    SQLNumResultCols(st.handle(), &count);
    // No result columns means the statement returns no rows. The count of affected rows starts at
    // -1, which stays when the driver cannot tell it.
    if (count == 0) {
        SQLLEN affected = -1;
        if (SQL_SUCCEEDED(SQLRowCount(st.handle(), &affected)))
            result.affected = int(affected);
        return result;
    }
    result.isSelect = true;
    // Done before the first fetch, as the row loop takes each cell's type from these fields.
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(count); ++c)
        result.columns.append(st.column(c));
    for (;;) {
        // (a row the driver cannot give ends the result, as it does for Qt's driver)
        if (!SQL_SUCCEEDED(SQLFetch(st.handle())))
            break;
        QVariantList row;
        // Cells are read from left to right, the order in which every ODBC driver allows
        // SQLGetData. The record counts from 0 and ODBC from 1, so field 0 goes with column 1.
        for (int c = 0; c < count; ++c)
            row << st.cell(SQLUSMALLINT(c + 1), result.columns.field(c).metaType());
        result.rows << row;
    }
    // (a statement cancelled while its rows were read has no result)
    if (limit.timedOut(QString()))
        return late();
    return result;
}

} // namespace

// Only the statement's text goes over as UTF-8; bound texts are sent as UTF-16 here too.
Utf8StatementResult RunUtf8Statement(const QSqlDatabase& db, const QString& sql,
                                     const QVariantList& values, int limitS)
{
    return runStatement(db, sql, values, false, limitS);
}

// Sends the text as UTF-16 and reads errors the same way. Nothing restricts it to writes: a
// statement with result columns returns its rows as usual.
Utf8StatementResult RunOdbcWrite(const QSqlDatabase& db, const QString& sql,
                                 const QVariantList& values, int limitS)
{
    return runStatement(db, sql, values, true, limitS);
}

} // namespace brimvale::site
