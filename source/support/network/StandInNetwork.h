#pragma once

#include "network/Network.h"

#include <QString>

namespace Quarl::network {

// An interface as the stand-in keeps it.
struct InterfaceState
{
    std::string address = "127.0.0.1";
    std::string mask = "255.255.255.0";
    std::string gateway = "192.168.1.1";
    std::string mac = "02:00:00:00:00:01";
    bool isDhcp = false;
    bool isUp = true;
};

// Interfaces that exist only as files below the redirected root, one per
// interface: what the instrument sets is kept there, so its screens, its
// remote queries and the next start see it, and the machine's own
// interfaces, routes and DHCP client are never touched. There is no DHCP
// server: a lease keeps the address the interface has.
class StandInNetwork : public NetworkConfiguration
{
public:
    bool getIpAddress(std::string const& interface, AddressType type, std::string& address) const override;
    bool setIpAddress(std::string const& interface, std::string const& address) override;
    bool setMask(std::string const& interface, std::string const& mask) override;
    bool setGateway(std::string const& interface, std::string const& gateway) override;
    bool setDhcp(std::string const& interface, bool on) override;
    bool setMacAddress(std::string const& interface, std::string const& mac) override;
    bool getMacAddress(std::string const& interface, std::string& mac) const override;
    bool setLinkUp(std::string const& interface, bool up) override;

    // The kept state; an interface never set has the instrument's factory
    // configuration.
    static InterfaceState state(std::string const& interface);
    // Where the state of the interface is kept, below the root.
    static QString stateFile(std::string const& interface);

private:
    template <typename Change>
    static bool change(std::string const& interface, Change change);
    static bool setAddress(
        std::string const& interface, std::string InterfaceState::*field, std::string const& text);
    static bool setFlag(std::string const& interface, bool InterfaceState::*field, bool on);
};

} // namespace Quarl::network
