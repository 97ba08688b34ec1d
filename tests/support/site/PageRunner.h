#pragma once

// Runs pages of a generated site under the real script engine, as a web server would: the
// page's program with stand-ins for Request, Response, Server, Session and Application, and
// for ADO, whose statements run with their bound values on a real database through ODBC. The
// runner keeps one visitor's session (and the application's state) from one run to the next.

#include "site/AspPage.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <memory>

namespace brimvale::site
{

using NameValues = QList<QPair<QString, QString>>;

struct Upload {
    QString field;
    QString fileName;
    QString contentType = QStringLiteral("application/octet-stream");
    QByteArray data;
};

struct PageRequest {
    QString method = QStringLiteral("GET");
    QString page; // web-root relative: "demo/customerslist.asp"
    NameValues query;
    NameValues form;
    QList<Upload> uploads; // makes the post "multipart/form-data"
    NameValues cookies;    // sent beside (and over) those the visitor's browser keeps
    NameValues serverVars; // in place of the runner's own (a forged Host header, say)
};

struct SentMail {
    QString from, to, cc, bcc, subject, text, html;
};

struct PageResponse {
    int status = 0;
    QString statusText;
    QString location; // of a redirect
    // with "; charset=" and the page's charset when it names one; the code page it answers in
    QString contentType;
    int codePage = 0;
    QString body;
    QStringList headers;        // "Name: value"
    QList<QStringList> cookies; // name, key ("" for the value), value
    QList<SentMail> mails;
    QStringList savedFiles;
    QVector<SiteProblem> problems; // the page refused, or an error raised while it ran
    QString failure;               // the engine could not run the page at all
    // Each statement the page ran, with the rows it returned (-1 for a statement that returns
    // none), in order.
    QList<QPair<QString, int>> queries;

    bool ok() const { return failure.isEmpty() && problems.isEmpty(); }
    // The bytes of an answer the page sent with Response.BinaryWrite (one character a byte).
    QByteArray bytes() const { return body.toLatin1(); }
    QString problemText() const;
};

struct SessionValue {
    QString type; // "s", "n", "b", "d", "null", "empty"
    QString text;
};

class PageRunner
{
public:
    // `databaseConnection` is the ODBC connection string the statements run on (the site's own
    // string names the Windows database).
    PageRunner(const QString& webRoot, const QString& databaseConnection);
    ~PageRunner();

    PageResponse run(const PageRequest& request);
    PageResponse get(const QString& page, const NameValues& query = {});
    PageResponse post(const QString& page, const NameValues& form, const NameValues& query = {});

    QMap<QString, SessionValue>& session() { return m_session; }
    QString sessionText(const QString& name) const;
    // The application's state (Application) as the last run left it.
    const QMap<QString, SessionValue>& application() const { return m_application; }
    // A new visitor: no session, and no cookie kept from earlier answers.
    void clearSession()
    {
        m_session.clear();
        m_cookies.clear();
    }
    // The visitor (session, application state, cookies) as a text to keep between runners,
    // and taken back from one: a visit that goes on over several runs of site-check.
    QByteArray visit() const;
    void setVisit(const QByteArray& saved);
    // The cookies the visitor's browser keeps from the answers so far, by name.
    const QMap<QString, QString>& cookies() const { return m_cookies; }
    // The database connection that stands for the one the page itself names (its file on
    // Wine's drive Z: read as this machine's): the pages then run on the database their own
    // connection string opens.
    static constexpr const char* kPageConnection = "page";
    // The connection string the last page opened.
    QString lastConnectionString() const;
    // Statements on a connection the page opens with `pageConnection` (its text as the page
    // builds it, without regard to case) run on `odbcConnection`; any other connection runs on
    // the runner's own database.
    void mapConnection(const QString& pageConnection, const QString& odbcConnection);
    // How long a run may take before it counts as hung: a minute, or what
    // BRIMVALE_PAGE_TIMEOUT_S or this asks for (a long run, such as a large export), whichever
    // is longest.
    void setPageBound(int seconds) { m_pageBoundS = seconds; }

private:
    class Bridge;
    QString m_webRoot;
    std::unique_ptr<Bridge> m_bridge;
    QMap<QString, SessionValue> m_session; // by name
    QMap<QString, SessionValue> m_application;
    QMap<QString, QString> m_cookies; // as a browser keeps them
    int m_sessionId;
    int m_pageBoundS = 60;
};

// The text of the audit trail's log files the pages wrote below `webRoot` (each file decoded
// with `encoding`, its NUL characters left out).
QString AuditTrailText(const QString& webRoot,
                       QStringConverter::Encoding encoding = QStringConverter::Utf8);

// Fails the calling test with the page's problems (and its body) when the run was not clean.
#define EXPECT_PAGE_RAN(response)                                                                  \
    EXPECT_TRUE((response).ok()) << (response).problemText().toStdString()

} // namespace brimvale::site
