#pragma once

#include <string>

namespace Quarl::network {

enum AddressType { IPV4 = 0, IPV6 = 1 };

// The IPv4 configuration of a network interface, as the remote settings
// change it. Addresses are dotted IPv4 texts; anything else is refused
// before it reaches the system.
class NetworkConfiguration
{
public:
    virtual ~NetworkConfiguration() = default;

    virtual bool getIpAddress(std::string const& interface, AddressType type, std::string& address) const = 0;
    virtual bool setIpAddress(std::string const& interface, std::string const& address) = 0;
    virtual bool setMask(std::string const& interface, std::string const& mask) = 0;
    virtual bool setGateway(std::string const& interface, std::string const& gateway) = 0;
    // On: one DHCP lease request; off: nothing to do.
    virtual bool setDhcp(std::string const& interface, bool on) = 0;
    // Six hexadecimal bytes joined by colons; the link must be down.
    virtual bool setMacAddress(std::string const& interface, std::string const& mac) = 0;
    // The interface's hardware address, in that form with upper-case digits.
    virtual bool getMacAddress(std::string const& interface, std::string& mac) const = 0;
    virtual bool setLinkUp(std::string const& interface, bool up) = 0;
};

// What changes the machine's interfaces: the socket requests for addresses,
// routes and flags, and the DHCP client.
class InterfaceRequests
{
public:
    virtual ~InterfaceRequests() = default;

    virtual bool request(unsigned long code, void* pArgument) = 0;
    virtual bool runDhcpClient(std::string const& interface) = 0;

    // The machine's own, unless a test has put another in their place.
    static InterfaceRequests& host();
    // Null puts the machine's own back.
    static void setHost(InterfaceRequests* pRequests);
};

// The machine's own interfaces, changed through the given requests (the
// DHCP client is started with an argument list, never through a shell).
class Network : public NetworkConfiguration
{
public:
    // Through the machine's requests, or those a test put in their place.
    Network() = default;
    explicit Network(InterfaceRequests& requests);

    bool getIpAddress(std::string const& interface, AddressType type, std::string& address) const override;
    bool setIpAddress(std::string const& interface, std::string const& address) override;
    bool setMask(std::string const& interface, std::string const& mask) override;
    bool setGateway(std::string const& interface, std::string const& gateway) override;
    bool setDhcp(std::string const& interface, bool on) override;
    bool setMacAddress(std::string const& interface, std::string const& mac) override;
    bool getMacAddress(std::string const& interface, std::string& mac) const override;
    bool setLinkUp(std::string const& interface, bool up) override;
    // The net mask of the interface while it is up.
    bool getMask(std::string const& interface, std::string& mask) const;
    // The gateway of the interface's default route in "/proc/net/route".
    bool getGateway(std::string const& interface, std::string& gateway) const;

    // True for exactly four decimal octets of one to three digits, each at
    // most 255.
    static bool isDottedIpv4(std::string const& text);

    // The interfaces the program configures: the machine's own when it runs
    // on its own root, else stand-ins kept below the redirected root.
    static NetworkConfiguration& system();

private:
    InterfaceRequests& requests() const;

    InterfaceRequests* m_pRequests = nullptr;
};

} // namespace Quarl::network
