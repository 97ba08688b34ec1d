/*
 * Gives code under test a real HTTP peer with prepared replies. It works through Qt's event loop,
 * so whoever waits for a reply must keep that loop running. A connection's request is gathered up
 * to the blank line that ends its headers, looked up in the reply table, answered and closed. The
 * table is read at each request, so replies can be changed while the server runs.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A small HTTP server on 127.0.0.1 for the tests: each path (with its query) answers with the
// status and body set for it (or a redirect to another address), 404 otherwise. It records the
// request lines it served, and calls the request hook, when set, before it answers.
class LocalHttpServer : public QObject
{
public:
    // An empty location means that no Location header is sent.
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray location;
    };

    LocalHttpServer()
    {
        // The system picks the port, which BaseUrl then reports.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                Serve(socket);
        });
    }

    // The address includes "/templates/", so a reply for BaseUrl() + "a.zip" must be set under
    // "/templates/a.zip".
    QString BaseUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1/templates/").arg(m_server.serverPort());
    }
    void Set(const QByteArray& pathAndQuery, int status, const QByteArray& body)
    {
        m_replies.insert(pathAndQuery, Reply{status, body, {}});
    }
    void Redirect(const QByteArray& pathAndQuery, const QByteArray& location, int status = 302)
    {
        m_replies.insert(pathAndQuery, Reply{status, QByteArray(), location});
    }
    void Remove(const QByteArray& pathAndQuery) { m_replies.remove(pathAndQuery); }
    void OnRequest(std::function<void(const QByteArray& pathAndQuery)> hook)
    {
        m_hook = std::move(hook);
    }
    const QStringList& Requests() const { return m_requests; }

private:
    void Serve(QTcpSocket* socket)
    {
        // A request may arrive in several pieces, so the bytes are kept per connection and freed
        // with the socket.
        auto* buffer = new QByteArray;
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QObject::destroyed, socket, [buffer] { delete buffer; });
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // "GET /templates/a HTTP/1.1" splits into three parts, and the second is the target.
            const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
            const QByteArray target = line.size() > 1 ? line[1] : QByteArray();
            m_requests << QString::fromLatin1(target);
            // Runs before the lookup, so a Set or Remove made by the hook already counts for this
            // request.
            if (m_hook)
                m_hook(target);
            const Reply reply = m_replies.value(target, Reply{404, "Not Found", {}});
            QByteArray out =
                "HTTP/1.1 " + QByteArray::number(reply.status) +
                (reply.status == 200 ? " OK" : " Error") +
                (reply.location.isEmpty() ? QByteArray() : "\r\nLocation: " + reply.location) +
                "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" +
                reply.body;
            socket->write(out);
            // Closes only after the written bytes have been sent.
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QHash<QByteArray, Reply> m_replies;
    QStringList m_requests;
    std::function<void(const QByteArray&)> m_hook;
};
