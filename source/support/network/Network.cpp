#include "network/Network.h"

#include "Paths.h"
#include "StoredFile.h"
#include "network/StandInNetwork.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Quarl::network {

namespace {

constexpr int DHCP_TIMEOUT_MS = 10000;
// A routing table of a few hundred routes.
constexpr qint64 MAX_ROUTES_SIZE = 64 * 1024;

// A datagram socket for interface requests, closed on every path out.
class RequestSocket
{
public:
    RequestSocket()
        : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
    }
    ~RequestSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RequestSocket(RequestSocket const&) = delete;
    RequestSocket& operator=(RequestSocket const&) = delete;

    bool request(unsigned long code, void* pArgument) const { return m_fd >= 0 && ::ioctl(m_fd, code, pArgument) == 0; }

private:
    int m_fd;
};

class HostRequests : public InterfaceRequests
{
public:
    bool request(unsigned long code, void* pArgument) override { return RequestSocket().request(code, pArgument); }

    bool runDhcpClient(std::string const& interface) override
    {
        const QStringList arguments = {QStringLiteral("-i"), QString::fromStdString(interface), QStringLiteral("-n"),
            QStringLiteral("-t"), QStringLiteral("2"), QStringLiteral("-T"), QStringLiteral("1"), QStringLiteral("-A"),
            QStringLiteral("0"), QStringLiteral("-q")};
        QProcess client;
        client.start(QStringLiteral("udhcpc"), arguments);
        if (!client.waitForFinished(DHCP_TIMEOUT_MS)) {
            client.kill();
            client.waitForFinished();
            return false;
        }
        return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
    }
};

std::atomic<InterfaceRequests*> s_hostRequests{nullptr};

// Chooses at every call, so that a root set later is still honoured.
class SystemNetwork : public NetworkConfiguration
{
public:
    bool getIpAddress(std::string const& interface, AddressType type, std::string& address) const override
    {
        return chosen().getIpAddress(interface, type, address);
    }
    bool setIpAddress(std::string const& interface, std::string const& address) override
    {
        return chosen().setIpAddress(interface, address);
    }
    bool setMask(std::string const& interface, std::string const& mask) override
    {
        return chosen().setMask(interface, mask);
    }
    bool setGateway(std::string const& interface, std::string const& gateway) override
    {
        return chosen().setGateway(interface, gateway);
    }
    bool setDhcp(std::string const& interface, bool on) override { return chosen().setDhcp(interface, on); }
    bool setMacAddress(std::string const& interface, std::string const& mac) override
    {
        return chosen().setMacAddress(interface, mac);
    }
    bool getMacAddress(std::string const& interface, std::string& mac) const override
    {
        return chosen().getMacAddress(interface, mac);
    }
    bool setLinkUp(std::string const& interface, bool up) override { return chosen().setLinkUp(interface, up); }

private:
    static NetworkConfiguration& chosen()
    {
        static StandInNetwork s_standIn;
        if (!Quarl::Paths::root().isEmpty())
            return s_standIn;
        static Network s_host;
        return s_host;
    }
};

bool toSocketAddress(std::string const& text, sockaddr* pAddress)
{
    if (!Network::isDottedIpv4(text))
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (::inet_pton(AF_INET, text.c_str(), &address.sin_addr) != 1)
        return false;
    std::memcpy(pAddress, &address, sizeof address);
    return true;
}

bool namedRequest(std::string const& interface, ifreq& entry)
{
    if (interface.empty() || interface.size() >= sizeof entry.ifr_name)
        return false;
    std::strncpy(entry.ifr_name, interface.c_str(), sizeof entry.ifr_name - 1);
    return true;
}

bool addressRequest(std::string const& interface, std::string const& text, ifreq& entry)
{
    return namedRequest(interface, entry) && toSocketAddress(text, &entry.ifr_addr);
}

rtentry defaultRoute(std::string& interface)
{
    rtentry route{};
    sockaddr_in any{};
    any.sin_family = AF_INET;
    std::memcpy(&route.rt_dst, &any, sizeof any);
    std::memcpy(&route.rt_genmask, &any, sizeof any);
    route.rt_flags = RTF_UP | RTF_GATEWAY;
    route.rt_dev = interface.data();
    return route;
}

} // namespace

InterfaceRequests& InterfaceRequests::host()
{
    static HostRequests s_machine;
    InterfaceRequests* pInjected = s_hostRequests;
    return pInjected != nullptr ? *pInjected : s_machine;
}

void InterfaceRequests::setHost(InterfaceRequests* pRequests)
{
    s_hostRequests = pRequests;
}

Network::Network(InterfaceRequests& requests)
    : m_pRequests(&requests)
{
}

InterfaceRequests& Network::requests() const
{
    return m_pRequests != nullptr ? *m_pRequests : InterfaceRequests::host();
}

bool Network::isDottedIpv4(std::string const& text)
{
    static const QRegularExpression s_octets(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})")));
    const QRegularExpressionMatch match = s_octets.match(QString::fromStdString(text));
    if (!match.hasMatch())
        return false;
    for (int octet = 1; octet <= 4; ++octet) {
        if (match.captured(octet).toInt() > 255)
            return false;
    }
    return true;
}

