#pragma once

#include <QList>
#include <QString>

namespace brimvale::platform
{

// Whether a TCP port can be bound on the address (an IPv4 text such as "127.0.0.1"): a socket
// with keep-alive and lingering off and no-delay on is bound to the address and port and closed
// at once. False when the bind fails (the port is taken) or the address is not IPv4 text.
bool IsPortFree(const QString& address, int port);

// The first port from `first` to `last`, in ascending order, that is free on 127.0.0.1 and not
// in `used`, as text; empty when none is left.
QString FindFreePort(const QList<int>& used, int first = 50000, int last = 65535);

// A port number in text form (1 to 65535, decimal digits only); 0 for anything else.
int PortNumber(const QString& text);

} // namespace brimvale::platform
