/*
 * Bounds a statement's run time twice, by the driver's query timeout and by a thread that cancels
 * the handle half a second later; the destructor ends that thread, and timedOut tells a timeout
 * from another failure.
 */
#include "site/StatementLimit.h"

#include <sql.h>
#include <sqlext.h>

#include <chrono>

namespace brimvale::site
{

StatementLimit::StatementLimit(void* statement, int seconds) : m_statement(statement)
{
    if (!statement || seconds <= 0)
        return;
    SQLSetStmtAttr(SQLHSTMT(statement), SQL_ATTR_QUERY_TIMEOUT, SQLPOINTER(SQLULEN(seconds)),
                   SQL_IS_UINTEGER);
    m_watch = std::thread([this, seconds] {
        std::unique_lock lock(m_mutex);
        // (the driver's own cancel comes first where it has one)
        if (m_ended.wait_for(lock, std::chrono::seconds(seconds) + std::chrono::milliseconds(500),
                             [this] { return m_done; }))
            return;
        // The mutex stays held through SQLCancel, so a destructor that comes now waits, and the
        // owner cannot free the handle during the call.
        m_cancelled = true;
        SQLCancel(SQLHSTMT(m_statement));
    });
}

StatementLimit::~StatementLimit()
{
    if (!m_watch.joinable())
        return;
    {
        // Set under the mutex, so the watch cannot miss the notice between testing m_done and
        // going to sleep.
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_ended.notify_all();
    m_watch.join();
}

bool StatementLimit::timedOut(const QString& error) const
{
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return true;
    }
    // (the drivers' texts of a statement their query timeout cancelled)
    for (const char* mark : {"HYT00", "timeout expired", "statement timeout", "max_statement_time"})
        if (error.contains(QLatin1String(mark), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace brimvale::site
