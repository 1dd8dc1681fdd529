#pragma once

#include <QString>

namespace Kestrune {

// The remote side's half of the remote port settings: the persistent values
// in its non-volatile store, and the requests it carries out and then
// confirms through the slots of RemotePorts. Values travel as the numbers of
// RemotePorts' enumerations.
class RemotePortsConfiguration
{
public:
    virtual ~RemotePortsConfiguration() = default;

    // Requests, answered later by the matching confirmation slot.
    virtual void notifyPortChanged(int port) = 0;
    virtual void notifyEmulationModeChanged(int emulation) = 0;
    virtual void notifyGpibAddressChanged(int address) = 0;
    virtual void notifyEthernetEolChanged(int eol) = 0;

    // Stored values.
    virtual int portType() const = 0;
    virtual int emulationMode() const = 0;
    virtual int gpibAddress() const = 0;
    virtual int ethernetInterfaceMode() const = 0;
    // -1 when the stored end-of-line is none of LF, CR and CRLF.
    virtual int ethernetEol() const = 0;
    virtual bool dhcp() const = 0;
    virtual QString ipAddress() const = 0;
    virtual QString gateway() const = 0;
    virtual QString subnetMask() const = 0;
    virtual unsigned short ethernetPort() const = 0;

    // Immediate writes of one persistent Ethernet setting.
    virtual bool setDhcp(bool on) = 0;
    virtual bool setIpAddress(QString const& address) = 0;
    virtual bool setGateway(QString const& address) = 0;
    virtual bool setSubnetMask(QString const& address) = 0;
    virtual bool setEthernetPort(unsigned short port) = 0;
    virtual void setEthernetInterfaceMode(int mode) = 0;
};

} // namespace Kestrune
