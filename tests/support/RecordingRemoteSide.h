#pragma once

#include "setup/RemotePortsConfiguration.h"

#include <QString>
#include <QStringList>

namespace Testing {

// Stands in for the remote side until it exists: keeps the stored values and
// records every request and write.
class RecordingRemoteSide : public Kestrune::RemotePortsConfiguration
{
public:
    void notifyPortChanged(int port) override { log("port", port); }
    void notifyEmulationModeChanged(int emulation) override { log("emulation", emulation); }
    void notifyGpibAddressChanged(int address) override { log("gpib", address); }
    void notifyEthernetEolChanged(int eol) override { log("eol", eol); }

    int portType() const override { return m_port; }
    int emulationMode() const override { return m_emulation; }
    int gpibAddress() const override { return m_gpibAddress; }
    int ethernetInterfaceMode() const override { return m_interface; }
    int ethernetEol() const override { return m_eol; }
    bool dhcp() const override { return m_dhcp; }
    QString ipAddress() const override { return m_ipAddress; }
    QString gateway() const override { return m_gateway; }
    QString subnetMask() const override { return m_mask; }
    unsigned short ethernetPort() const override { return m_ethernetPort; }

    bool setDhcp(bool on) override { m_dhcp = on; log("store dhcp", on); return true; }
    bool setIpAddress(QString const& address) override { m_ipAddress = address; return logText("store ip", address); }
    bool setGateway(QString const& address) override { m_gateway = address; return logText("store gateway", address); }
    bool setSubnetMask(QString const& address) override { m_mask = address; return logText("store mask", address); }
    bool setEthernetPort(unsigned short port) override { m_ethernetPort = port; log("store port", port); return true; }
    void setEthernetInterfaceMode(int mode) override { m_interface = mode; log("store interface", mode); }

    QStringList take()
    {
        QStringList calls;
        calls.swap(m_calls);
        return calls;
    }

    int m_port = 1;
    int m_emulation = 0;
    int m_gpibAddress = 22;
    int m_interface = 1;
    int m_eol = 2;
    bool m_dhcp = false;
    QString m_ipAddress = "010.001.002.003";
    QString m_gateway = "10.1.2.1";
    QString m_mask = "255.255.0.0";
    unsigned short m_ethernetPort = 5025;

private:
    void log(char const* name, int value) { m_calls << QStringLiteral("%1 %2").arg(name).arg(value); }
    bool logText(char const* name, QString const& value)
    {
        m_calls << QStringLiteral("%1 %2").arg(name, value);
        return true;
    }
    QStringList m_calls;
};

} // namespace Testing
