#pragma once

#include "MResult.h"
#include "Singleton.h"
#include "language/InternationalString.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <mutex>

namespace Quarl::network {
class NetworkConfiguration;
}

namespace Kestrune {

class RemotePortsConfiguration;

// The model's copy of the remote interface settings. Port, language, GPIB
// address and Ethernet end-of-line are only requested here: the remote side
// switches its transports and confirms each through a slot, and only then is
// the value stored. Network changes are applied to "eth0" directly, and
// kept only when the remote side stored them too, so that the pages and the
// remote queries show the same values.
class RemotePorts : public QObject, public Quarl::Singleton<RemotePorts>
{
    Q_OBJECT
public:
    enum REMOTE_PORT_TYPE { PORT_GPIB = 0, PORT_ETHERNET = 1, PORT_USB = 2 };
    Q_ENUM(REMOTE_PORT_TYPE)
    enum REMOTE_EMULATION { EMULATION_NONE = 0, EMULATION_4470 = 1, EMULATION_3458 = 2 };
    Q_ENUM(REMOTE_EMULATION)
    enum REMOTE_INTERFACE { INTERFACE_COMPUTER = 0, INTERFACE_TERMINAL = 1, INTERFACE_NOT_APPLICABLE = 2 };
    Q_ENUM(REMOTE_INTERFACE)
    enum REMOTE_EOL { EOL_UNKNOWN = -1, EOL_LF = 0, EOL_CR = 1, EOL_CRLF = 2 };
    Q_ENUM(REMOTE_EOL)
    enum ETHERNET_DHCP { DHCP_OFF = 0, DHCP_ON = 1 };
    Q_ENUM(ETHERNET_DHCP)
    // The two real formats exist for the remote fetch only.
    enum DATA_FORMAT { FORMAT_ASCII = 0, FORMAT_PACKED_16 = 1, FORMAT_PACKED_32 = 2, FORMAT_REAL_32 = 3, FORMAT_REAL_64 = 4 };
    Q_ENUM(DATA_FORMAT)
    enum DATA_ORDER { ORDER_NORMAL = 0, ORDER_SWAPPED = 1 };
    Q_ENUM(DATA_ORDER)

    // The addresses the remote side stores; it refuses 0.
    static constexpr int MIN_GPIB_ADDRESS = 1;
    static constexpr int MAX_GPIB_ADDRESS = 30;
    static constexpr unsigned short DEFAULT_ETHERNET_PORT = 3490;
    // The ports the remote side listens on; the lower ones are the system's.
    static constexpr int LOWEST_ETHERNET_PORT = 1024;
    static constexpr int HIGHEST_ETHERNET_PORT = 65535;
    static constexpr int DHCP_REFRESH_DELAY_MS = 2000;

    explicit RemotePorts(QObject* parent = nullptr);
    ~RemotePorts() override;

    // The remote side and the interface configuration; tests hand in fakes.
    void setRemoteSide(RemotePortsConfiguration* pRemoteSide) { m_pRemoteSide = pRemoteSide; }
    void setNetwork(Quarl::network::NetworkConfiguration* pNetwork);
    void setDhcpRefreshDelay(int milliseconds) { m_dhcpRefreshTimer.setInterval(milliseconds); }

    void initialize();
    void setPowerCycleDefaults(bool enableAutoRanging = false);
    void remoteReset();

    REMOTE_PORT_TYPE port() const { return m_port; }
    int portAsIndex() const { return m_port; }
    REMOTE_EMULATION emulation() const { return m_emulation; }
    int emulationAsIndex() const { return m_emulation; }
    bool isEmulationActive() const { return m_emulation != EMULATION_NONE; }
    uint8_t gpibAddress() const { return m_gpibAddress; }
    DATA_FORMAT dataFormat() const;
    DATA_ORDER dataOrder() const;
    ETHERNET_DHCP ethernetDhcp() const { return m_dhcp; }
    int ethernetDhcpAsIndex() const { return m_dhcp; }
    QString ethernetHostName() const { return m_hostName; }
    uint32_t ethernetGateway() const { return m_gateway.toIPv4Address(); }
    uint32_t ethernetSubnetMask() const { return m_subnetMask.toIPv4Address(); }
    unsigned short ethernetPort() const { return m_ethernetPort; }
    QString ethernetPortAsString() const { return QString::number(m_ethernetPort); }
    REMOTE_INTERFACE ethernetRemoteInterface() const { return m_interface; }
    int ethernetRemoteInterfaceAsIndex() const { return m_interface; }
    REMOTE_EOL ethernetEol() const { return m_eol; }
    int ethernetEolAsIndex() const { return m_eol; }
    QString ethernetIpAddressAsString() const { return addressText(m_ipAddress); }
    QString ethernetGatewayAsString() const { return addressText(m_gateway); }
    QString ethernetSubnetMaskAsString() const { return addressText(m_subnetMask); }

