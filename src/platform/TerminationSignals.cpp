/*
 * Turns process signals into a Qt signal: the handler writes the signal's number into a socket
 * pair, a notifier on the other end wakes the event loop, and Read emits it there. The descriptors
 * are process-wide because a signal handler receives no object.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brimvale::platform
{

namespace
{

constexpr int Handled[] = {SIGTERM, SIGHUP, SIGINT};

// The handler's end of the pair: the handler only writes the signal's number there.
int g_writeEnd = -1;
int g_readEnd = -1;

void OnSignal(int signal)
{
    // The write may change errno, which the interrupted code could be about to check.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (g_writeEnd >= 0) {
        const ssize_t written = ::write(g_writeEnd, &number, 1);
        static_cast<void>(written); // (a full pair holds a signal already)
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    int pair[2];
    // A second object, or a failed pair, leaves m_notifier null, and the destructor then touches
    // nothing.
    if (g_writeEnd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return;
    ::fcntl(pair[1], F_SETFL, ::fcntl(pair[1], F_GETFL) | O_NONBLOCK);
    g_readEnd = pair[0];
    g_writeEnd = pair[1];
    // The notifier and both ends are ready before the handlers go in, so the first signal already
    // has a way through.
    m_notifier = new QSocketNotifier(g_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::Read);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : Handled)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // The default actions return before the ends are closed, so the handler cannot write to a
    // closed descriptor.
    for (const int signal : Handled)
        std::signal(signal, SIG_DFL);
    ::close(g_writeEnd);
    ::close(g_readEnd);
    g_writeEnd = g_readEnd = -1;
}

void TerminationSignals::Read()
{
    // One byte is taken per activation; while more are waiting, the notifier fires again.
    unsigned char number = 0;
    if (::read(g_readEnd, &number, 1) == 1)
        emit Terminated(number);
}

} // namespace brimvale::platform
