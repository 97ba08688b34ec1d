#pragma once

// A statement run on an open ODBC connection through the driver's narrow entry points, its text
// handed over as UTF-8. The SQLite driver's wide entry points mangle a character beyond the first
// 65,536 (an emoji) in a statement's text, its narrow ones take UTF-8 whole: a statement whose
// quoted names hold such a character runs here. Its values are bound, and its columns and cells
// read, as Qt's ODBC driver binds and reads them, so the answer is the one that driver would give.

#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

namespace brimvale::site
{

// A diagnostic the driver reported with a statement it ran (SQL_SUCCESS_WITH_INFO).
struct OdbcWarning {
    QString state; // its SQLSTATE ("01000")
    int nativeError = 0;
    QString text;
};

struct Utf8StatementResult {
    QString error;               // the driver's own text, when it refused the statement
    QList<OdbcWarning> warnings; // what it reported with a statement it ran
    bool timedOut = false;       // cancelled at its limit
    bool isSelect = false;
    int affected = -1;  // the rows a statement that returns none changed
    QSqlRecord columns; // name, type and length of each column, as Qt's driver reports them
    QList<QVariantList> rows;
};

// Runs `sql` with its positional `values` on the connection `db` holds (inside the transaction
// begun there, if any), cancelled after `limitS` seconds (StatementLimit; 0: no limit).
Utf8StatementResult RunUtf8Statement(const QSqlDatabase& db, const QString& sql,
                                     const QVariantList& values, int limitS = 0);

// A statement that writes (it returns no rows), run the same way through the driver's wide entry
// points, as Qt's driver runs it; with the diagnostics the driver reports beside its success
// (SQL_SUCCESS_WITH_INFO), which Qt's driver drops: a MariaDB statement refused with an error of
// the warning class (a value outside an ENUM) comes back so.
Utf8StatementResult RunOdbcWrite(const QSqlDatabase& db, const QString& sql,
                                 const QVariantList& values, int limitS = 0);

} // namespace brimvale::site