bool Network::getIpAddress(std::string const& interface, AddressType type, std::string& address) const
{
    ifaddrs* pList = nullptr;
    if (::getifaddrs(&pList) != 0)
        return false;
    const int family = type == IPV4 ? AF_INET : AF_INET6;
    bool isFound = false;
    for (ifaddrs* pEntry = pList; pEntry != nullptr && !isFound; pEntry = pEntry->ifa_next) {
        if (pEntry->ifa_addr == nullptr || pEntry->ifa_addr->sa_family != family || interface != pEntry->ifa_name
            || (pEntry->ifa_flags & IFF_UP) == 0)
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        const void* pAddress = family == AF_INET
            ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(pEntry->ifa_addr)->sin_addr)
            : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(pEntry->ifa_addr)->sin6_addr);
        if (::inet_ntop(family, pAddress, text, sizeof text) != nullptr) {
            address = text;
            isFound = true;
        }
    }
    ::freeifaddrs(pList);
    return isFound;
}

bool Network::getMask(std::string const& interface, std::string& mask) const
{
    ifaddrs* pList = nullptr;
    if (::getifaddrs(&pList) != 0)
        return false;
    bool isFound = false;
    for (ifaddrs* pEntry = pList; pEntry != nullptr && !isFound; pEntry = pEntry->ifa_next) {
        sockaddr const* pMask = pEntry->ifa_netmask;
        if (pMask == nullptr || interface != pEntry->ifa_name || (pEntry->ifa_flags & IFF_UP) == 0
            || (pMask->sa_family != AF_INET && pMask->sa_family != AF_INET6))
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        const void* pAddress = pMask->sa_family == AF_INET
            ? static_cast<const void*>(&reinterpret_cast<sockaddr_in const*>(pMask)->sin_addr)
            : static_cast<const void*>(&reinterpret_cast<sockaddr_in6 const*>(pMask)->sin6_addr);
        if (::inet_ntop(pMask->sa_family, pAddress, text, sizeof text) != nullptr) {
            mask = text;
            isFound = true;
        }
    }
    ::freeifaddrs(pList);
    return isFound;
}

// The kernel writes the addresses as the hexadecimal of the 32-bit word in
// memory order: the lowest byte is the first octet.
bool Network::getGateway(std::string const& interface, std::string& gateway) const
{
    QByteArray routes;
    if (Kestrune::StoredFile::read(Quarl::Paths::resolve(QStringLiteral("/proc/net/route")), MAX_ROUTES_SIZE, routes)
        != storedfiles::ReadResult::READ)
        return false;
    const QList<QByteArray> lines = routes.split('\n');
    for (QByteArray const& line : lines.mid(1)) {
        char name[256] = {};
        unsigned destination = 0;
        unsigned address = 0;
        unsigned flags = 0;
        int references = 0;
        unsigned use = 0;
        int metric = 0;
        unsigned mask = 0;
        int mtu = 0;
        unsigned window = 0;
        unsigned rtt = 0;
        const int fields = std::sscanf(line.constData(), "%255s %08x %08x %04x %d %u %d %08x %d %u %u\n", name,
            &destination, &address, &flags, &references, &use, &metric, &mask, &mtu, &window, &rtt);
        if (fields != 11 || destination != 0 || interface != name)
            continue;
        gateway = std::to_string(address & 0xFF) + "." + std::to_string((address >> 8) & 0xFF) + "."
            + std::to_string((address >> 16) & 0xFF) + "." + std::to_string(address >> 24);
        return true;
    }
    return false;
}

bool Network::setIpAddress(std::string const& interface, std::string const& address)
{
    ifreq entry{};
    return addressRequest(interface, address, entry) && requests().request(SIOCSIFADDR, &entry);
}

bool Network::setMask(std::string const& interface, std::string const& mask)
{
    ifreq entry{};
    return addressRequest(interface, mask, entry) && requests().request(SIOCSIFNETMASK, &entry);
}

bool Network::setGateway(std::string const& interface, std::string const& gateway)
{
    std::string device = interface;
    rtentry route = defaultRoute(device);
    if (!toSocketAddress(gateway, &route.rt_gateway))
        return false;
    // The old default route may not exist; only the new one counts.
    rtentry old = defaultRoute(device);
    requests().request(SIOCDELRT, &old);
    return requests().request(SIOCADDRT, &route);
}

bool Network::setMacAddress(std::string const& interface, std::string const& mac)
{
    ifreq entry{};
    unsigned char bytes[6];
    char rest = 0;
    if (!namedRequest(interface, entry)
        || std::sscanf(mac.c_str(), "%hhx:%hhx:%hhx:%hhx:%hhx:%hhx%c", &bytes[0], &bytes[1], &bytes[2], &bytes[3],
               &bytes[4], &bytes[5], &rest) != 6)
        return false;
    entry.ifr_hwaddr.sa_family = ARPHRD_ETHER;
    std::memcpy(entry.ifr_hwaddr.sa_data, bytes, sizeof bytes);
    return requests().request(SIOCSIFHWADDR, &entry);
}

bool Network::getMacAddress(std::string const& interface, std::string& mac) const
{
    ifreq entry{};
    if (!namedRequest(interface, entry) || !requests().request(SIOCGIFHWADDR, &entry))
        return false;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(entry.ifr_hwaddr.sa_data);
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2], bytes[3],
                  bytes[4], bytes[5]);
    mac = text;
    return true;
}

bool Network::setLinkUp(std::string const& interface, bool up)
{
    ifreq entry{};
    if (!namedRequest(interface, entry))
        return false;
    if (!requests().request(SIOCGIFFLAGS, &entry))
        return false;
    if (up)
        entry.ifr_flags |= IFF_UP;
    else
        entry.ifr_flags &= ~IFF_UP;
    return requests().request(SIOCSIFFLAGS, &entry);
}

bool Network::setDhcp(std::string const& interface, bool on)
{
    return !on || requests().runDhcpClient(interface);
}

NetworkConfiguration& Network::system()
{
    static SystemNetwork s_network;
    return s_network;
}

} // namespace Quarl::network
