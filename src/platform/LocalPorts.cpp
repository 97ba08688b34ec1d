/*
 * Tests and picks local TCP ports by actually binding a socket, and parses port texts.
 * FindFreePort walks a range and asks IsPortFree about each candidate not already reserved. The
 * answer holds for the moment of the test, because the socket is closed again before returning.
 */
#include "platform/LocalPorts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brimvale::platform
{

bool IsPortFree(const QString& address, int port)
{
    // Checked before the cast to 16 bits, which would turn 65616 into port 80.
    if (port <= 0 || port > 65535)
        return false;
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(quint16(port));
    if (inet_pton(AF_INET, address.toLatin1().constData(), &where.sin_addr) != 1)
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const int off = 0;
    const int on = 1;
    const linger noLinger{0, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &off, sizeof off);
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
    ::close(fd);
    return bound;
}

QString FindFreePort(const QList<int>& used, int first, int last)
{
    // The bounds are clamped to valid ports; a range that ends up empty yields empty text.
    for (int port = qMax(first, 1); port <= qMin(last, 65535); ++port)
        if (!used.contains(port) && IsPortFree(QStringLiteral("127.0.0.1"), port))
            return QString::number(port);
    return {};
}

int PortNumber(const QString& text)
{
    const QString t = text.trimmed();
    // Five characters at most keep toInt from overflowing; "99999" still gets through and is
    // rejected by the range test below.
    if (t.isEmpty() || t.size() > 5)
        return 0;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return 0;
    const int port = t.toInt();
    return port >= 1 && port <= 65535 ? port : 0;
}

} // namespace brimvale::platform
