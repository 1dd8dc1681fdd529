#include "QuitOnSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

int QuitOnSignals::s_sockets[2] = {-1, -1};

QuitOnSignals::QuitOnSignals(std::initializer_list<int> signalNumbers, QObject* parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_sockets) != 0)
        return;
    m_pNotifier = new QSocketNotifier(s_sockets[1], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &QuitOnSignals::onReadable);
    struct sigaction action = {};
    action.sa_handler = &QuitOnSignals::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : signalNumbers) {
        if (::sigaction(number, &action, nullptr) == 0)
            m_signals.append(number);
    }
}

QuitOnSignals::~QuitOnSignals()
{
    for (int number : qAsConst(m_signals))
        ::signal(number, SIG_DFL);
    delete m_pNotifier;
    for (int& socket : s_sockets) {
        if (socket >= 0)
            ::close(socket);
        socket = -1;
    }
}

// Async-signal-safe: one write, errno kept.
void QuitOnSignals::onSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    if (s_sockets[0] >= 0) {
        // Nothing can be done about a failed write inside a handler.
        const ssize_t written = ::write(s_sockets[0], &number, 1);
        static_cast<void>(written);
    }
    errno = savedErrno;
}

void QuitOnSignals::onReadable()
{
    unsigned char number = 0;
    if (::read(s_sockets[1], &number, 1) == 1)
        emit quitRequested(number);
}
