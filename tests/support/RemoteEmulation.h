#pragma once

#include "setup/RemotePorts.h"
#include "support/RecordingRemoteSide.h"

namespace Testing {

// Remote ports that speak one command set, the single instance while the
// object lives.
class RemoteEmulation
{
public:
    explicit RemoteEmulation(Kestrune::RemotePorts::REMOTE_EMULATION emulation)
    {
        m_remoteSide.m_emulation = emulation;
        m_ports.setRemoteSide(&m_remoteSide);
        m_ports.setPowerCycleDefaults(false);
        Kestrune::RemotePorts::m_pInstance = &m_ports;
    }
    ~RemoteEmulation() { Kestrune::RemotePorts::m_pInstance = nullptr; }

    RemoteEmulation(RemoteEmulation const&) = delete;
    RemoteEmulation& operator=(RemoteEmulation const&) = delete;

private:
    RecordingRemoteSide m_remoteSide;
    Kestrune::RemotePorts m_ports;
};

} // namespace Testing
