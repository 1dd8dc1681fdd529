#pragma once

#include <QString>

namespace Kestrune::simulation {

// A pseudo-terminal pair in raw mode: the simulated far end holds the master,
// the instrument opens the slave as if it were its serial port.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();

    PseudoTerminal(PseudoTerminal const&) = delete;
    PseudoTerminal& operator=(PseudoTerminal const&) = delete;

    bool isOpen() const { return m_master >= 0; }
    int master() const { return m_master; }
    int slave() const { return m_slave; }
    QString slavePath() const { return m_slavePath; }
    // Leaves the slave to whoever opens it by its path: once they close it
    // again, the master reports the hang-up.
    void closeSlave();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

} // namespace Kestrune::simulation