    MRESULT setPort(REMOTE_PORT_TYPE port);
    MRESULT setEmulation(REMOTE_EMULATION emulation);
    MRESULT setGpibAddress(int address);
    MRESULT setEthernetEol(REMOTE_EOL eol);

    MRESULT setEthernetDhcp(ETHERNET_DHCP dhcp);
    MRESULT setEthernetIpAddressFromString(QString const& text);
    MRESULT setEthernetGatewayFromString(QString const& text);
    MRESULT setEthernetSubnetMaskFromString(QString const& text);
    MRESULT setEthernetPort(int port);
    MRESULT setEthernetRemoteInterface(REMOTE_INTERFACE mode);
    void setEthernetHostName(QString const& name);
    void setDataFormat(DATA_FORMAT format);
    void setDataOrder(DATA_ORDER order);

    // An address text without the leading zeros of its octets.
    static QString removeZeroesFromAddress(QString const& text);
    // Four octets of three digits each.
    static QString addressText(QHostAddress const& address);
    static INTERNATIONAL_STRING convertToStringEnum(REMOTE_INTERFACE mode);
    static INTERNATIONAL_STRING convertToStringEnum(REMOTE_EOL eol);
    static INTERNATIONAL_STRING convertToStringEnum(ETHERNET_DHCP dhcp);
    static INTERNATIONAL_STRING convertToStringEnum(REMOTE_PORT_TYPE port);
    static INTERNATIONAL_STRING convertToStringEnum(REMOTE_EMULATION emulation);

public slots:
    void onPortChangeComplete(Kestrune::RemotePorts::REMOTE_PORT_TYPE port);
    void onEmulationChangeComplete(Kestrune::RemotePorts::REMOTE_EMULATION remoteLang);
    void onGpibAddressChangeComplete(int address);
    void onEthernetEolChangeComplete(Kestrune::RemotePorts::REMOTE_EOL ethernetEol);
    void onRefreshIpAddress();
    // The remote side stored Ethernet settings of its own (a remote command):
    // the copy here and the pages follow, and the address is the interface's.
    void onEthernetStoreChanged();

signals:
    void portChanged();
    void emulationChanged();
    void gpibAddressChanged();
    void ethernetSettingsChanged();

private:
    enum ADDRESS_KIND { IP_ADDRESS, GATEWAY, SUBNET_MASK };

    MRESULT request(int value, int lowest, int highest, int stored, void (RemotePortsConfiguration::*notify)(int));
    MRESULT setAddress(ADDRESS_KIND kind, QString const& text);
    void resetDataFormat();
    void readRemoteSide();
    void driveHighSpeedGate() const;
    static bool parseAddress(QString const& text, QHostAddress& address);

    RemotePortsConfiguration* m_pRemoteSide = nullptr;
    Quarl::network::NetworkConfiguration* m_pNetwork;
    QTimer m_dhcpRefreshTimer;

    REMOTE_PORT_TYPE m_port = PORT_GPIB;
    REMOTE_EMULATION m_emulation = EMULATION_NONE;
    uint8_t m_gpibAddress = 18;
    // The remote side sets the data format on its parser's thread while
    // the model's thread resets it or brings the gate in line: each change
    // and the gate's setting go together.
    mutable std::mutex m_formatMutex;
    DATA_FORMAT m_dataFormat = FORMAT_ASCII;
    DATA_ORDER m_dataOrder = ORDER_NORMAL;
    REMOTE_INTERFACE m_interface = INTERFACE_COMPUTER;
    ETHERNET_DHCP m_dhcp = DHCP_OFF;
    unsigned short m_ethernetPort = DEFAULT_ETHERNET_PORT;
    QHostAddress m_ipAddress;
    QHostAddress m_gateway;
    QHostAddress m_subnetMask;
    QString m_hostName;
    REMOTE_EOL m_eol = EOL_LF;
};

} // namespace Kestrune
