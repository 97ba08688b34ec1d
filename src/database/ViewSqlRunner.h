#pragma once

#include "database/ViewSql.h"

#include <QSqlDatabase>
#include <QString>

class QSqlError;

namespace brimvale::database
{

// Runs the view work of one action on an open connection (ViewSql.h builds the SQL). Failures
// are answered with false and described by ErrorText() as the view's name, ": " and the
// database's own message, for the caller to show. Keep the object no longer than the
// connection is open.
class ViewSqlRunner
{
public:
    ViewSqlRunner(QSqlDatabase db, ViewContext context);

    // action "CREATE", "ALTER", "DROP" or "SHOW". CREATE and ALTER take the SELECT statement in
    // sql; SHOW puts the view's SELECT statement there. After CREATE, name takes the letter
    // case the database lists it in. SHOW answers false without a message for a kind without
    // a catalogue query, and reports a view that is not there.
    bool DoView(const QString& action, QString& name, QString& sql);

    // The message of the last failure: the view's name, ": " and the reason. Empty after a
    // success and after SHOW on a kind without a catalogue query (nothing to report).
    const QString& ErrorText() const { return m_error; }

    // The database's own text of an error (the driver's text when the database gave none).
    static QString ErrorMessage(const QSqlError& error);

private:
    bool run(const ViewPlan& plan);
    bool show(const ViewPlan& plan, QString& sql);
    void takeListedName(QString& name);
    bool fail(const QString& name, const QString& message);

    QSqlDatabase m_db;
    ViewContext m_context;
    QString m_error;
    QString m_reason;
};

} // namespace brimvale::database
