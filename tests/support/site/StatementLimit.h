#pragma once

// The time a statement of a page may run, as ADO's CommandTimeout bounds it: the driver is asked
// to cancel it in the database at the limit (ODBC's query timeout), and where a driver does not
// (SQLite's interrupts only on a cancel), the statement is cancelled from beside it a moment
// later. Either way the database stops working on it, and the page is told that time ran out.

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace brimvale::site
{

class StatementLimit
{
public:
    // `statement` is the ODBC statement handle, `seconds` the limit (0 or less: none).
    StatementLimit(void* statement, int seconds);
    ~StatementLimit(); // the statement has ended: the watch ends with it
    StatementLimit(const StatementLimit&) = delete;
    StatementLimit& operator=(const StatementLimit&) = delete;

    // Whether a statement that failed with the driver's text `error` ran out of time.
    bool timedOut(const QString& error) const;

private:
    void* m_statement;
    bool m_cancelled = false;
    bool m_done = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    std::thread m_watch;
};

} // namespace brimvale::site
