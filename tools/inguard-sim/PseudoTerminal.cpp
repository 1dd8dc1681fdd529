/*
 * Opens a pseudo-terminal pair in raw mode and closes what is still open on destruction; after a
 * failed open both descriptors are -1, which the close calls skip.
 */
#include "PseudoTerminal.h"

#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace Kestrune::simulation {

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        m_master = -1;
        m_slave = -1;
        return;
    }
    m_slavePath = QString::fromLocal8Bit(name);
}

PseudoTerminal::~PseudoTerminal()
{
    closeSlave();
    if (m_master >= 0)
        ::close(m_master);
}

void PseudoTerminal::closeSlave()
{
    if (m_slave >= 0)
        ::close(m_slave);
    // Keeps a second call, or the destructor's, from closing a reused descriptor number.
    m_slave = -1;
}

} // namespace Kestrune::simulation
