/*
 * Answers address reads from fixed values chosen by interface name, and turns every setter into
 * one line of text through record(). A setter doesn't change what the getters return later. A test
 * lets the code under test run, then compares take() with the lines it expects, in call order.
 */
#pragma once

#include "Network.h"

#include <string>
#include <vector>

namespace Testing {

// The network interfaces as the instrument sees them: every request is
// recorded as "what interface value" and none reaches the machine.
class FakeNetwork : public Quarl::network::NetworkConfiguration
{
public:
    bool getIpAddress(std::string const& interface, Quarl::network::AddressType, std::string& address) const override
    {
        // Names other than eth0, unknown ones included, get the loopback address, and the read
        // still succeeds.
        address = interface == "eth0" ? "10.1.2.3" : "127.0.0.1";
        return true;
    }
    bool setIpAddress(std::string const& interface, std::string const& address) override { return record("ip", interface, address); }
    bool setMask(std::string const& interface, std::string const& mask) override { return record("mask", interface, mask); }
    bool setGateway(std::string const& interface, std::string const& gateway) override { return record("gateway", interface, gateway); }
    bool setDhcp(std::string const& interface, bool on) override { return record("dhcp", interface, on ? "on" : "off"); }
    bool setMacAddress(std::string const& interface, std::string const& mac) override { return record("mac", interface, mac); }
    bool getMacAddress(std::string const& interface, std::string& mac) const override
    {
        mac = interface == "eth0" ? "02:00:5E:10:20:30" : "00:00:00:00:00:00";
        return true;
    }
    bool setLinkUp(std::string const& interface, bool up) override { return record("link", interface, up ? "up" : "down"); }

    // Swapping empties m_calls, so each take() returns just the calls since the previous one.
    std::vector<std::string> take()
    {
        std::vector<std::string> calls;
        calls.swap(m_calls);
        return calls;
    }

private:
    bool record(const char* what, std::string const& interface, std::string const& value)
    {
        // setDhcp("eth0", true) becomes "dhcp eth0 on".
        m_calls.push_back(std::string(what) + " " + interface + " " + value);
        return true;
    }
    std::vector<std::string> m_calls;
};

} // namespace Testing
