/*
 * Plans a view action, executes it on the given connection and turns failures into one message.
 * DoView gets its SQL from PlanView, then either reads the definition back through show or
 * executes the statements through run. Those helpers leave only a reason in m_reason; fail puts
 * the view's name in front and stores the result in m_error. After a CREATE, takeListedName aligns
 * the name with the database's own listing.
 */
#include "database/ViewSqlRunner.h"

#include "database/DbKinds.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <utility>

namespace brimvale::database
{

namespace
{

bool Exec(QSqlQuery& query, const ViewQuery& q)
{
    query.setForwardOnly(true);
    // Without values there is nothing to bind, so the prepare step is skipped.
    if (q.values.isEmpty())
        return query.exec(q.sql);
    if (!query.prepare(q.sql))
        return false;
    for (const QVariant& value : q.values)
        query.addBindValue(value);
    return query.exec();
}

} // namespace

ViewSqlRunner::ViewSqlRunner(QSqlDatabase db, ViewContext context)
    : m_db(std::move(db)), m_context(std::move(context))
{
}

QString ViewSqlRunner::ErrorMessage(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("The database gave no reason.");
    return text;
}

bool ViewSqlRunner::DoView(const QString& action, QString& name, QString& sql)
{
    m_error.clear();
    m_reason.clear();
    const ViewPlan plan = PlanView(action, name, sql, m_context);
    if (!plan.error.isEmpty())
        return fail(name, plan.error);
    if (action == QLatin1String("SHOW")) {
        // m_error was cleared above, so the caller sees false with nothing to report.
        if (!plan.showSupported)
            return false;
        return show(plan, sql) || fail(name, m_reason);
    }
    if (!run(plan))
        return fail(name, m_reason);
    if (action == QLatin1String("CREATE"))
        takeListedName(name);
    return true;
}

bool ViewSqlRunner::run(const ViewPlan& plan)
{
    if (plan.transaction && !m_db.transaction()) {
        m_reason = ErrorMessage(m_db.lastError());
        return false;
    }
    for (const QString& statement : plan.statements) {
        QSqlError error;
        {
            // The query ends with this block, so it no longer occupies the connection when
            // rollback() runs; its error is copied out first.
            QSqlQuery query(m_db);
            if (query.exec(statement))
                continue;
            error = query.lastError();
        }
        m_reason = ErrorMessage(error);
        if (plan.transaction)
            m_db.rollback();
        return false;
    }
    if (plan.transaction && !m_db.commit()) {
        m_reason = ErrorMessage(m_db.lastError());
        // A failed commit may leave the transaction open, so it is ended here; the reason was read
        // before rollback() could replace it.
        m_db.rollback();
        return false;
    }
    return true;
}

bool ViewSqlRunner::show(const ViewPlan& plan, QString& sql)
{
    QSqlQuery query(m_db);
    if (!Exec(query, plan.query)) {
        m_reason = ErrorMessage(query.lastError());
        return false;
    }
    if (!query.next()) {
        m_reason = QStringLiteral("The view is not in the database.");
        return false;
    }
    sql = ExtractViewSelect(query.value(1).toString(), m_context.dialect == ViewDialect::MySql);
    return true;
}

void ViewSqlRunner::takeListedName(QString& name)
{
    QStringList listed;
    const ViewQuery q = ListedNameQuery(name, m_context);
    if (q.sql.isEmpty()) {
        listed = m_db.tables(QSql::Tables) + m_db.tables(QSql::Views);
    } else {
        QSqlQuery query(m_db);
        if (!Exec(query, q))
            return; // the view was made; its name stays as given
        while (query.next())
            listed << query.value(0).toString();
    }
    QString match;
    for (const QString& entry : std::as_const(listed)) {
        const QString listedName = UnquotedName(entry, m_context.quoteStart, m_context.quoteEnd);
        if (listedName == name)
            return; // the database lists it as written
        // Only a candidate: an exact match later in the list still wins. With ORDERS and Orders
        // listed, the name Orders stays as it is.
        if (match.isEmpty() && listedName.compare(name, Qt::CaseInsensitive) == 0)
            match = listedName;
    }
    if (!match.isEmpty())
        name = match;
}

bool ViewSqlRunner::fail(const QString& name, const QString& message)
{
    m_error = name + QStringLiteral(": ") + message;
    return false;
}

} // namespace brimvale::database
