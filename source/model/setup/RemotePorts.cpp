/*
 * Keeps the model's copy of the remote interface settings and passes changes on to the remote side
 * and to the system's network. Port, emulation, GPIB address and line ending are only requested
 * here; their members change when the matching completion slot runs. Ethernet addresses go to the
 * network first, then to the remote side's store, and are then held and announced. Data format and
 * order stand apart: they have their own mutex and drive the high-speed gate while it is held.
 */
#include "setup/RemotePorts.h"

#include "HighSpeedGate.h"
#include "QueuedType.h"
#include "network/Network.h"
#include "setup/RemotePortsConfiguration.h"

#include <QRegularExpression>

#include <array>

namespace Kestrune {

namespace {

const std::string INTERFACE_NAME = "eth0";
const QHostAddress DEFAULT_IP_ADDRESS(QStringLiteral("127.0.0.1"));
const QHostAddress DEFAULT_GATEWAY(QStringLiteral("192.168.1.1"));
const QHostAddress DEFAULT_SUBNET_MASK(QStringLiteral("255.255.255.0"));

// Indexed by the REMOTE_EOL value itself, so the order must follow the enum.
constexpr std::array<INTERNATIONAL_STRING, 3> EOL_LABELS = {STR_SK_EOL_TYPE_LF, STR_SK_EOL_TYPE_CR, STR_SK_EOL_TYPE_CRLF};

void setHighSpeedFormat(bool is16Bit, bool isBinary)
{
    // Without a gate the choice lives in the members alone.
    if (HighSpeedGate* pHighSpeed = HighSpeedGate::gate()) {
        pHighSpeed->set16Bit(is16Bit);
        pHighSpeed->set(HighSpeedGate::HS_BINARY_FORMAT, isBinary);
    }
}

void setHighSpeedOrder(bool isLittleEndian)
{
    if (HighSpeedGate* pHighSpeed = HighSpeedGate::gate())
        pHighSpeed->setLittleEndian(isLittleEndian);
}

} // namespace

RemotePorts::RemotePorts(QObject* parent)
    : QObject(parent)
    , m_pNetwork(&Quarl::network::Network::system())
    , m_ipAddress(DEFAULT_IP_ADDRESS)
    , m_gateway(DEFAULT_GATEWAY)
    , m_subnetMask(DEFAULT_SUBNET_MASK)
{
    // The remote side confirms its changes through queued connections.
    registerQueuedType<REMOTE_PORT_TYPE>();
    registerQueuedType<REMOTE_EMULATION>();
    registerQueuedType<REMOTE_EOL>();
    // One shot, started when DHCP is switched on: the address is read once after the delay, not
    // polled.
    m_dhcpRefreshTimer.setSingleShot(true);
    m_dhcpRefreshTimer.setInterval(DHCP_REFRESH_DELAY_MS);
    connect(&m_dhcpRefreshTimer, &QTimer::timeout, this, &RemotePorts::onRefreshIpAddress);
}

RemotePorts::~RemotePorts() = default;

void RemotePorts::setNetwork(Quarl::network::NetworkConfiguration* pNetwork)
{
    // Null goes back to the system's own network, so m_pNetwork is never null.
    m_pNetwork = pNetwork != nullptr ? pNetwork : &Quarl::network::Network::system();
}

// The data format is not reset: it starts at its default, and a client the
// remote side serves before this runs on the model's thread may have chosen
// another, which must hold for that client's next fetch. The gate starts
// with settings of its own and is brought in line.
void RemotePorts::initialize()
{
    {
        // The inner block drops the lock before readRemoteSide emits: a directly connected
        // receiver asking for dataFormat would otherwise lock the same mutex twice.
        std::lock_guard<std::mutex> locker(m_formatMutex);
        driveHighSpeedGate();
    }
    readRemoteSide();
}

void RemotePorts::setPowerCycleDefaults(bool)
{
    resetDataFormat();
    readRemoteSide();
}

void RemotePorts::readRemoteSide()
{
    if (m_pRemoteSide != nullptr) {
        // These values come from the remote side, so they are taken over without notifying it. A
        // number outside the enum moves to the nearest end: -1 becomes 0.
        m_port = REMOTE_PORT_TYPE(qBound(0, m_pRemoteSide->portType(), int(PORT_USB)));
        emit portChanged();
        m_emulation = REMOTE_EMULATION(qBound(0, m_pRemoteSide->emulationMode(), int(EMULATION_3458)));
        emit emulationChanged();
        m_gpibAddress = uint8_t(qBound(0, m_pRemoteSide->gpibAddress(), MAX_GPIB_ADDRESS));
        emit gpibAddressChanged();
        // Everything but INTERFACE_TERMINAL is taken as the computer interface.
        m_interface = m_pRemoteSide->ethernetInterfaceMode() == INTERFACE_TERMINAL ? INTERFACE_TERMINAL
                                                                                   : INTERFACE_COMPUTER;
        const int eol = m_pRemoteSide->ethernetEol();
        // Unlike the port, an unexpected line ending is not moved to a neighbour but marked as
        // unknown.
        m_eol = eol >= EOL_LF && eol <= EOL_CRLF ? REMOTE_EOL(eol) : EOL_UNKNOWN;
    }

    // The setters below return early when a value equals the one held. Going back to the defaults
    // first makes a stored value that differs from them go out again, even if it was held before
    // this call.
    m_ipAddress = DEFAULT_IP_ADDRESS;
    m_gateway = DEFAULT_GATEWAY;
    m_subnetMask = DEFAULT_SUBNET_MASK;
    m_ethernetPort = DEFAULT_ETHERNET_PORT;
    m_hostName.clear();

    if (m_pRemoteSide != nullptr) {
        const bool isDhcp = m_pRemoteSide->dhcp();
        // DHCP comes before the addresses, because setAddress looks at m_dhcp to decide whether an
        // IP address is also stored.
        setEthernetDhcp(isDhcp ? DHCP_ON : DHCP_OFF);
        setEthernetGatewayFromString(m_pRemoteSide->gateway());
        setEthernetSubnetMaskFromString(m_pRemoteSide->subnetMask());
        setEthernetPort(m_pRemoteSide->ethernetPort());
        // Picks up an address the interface already has; if DHCP was switched on just now, the
        // timer reads it once more later.
        if (isDhcp)
            onRefreshIpAddress();
        else
            setEthernetIpAddressFromString(m_pRemoteSide->ipAddress());
    }
    emit ethernetSettingsChanged();
}

void RemotePorts::resetDataFormat()
{
    std::lock_guard<std::mutex> locker(m_formatMutex);
    m_dataFormat = FORMAT_ASCII;
    m_dataOrder = ORDER_NORMAL;
    driveHighSpeedGate();
}

// With the format's lock held.
void RemotePorts::driveHighSpeedGate() const
{
    // FORMAT_PACKED_16 sets both flags, FORMAT_ASCII neither, and any other format the binary flag
    // only.
    setHighSpeedFormat(m_dataFormat == FORMAT_PACKED_16, m_dataFormat != FORMAT_ASCII);
    setHighSpeedOrder(m_dataOrder == ORDER_SWAPPED);
}

void RemotePorts::remoteReset()
{
    // A remote reset touches the data format and order only; port, addresses and emulation stay as
    // set.
    resetDataFormat();
}

// The shared path of the settings that the remote side has to confirm. MR_OK means that the value
// was passed on or is already held, not that the change is complete: the member is left alone
// here, so a getter called straight afterwards may still give the old value.
MRESULT RemotePorts::request(int value, int lowest, int highest, int stored,
    void (RemotePortsConfiguration::*notify)(int))
{
    if (value < lowest || value > highest)
        return MR_INV_PARAM;
    if (value == stored)
        return MR_OK;
    // Nobody could confirm the change: it is not taken as made.
    if (m_pRemoteSide == nullptr)
        return MR_FAILED;
    (m_pRemoteSide->*notify)(value);
    return MR_OK;
}

MRESULT RemotePorts::setPort(REMOTE_PORT_TYPE port)
{
    return request(port, PORT_GPIB, PORT_USB, m_port, &RemotePortsConfiguration::notifyPortChanged);
}

MRESULT RemotePorts::setEmulation(REMOTE_EMULATION emulation)
{
    return request(emulation, EMULATION_NONE, EMULATION_3458, m_emulation,
        &RemotePortsConfiguration::notifyEmulationModeChanged);
}

MRESULT RemotePorts::setGpibAddress(int address)
{
    return request(address, MIN_GPIB_ADDRESS, MAX_GPIB_ADDRESS, m_gpibAddress,
        &RemotePortsConfiguration::notifyGpibAddressChanged);
}

MRESULT RemotePorts::setEthernetEol(REMOTE_EOL eol)
{
    return request(eol, EOL_LF, EOL_CRLF, m_eol, &RemotePortsConfiguration::notifyEthernetEolChanged);
}

void RemotePorts::onPortChangeComplete(REMOTE_PORT_TYPE port)
{
    // Taken over as confirmed and announced even when equal, so that a view waiting for the answer
    // is refreshed.
    m_port = port;
    emit portChanged();
}

void RemotePorts::onEmulationChangeComplete(REMOTE_EMULATION remoteLang)
{
    m_emulation = remoteLang;
    emit emulationChanged();
}

void RemotePorts::onGpibAddressChangeComplete(int address)
{
    // Bounded before it is narrowed: 300 cast straight to eight bits would become 44, another
    // address altogether.
    m_gpibAddress = uint8_t(qBound(0, address, MAX_GPIB_ADDRESS));
    emit gpibAddressChanged();
}

void RemotePorts::onEthernetEolChangeComplete(REMOTE_EOL ethernetEol)
{
    m_eol = ethernetEol;
    emit ethernetSettingsChanged();
}

// Works on each run of digits: the look-behind lets a match start only at the front of an octet,
// and the look-ahead keeps its last digit. So 000 becomes 0, 008 becomes 8, and 100 stays as it
// is.
QString RemotePorts::removeZeroesFromAddress(QString const& text)
{
    // Every leading zero of an octet, so that none is left to be read as an
    // octal prefix ("08" is eight).
    static const QRegularExpression s_leadingZeroes(QStringLiteral("(?<!\\d)0+(?=\\d)"));
    return QString(text).remove(s_leadingZeroes);
}

bool RemotePorts::parseAddress(QString const& text, QHostAddress& address)
{
    // The raw text is checked first, so that zero cleaning cannot turn an
    // octet of four digits into a valid one.
    if (!Quarl::network::Network::isDottedIpv4(text.toStdString()))
        return false;
    const QString cleaned = removeZeroesFromAddress(text);
    return Quarl::network::Network::isDottedIpv4(cleaned.toStdString()) && address.setAddress(cleaned)
        && address.protocol() == QAbstractSocket::IPv4Protocol;
}

QString RemotePorts::addressText(QHostAddress const& address)
{
    const quint32 value = address.toIPv4Address();
    return QStringLiteral("%1.%2.%3.%4")
        .arg((value >> 24) & 0xFF, 3, 10, QLatin1Char('0'))
        .arg((value >> 16) & 0xFF, 3, 10, QLatin1Char('0'))
        .arg((value >> 8) & 0xFF, 3, 10, QLatin1Char('0'))
        .arg(value & 0xFF, 3, 10, QLatin1Char('0'));
}

// The common path of the three addresses. The member is set last, after the network and, where it
// applies, the remote side's store have taken the value.
MRESULT RemotePorts::setAddress(ADDRESS_KIND kind, QString const& text)
{
    QHostAddress address;
    if (!parseAddress(text, address))
        return MR_INV_PARAM;
    QHostAddress& stored = kind == IP_ADDRESS ? m_ipAddress : kind == GATEWAY ? m_gateway : m_subnetMask;
    if (address == stored)
        return MR_OK;
    // Made from the parsed address, so the network and the store get the plain form however the
    // text was typed.
    const QString cleaned = address.toString();
    const std::string system = cleaned.toStdString();
    const bool isApplied = kind == IP_ADDRESS ? m_pNetwork->setIpAddress(INTERFACE_NAME, system)
        : kind == GATEWAY                    ? m_pNetwork->setGateway(INTERFACE_NAME, system)
                                             : m_pNetwork->setMask(INTERFACE_NAME, system);
    if (!isApplied)
        return MR_OK;
    // With DHCP on the address came from the server; the static one stays.
    const bool isStored = m_pRemoteSide == nullptr || (kind == IP_ADDRESS && m_dhcp == DHCP_ON)
        || (kind == GATEWAY          ? m_pRemoteSide->setGateway(cleaned)
               : kind == SUBNET_MASK ? m_pRemoteSide->setSubnetMask(cleaned)
                                     : m_pRemoteSide->setIpAddress(cleaned));
    if (!isStored)
        return MR_FAILED;
    stored = address;
    emit ethernetSettingsChanged();
    return MR_OK;
}

MRESULT RemotePorts::setEthernetIpAddressFromString(QString const& text)
{
    return setAddress(IP_ADDRESS, text);
}

MRESULT RemotePorts::setEthernetGatewayFromString(QString const& text)
{
    return setAddress(GATEWAY, text);
}

MRESULT RemotePorts::setEthernetSubnetMaskFromString(QString const& text)
{
    return setAddress(SUBNET_MASK, text);
}

MRESULT RemotePorts::setEthernetDhcp(ETHERNET_DHCP dhcp)
{
    if (dhcp == m_dhcp)
        return MR_OK;
    if (dhcp != DHCP_OFF && dhcp != DHCP_ON)
        return MR_INV_PARAM;
    if (!m_pNetwork->setDhcp(INTERFACE_NAME, dhcp == DHCP_ON))
        return MR_OK;
    // Set before the static address is applied below: setAddress would otherwise still take DHCP
    // as on and leave out the store.
    m_dhcp = dhcp;
    if (m_pRemoteSide != nullptr)
        m_pRemoteSide->setDhcp(dhcp == DHCP_ON);
    if (dhcp == DHCP_OFF) {
        if (m_pRemoteSide != nullptr)
            setEthernetIpAddressFromString(m_pRemoteSide->ipAddress());
        // Announced here as well, since the address may be unchanged while the DHCP state is not.
        emit ethernetSettingsChanged();
    } else {
        // The server needs time to answer, so the new address is read after the delay.
        m_dhcpRefreshTimer.start();
    }
    return MR_OK;
}

// Takes over what the remote side has already stored. The members are set directly, because the
// setters would send the same values back to the network and the store. A value that cannot be
// parsed leaves the held one in place, and one signal covers the whole group.
void RemotePorts::onEthernetStoreChanged()
{
    if (m_pRemoteSide == nullptr)
        return;
    QHostAddress address;
    m_dhcp = m_pRemoteSide->dhcp() ? DHCP_ON : DHCP_OFF;
    if (parseAddress(m_pRemoteSide->gateway(), address))
        m_gateway = address;
    if (parseAddress(m_pRemoteSide->subnetMask(), address))
        m_subnetMask = address;
    const unsigned short port = m_pRemoteSide->ethernetPort();
    // A port below the lowest allowed is ignored and the held one stays.
    if (port >= LOWEST_ETHERNET_PORT)
        m_ethernetPort = port;
    // Read from the interface and not from the store, so that the address shown is the one in use,
    // with DHCP or without.
    std::string text;
    if (m_pNetwork->getIpAddress(INTERFACE_NAME, Quarl::network::IPV4, text)
        && parseAddress(QString::fromStdString(text), address))
        m_ipAddress = address;
    emit ethernetSettingsChanged();
}

void RemotePorts::onRefreshIpAddress()
{
    std::string text;
    QHostAddress address;
    // If no address can be read, the old one stays and nothing is announced.
    if (m_pNetwork->getIpAddress(INTERFACE_NAME, Quarl::network::IPV4, text)
        && parseAddress(QString::fromStdString(text), address)) {
        m_ipAddress = address;
        emit ethernetSettingsChanged();
    }
}

MRESULT RemotePorts::setEthernetPort(int port)
{
    // Two kinds of refusal: a number below 0 or above the highest port is an invalid parameter,
    // while one from 0 up to the lowest allowed port, that port excluded, is outside the limits.
    if (port < 0 || port > HIGHEST_ETHERNET_PORT)
        return MR_INV_PARAM;
    if (port < LOWEST_ETHERNET_PORT)
        return MR_OUTSIDE_LIMITS;
    if (port == m_ethernetPort)
        return MR_OK;
    // The remote side listens on what it stored: a port it refuses is not shown.
    if (m_pRemoteSide != nullptr && !m_pRemoteSide->setEthernetPort(static_cast<unsigned short>(port)))
        return MR_FAILED;
    m_ethernetPort = static_cast<unsigned short>(port);
    emit ethernetSettingsChanged();
    return MR_OK;
}

MRESULT RemotePorts::setEthernetRemoteInterface(REMOTE_INTERFACE mode)
{
    if (mode < INTERFACE_COMPUTER || mode > INTERFACE_NOT_APPLICABLE)
        return MR_INV_PARAM;
    // Unlike the port or emulation this takes effect at once: the remote side is told, not asked,
    // and the change also stands without one.
    if (mode != m_interface) {
        m_interface = mode;
        if (m_pRemoteSide != nullptr)
            m_pRemoteSide->setEthernetInterfaceMode(mode);
        emit ethernetSettingsChanged();
    }
    return MR_OK;
}

void RemotePorts::setEthernetHostName(QString const& name)
{
    // Held in the model only: neither the network nor the remote side is told, and no signal goes
    // out.
    if (name != m_hostName)
        m_hostName = name;
}

RemotePorts::DATA_FORMAT RemotePorts::dataFormat() const
{
    // Returned by value, so the caller needs no lock of its own.
    std::lock_guard<std::mutex> locker(m_formatMutex);
    return m_dataFormat;
}

RemotePorts::DATA_ORDER RemotePorts::dataOrder() const
{
    std::lock_guard<std::mutex> locker(m_formatMutex);
    return m_dataOrder;
}

void RemotePorts::setDataFormat(DATA_FORMAT format)
{
    // Held across the gate call too, so that two threads setting formats cannot leave the gate
    // with one and the member with the other.
    std::lock_guard<std::mutex> locker(m_formatMutex);
    if (format == m_dataFormat)
        return;
    m_dataFormat = format;
    setHighSpeedFormat(format == FORMAT_PACKED_16, format != FORMAT_ASCII);
}

void RemotePorts::setDataOrder(DATA_ORDER order)
{
    std::lock_guard<std::mutex> locker(m_formatMutex);
    if (order == m_dataOrder)
        return;
    m_dataOrder = order;
    // Under the same lock as the format, for driveHighSpeedGate reads both together.
    setHighSpeedOrder(order == ORDER_SWAPPED);
}

INTERNATIONAL_STRING RemotePorts::convertToStringEnum(REMOTE_INTERFACE mode)
{
    switch (mode) {
    case INTERFACE_COMPUTER:
        return STR_SK_INTERFACE_COMPUTER;
    case INTERFACE_TERMINAL:
        return STR_SK_INTERFACE_TERMINAL;
    // Covers INTERFACE_NOT_APPLICABLE and any stray value.
    default:
        return STR_NOT_APPLICABLE;
    }
}

INTERNATIONAL_STRING RemotePorts::convertToStringEnum(REMOTE_EOL eol)
{
    // The range is checked before the cast: a negative value would turn into a huge index.
    return eol >= EOL_LF && eol <= EOL_CRLF ? EOL_LABELS[std::size_t(eol)] : STR_NULL;
}

INTERNATIONAL_STRING RemotePorts::convertToStringEnum(ETHERNET_DHCP dhcp)
{
    switch (dhcp) {
    case DHCP_OFF:
        return STR_SK_OFF;
    case DHCP_ON:
        return STR_SK_ON;
    default:
        return STR_NULL;
    }
}

INTERNATIONAL_STRING RemotePorts::convertToStringEnum(REMOTE_PORT_TYPE port)
{
    switch (port) {
    case PORT_GPIB:
        return STR_SK_REMOTE_GPIB;
    case PORT_ETHERNET:
        return STR_SK_REMOTE_ETHERNET;
    // Falls to USB for any value that is neither GPIB nor Ethernet, so the label is never empty.
    default:
        return STR_SK_REMOTE_USB;
    }
}

INTERNATIONAL_STRING RemotePorts::convertToStringEnum(REMOTE_EMULATION emulation)
{
    switch (emulation) {
    case EMULATION_NONE:
        return STR_SK_NONE;
    case EMULATION_4470:
        return STR_SK_EMULATION_4470;
    default:
        return STR_SK_EMULATION_3458;
    }
}

} // namespace Kestrune
