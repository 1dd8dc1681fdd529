// The network settings manager: MAC address, IP address, net mask, gateway,
// DHCP choice and TCP port of the Ethernet port, validated, stored in the
// remote settings and applied to "eth0" through a NetworkConfiguration.
// A change is one transaction: begin(), one setter, engage(), whose result
// is 0 or the setter's error code (-26672 when the store refused the value,
// which then is not taken).
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace Quarl::network {
class NetworkConfiguration;
}

namespace enet {

class ENET_MGR
{
public:
    enum : short {
        ERR_ADDRESS = -32574,
        ERR_MAC = -32575,
        ERR_PORT = -32578,
    };
    enum : unsigned short { CHANGE_STORED = 1, CHANGE_CLEAR = 2, CHANGE_INTERFACE = 4 };
    enum : unsigned int { PORT_MIN = 1024, PORT_MAX = 65535, ADDRESS_TEXT_MAX = 20 };

    void begin();
    int engage();

    void setEnetPort(unsigned int port);
    void setIpaddr(const char* text);
    void setNetmask(const char* text);
    void setGateway(const char* text);
    void setMacaddr(const char* text);
    void setDhcp(bool on);

    // The stored port; -1 when it cannot be read.
    int getEnetPort() const;
    std::string getIpaddr() const;
    std::string getMacaddr() const;
    std::string getNetmask() const;
    std::string getGateway() const;
    bool getDhcp() const;
    // The address "eth0" has now ("0.0.0.0" when it has none).
    std::string currentIpAddress() const;

    // Fields from the settings; clears the change flags.
    int reload();
    // Takes "eth0" down, gives it the MAC address, brings it up and applies
    // the address, mask and gateway (or asks DHCP for them).
    void resetInterface();

    // Dotted decimal after leading blanks, at most 20 characters, exactly
    // three dots, fields below 256 (a field without digits ends the reading:
    // it and the rest count 0). *normalised gets "%u.%u.%u.%u".
    static bool testEnetAddr(const char* text, std::string* normalised);
    // Twelve hexadecimal digits in six groups joined by five colons.
    static bool isValidMacAddress(const char* text);

    // The interface requests go here (null: none are made).
    static void setNetworkConfiguration(Quarl::network::NetworkConfiguration* configuration);
    static Quarl::network::NetworkConfiguration* networkConfiguration();
    // Called after each transaction that stored a setting, on the thread
    // that made it (null: nobody is told).
    static void setChangeListener(void (*listener)());

private:
    void setAddress(const char* text, std::string& field, int item);
    void changed(std::string& field, const std::string& value, int item);
    bool isStored(bool stored);

    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    bool m_begun = false;
    short m_error = 0;
    unsigned short m_flags = CHANGE_STORED | CHANGE_CLEAR;
    mutable std::mutex m_fieldMutex;
    std::string m_mac;
    std::string m_ip;
    std::string m_hostName;
    std::string m_netmask;
    std::string m_gateway;
    bool m_dhcp = true;
};

extern ENET_MGR ENETmgr;

} // namespace enet

// Port, line-end control and network fields from the settings (once, when the
// remote threads are configured).
void ENETinit();
