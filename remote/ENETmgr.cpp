/*
 * Changes the network settings in transactions: begin() takes the transaction mutex for the
 * calling thread, a setter validates, stores and flags what changed, and engage() applies
 * interface changes, releases the mutex and returns the error. A second mutex guards just the
 * cached fields, so getters need not wait for an open transaction to end. The port is not cached
 * but read from the settings each time. Interface requests go through a shared pointer that may be
 * null, in which case settings are still stored.
 */
#include "ENETmgr.h"

#include "Network.h"
#include "RemoteSettings.h"
#include "RemoteTypes.h"
#include "enettask.h"

#include <cctype>
#include <cstdio>

namespace enet {

ENET_MGR ENETmgr;

namespace {

const char INTERFACE[] = "eth0";
std::atomic<Quarl::network::NetworkConfiguration*> s_network{nullptr};
std::atomic<void (*)()> s_changeListener{nullptr};

// Stored field sizes, terminator included.
constexpr std::size_t MAC_SIZE = 22, ADDRESS_SIZE = 20, HOST_NAME_SIZE = 120;

// Cuts the text so that it fits size together with a terminator: with ADDRESS_SIZE at 20, 19
// characters stay.
std::string storedText(nv::NV_ITEM item, std::size_t size)
{
    std::string text = RemoteSettings::active().text(item);
    if (text.size() >= size)
        text.resize(size - 1);
    return text;
}

} // namespace

// The bare pointer is kept and not freed here, so the configuration must outlive its use by the
// manager.
void ENET_MGR::setNetworkConfiguration(Quarl::network::NetworkConfiguration* configuration)
{
    s_network = configuration;
}

Quarl::network::NetworkConfiguration* ENET_MGR::networkConfiguration()
{
    return s_network;
}

void ENET_MGR::setChangeListener(void (*listener)())
{
    s_changeListener = listener;
}

void ENET_MGR::begin()
{
    // The owning thread may call begin() again: locking a std::mutex twice on one thread is
    // undefined. The first engage() then ends the transaction, and an error noted earlier is kept.
    if (m_begun && m_owner.load() == std::this_thread::get_id())
        return;
    m_mutex.lock();
    m_owner = std::this_thread::get_id();
    m_begun = true;
    m_error = 0;
}

int ENET_MGR::engage()
{
    // Without a transaction of its own the thread holds no mutex to release, so the call does
    // nothing and answers 0.
    if (!m_begun || m_owner.load() != std::this_thread::get_id())
        return 0;
    // The reset is done once: a flag left set would reset at every engage.
    if (m_flags & CHANGE_INTERFACE) {
        resetInterface();
        m_flags &= static_cast<unsigned short>(~CHANGE_INTERFACE);
    }
    // Read before the flags are cleared below, as the listener is called last.
    const bool isStored = (m_flags & CHANGE_STORED) != 0;
    if (m_flags & CHANGE_CLEAR)
        m_flags = 0;
    else
        m_flags &= static_cast<unsigned short>(~CHANGE_STORED);
    // Copied while the mutex is held: after the unlock another thread's begin() may set m_error
    // back to 0.
    const int error = m_error;
    m_begun = false;
    m_owner = std::thread::id();
    m_mutex.unlock();
    // Called after the unlock, so a listener can begin a transaction itself without deadlock.
    if (void (*listener)() = s_changeListener; isStored && listener)
        listener();
    return error;
}

void ENET_MGR::setEnetPort(unsigned int port)
{
    // Both limits are accepted: 1024 passes, 1023 gives ERR_PORT and leaves the stored port alone.
    if (port < PORT_MIN || port > PORT_MAX) {
        m_error = ERR_PORT;
        return;
    }
    RemoteSettings& settings = RemoteSettings::active();
    if (static_cast<unsigned int>(settings.value(nv::REM_ENET_PORT)) == port)
        return;
    if (!isStored(settings.setValue(nv::REM_ENET_PORT, static_cast<int>(port), true)))
        return;
    // CHANGE_INTERFACE is left out: a new port tells the listener but does not take the link down.
    m_flags |= CHANGE_STORED;
}

// A setting the store refuses is not taken: the field and the interface keep
// the stored one.
bool ENET_MGR::isStored(bool stored)
{
    if (!stored)
        m_error = UERR_SAVE_FAILED;
    return stored;
}

// The field mutex is released around the store call, so getters do not wait for it. Between the
// two locks the transaction mutex keeps other setters out, which holds only if the caller has
// called begin().
void ENET_MGR::changed(std::string& field, const std::string& value, int item)
{
    {
        std::lock_guard<std::mutex> lock(m_fieldMutex);
        // An unchanged value ends here, so it costs neither a write to the store nor a reset of
        // the link.
        if (field == value)
            return;
    }
    if (!isStored(RemoteSettings::active().setText(static_cast<nv::NV_ITEM>(item), value, true)))
        return;
    {
        std::lock_guard<std::mutex> lock(m_fieldMutex);
        field = value;
    }
    m_flags |= CHANGE_STORED | CHANGE_INTERFACE;
}

void ENET_MGR::setAddress(const char* text, std::string& field, int item)
{
    std::string normalised;
    if (!testEnetAddr(text, &normalised)) {
        m_error = ERR_ADDRESS;
        return;
    }
    changed(field, normalised, item);
}

void ENET_MGR::setIpaddr(const char* text)
{
    setAddress(text, m_ip, nv::IPADDR);
}

void ENET_MGR::setNetmask(const char* text)
{
    setAddress(text, m_netmask, nv::NETMASK);
}

void ENET_MGR::setGateway(const char* text)
{
    setAddress(text, m_gateway, nv::GATEWAY);
}

void ENET_MGR::setMacaddr(const char* text)
{
    if (!isValidMacAddress(text)) {
        m_error = ERR_MAC;
        return;
    }
    // Upper case comes before the comparison, so an address differing just in letter case does not
    // reset the link.
    std::string upper(text);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    changed(m_mac, upper, nv::MACADDR);
}

void ENET_MGR::setDhcp(bool on)
{
    {
        std::lock_guard<std::mutex> lock(m_fieldMutex);
        if (m_dhcp == on)
            return;
    }
    if (!isStored(RemoteSettings::active().setValue(nv::DHCP_OR_STATIC, on ? 1 : 0, true)))
        return;
    {
        std::lock_guard<std::mutex> lock(m_fieldMutex);
        m_dhcp = on;
    }
    m_flags |= CHANGE_STORED | CHANGE_INTERFACE;
}

int ENET_MGR::getEnetPort() const
{
    return RemoteSettings::active().value(nv::REM_ENET_PORT) & 0xFFFF;
}

std::string ENET_MGR::getIpaddr() const
{
    std::lock_guard<std::mutex> lock(m_fieldMutex);
    return m_ip;
}

// A MAC address never set leaves the interface its own: that is the one it
// has.
std::string ENET_MGR::getMacaddr() const
{
    {
        std::lock_guard<std::mutex> lock(m_fieldMutex);
        if (!m_mac.empty())
            return m_mac;
    }
    std::string own;
    // Read once into a local: a second read after the null test could see another pointer if
    // setNetworkConfiguration() ran in between.
    Quarl::network::NetworkConfiguration* network = s_network;
    if (!network || !network->getMacAddress(INTERFACE, own))
        return std::string();
    return own;
}

std::string ENET_MGR::getNetmask() const
{
    std::lock_guard<std::mutex> lock(m_fieldMutex);
    return m_netmask;
}

std::string ENET_MGR::getGateway() const
{
    std::lock_guard<std::mutex> lock(m_fieldMutex);
    return m_gateway;
}

bool ENET_MGR::getDhcp() const
{
    std::lock_guard<std::mutex> lock(m_fieldMutex);
    return m_dhcp;
}

std::string ENET_MGR::currentIpAddress() const
{
    std::string address;
    Quarl::network::NetworkConfiguration* network = s_network;
    if (!network || !network->getIpAddress(INTERFACE, Quarl::network::IPV4, address))
        return "0.0.0.0";
    return address;
}

int ENET_MGR::reload()
{
    std::lock_guard<std::mutex> lock(m_fieldMutex);
    m_mac = storedText(nv::MACADDR, MAC_SIZE);
    m_ip = storedText(nv::IPADDR, ADDRESS_SIZE);
    m_hostName = storedText(nv::HOSTNAME, HOST_NAME_SIZE);
    m_netmask = storedText(nv::NETMASK, ADDRESS_SIZE);
    m_gateway = storedText(nv::GATEWAY, ADDRESS_SIZE);
    m_dhcp = RemoteSettings::active().value(nv::DHCP_OR_STATIC) != 0;
    m_flags = 0;
    return 0;
}

// Holds the field mutex throughout, so the interface gets one consistent set of fields. Failures
// are printed but do not touch m_error, so engage() still returns the setter's result.
void ENET_MGR::resetInterface()
{
    Quarl::network::NetworkConfiguration* network = s_network;
    if (!network)
        return;
    std::lock_guard<std::mutex> lock(m_fieldMutex);
    if (!network->setLinkUp(INTERFACE, false)) {
        std::fprintf(stderr, "Eth0: Set link down failed\n");
        return;
    }
    // A MAC address never set leaves the interface its own.
    const bool macSet = m_mac.empty() || network->setMacAddress(INTERFACE, m_mac);
    // A refused MAC address does not stop the link from being brought up again, but the address
    // step after it is skipped.
    if (!macSet)
        std::fprintf(stderr, "Eth0: Set MAC address %s failed\n", m_mac.c_str());
    if (!network->setLinkUp(INTERFACE, true))
        std::fprintf(stderr, "Eth0: Set link up failed\n");
    if (!macSet)
        return;
    // With DHCP the stored address, mask and gateway are not applied. Without it they are
    // requested in that order, and the first refusal stops the rest.
    if (m_dhcp) {
        network->setDhcp(INTERFACE, true);
        return;
    }
    // The address goes with its mask and gateway, or the link is unusable.
    if (!network->setIpAddress(INTERFACE, m_ip) || !network->setMask(INTERFACE, m_netmask)
        || !network->setGateway(INTERFACE, m_gateway))
        std::fprintf(stderr, "Eth0: Set address %s/%s via %s failed\n", m_ip.c_str(), m_netmask.c_str(),
                     m_gateway.c_str());
}

bool ENET_MGR::testEnetAddr(const char* text, std::string* normalised)
{
    if (!text)
        return false;
    while (*text == ' ')
        ++text;
    const std::string address(text);
    if (address.size() > ADDRESS_TEXT_MAX)
        return false;
    int dots = 0;
    for (char c : address) {
        if (c == '.')
            ++dots;
        else if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    if (dots != 3)
        return false;
    // For 1.2..4 the third field has no digit, so reading stops there and the result is 1.2.0.0.
    unsigned int fields[4] = {0, 0, 0, 0};
    std::size_t at = 0;
    for (unsigned int& field : fields) {
        if (at >= address.size() || !std::isdigit(static_cast<unsigned char>(address[at])))
            break;
        while (at < address.size() && std::isdigit(static_cast<unsigned char>(address[at]))) {
            field = field * 10 + static_cast<unsigned int>(address[at++] - '0');
            // Tested after each digit, so the value never passes 2559 and a long run of digits
            // cannot overflow.
            if (field > 255)
                return false;
        }
        ++at;
    }
    char buffer[ADDRESS_SIZE];
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", fields[0], fields[1], fields[2], fields[3]);
    if (normalised)
        *normalised = buffer;
    return true;
}

bool ENET_MGR::isValidMacAddress(const char* text)
{
    if (!text)
        return false;
    unsigned int digits = 0, colons = 0;
    for (const char* c = text; *c; ++c) {
        if (std::isxdigit(static_cast<unsigned char>(*c))) {
            ++digits;
        } else if (*c == ':') {
            // At the nth colon 2n or 2n+1 digits must have gone by, so the colon in 0:11 is
            // refused at once; the totals are tested at the end.
            ++colons;
            if (digits != 2 * colons && digits != 2 * colons + 1)
                return false;
        } else {
            return false;
        }
    }
    return digits == 12 && colons == 5;
}

} // namespace enet

// Has to run before the first transaction: setters compare with the fields loaded here, and
// against empty ones an unchanged address would count as new and reset the link.
void ENETinit()
{
    ENETsetControl(static_cast<unsigned short>(RemoteSettings::active().value(nv::ENET_CONTROL)));
    enet::ENETmgr.reload();
}
