/*
 * Drives ENET_MGR against settings held in memory and a fake network that records interface calls
 * as text. A fixture test makes its changes between begin and engage, then compares engage's
 * result, the stored settings and the recorded calls in order. The settings store, the network and
 * the change listener are installed process-wide, so whatever a test installs has to be withdrawn
 * before it ends. The two address tests call static checks and need no fixture.
 */
#include "ENETmgr.h"
#include "Network.h"
#include "RemoteSettings.h"
#include "FakeNetwork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enet::ENET_MGR;
using Testing::FakeNetwork;

class EnetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both objects are members of the fixture and are installed by address; TearDown withdraws
        // them before they are destroyed.
        RemoteSettings::install(&m_settings);
        ENET_MGR::setNetworkConfiguration(&m_network);
        m_settings.setText(nv::MACADDR, "00:11:22:33:44:55", true);
        m_settings.setText(nv::IPADDR, "192.168.1.10", true);
        m_settings.setText(nv::NETMASK, "255.255.255.0", true);
        m_settings.setText(nv::GATEWAY, "192.168.1.1", true);
        // 0 selects the static address, 1 selects DHCP.
        m_settings.setValue(nv::DHCP_OR_STATIC, 0, true);
        // The manager was constructed before these values were written, so it has to load them
        // now.
        m_manager.reload();
    }
    void TearDown() override
    {
        ENET_MGR::setNetworkConfiguration(nullptr);
        RemoteSettings::install(nullptr);
    }

    // Runs one change as a whole transaction and returns engage's result: 0, or the ERR_ code of a
    // refused value. The setters' own results are not looked at, since a refusal is expected to
    // come out of engage.
    template <typename Change>
    int transaction(Change change)
    {
        m_manager.begin();
        change(m_manager);
        return m_manager.engage();
    }

    MemoryRemoteSettings m_settings;
    FakeNetwork m_network;
    ENET_MGR m_manager;
};

TEST(EnetAddressTest, AddressesAreValidatedAndNormalised)
{
    struct Case
    {
        const char* text;
        const char* normalised;  // null: invalid
    };
    const Case cases[] = {
        {" 192.168.001.010", "192.168.1.10"}, {"010.000.1.2", "10.0.1.2"}, {"1.2.3.", "1.2.3.0"},
        {"1..2.3", "1.0.0.0"}, {"255.255.255.255", "255.255.255.255"}, {"256.1.1.1", nullptr},
        {"1.2.3.4.5", nullptr}, {"1.2.3.a", nullptr}, {"1.2.3", nullptr}, {"", nullptr},
        {"1234567890123456789012345678901234567890", nullptr}, {"0000000000000001.2.3.4", nullptr},
        {"99999999999.1.1.1", nullptr},
    };
    for (const Case& c : cases) {
        // A fresh string for each case keeps an earlier result from passing for this one.
        std::string normalised;
        EXPECT_EQ(ENET_MGR::testEnetAddr(c.text, &normalised), c.normalised != nullptr) << c.text;
        if (c.normalised) {
            EXPECT_EQ(normalised, c.normalised) << c.text;
        }
    }
}

TEST(EnetAddressTest, MacAddressesAreValidated)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    // Two of the bad addresses have the right length of 17 and five colons, but with a colon out
    // of place, so counting alone would not refuse them.
    const Case cases[] = {
        {"00:1a:2B:3c:4D:5e", true}, {"001A2B3C4D5E", false}, {"00-1A-2B-3C-4D-5E", false},
        {":00:1A:2B:3C:4D5E", false}, {"00:1A:2B:3C:4D", false}, {"00:1A:2B:3C:4D:5E:6F", false},
        {"0:01A:2B:3C:4D:5E", false}, {"00:1A:2B:3C:4D:5G", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ENET_MGR::isValidMacAddress(c.text), c.valid) << c.text;
}

TEST_F(EnetManagerTest, MacIsStoredUpperCaseAndTheInterfaceResetOnce)
{
    EXPECT_EQ(transaction([](ENET_MGR& m) { m.setMacaddr("00:1a:2B:3c:4D:5e"); }), 0);
    EXPECT_EQ(m_manager.getMacaddr(), "00:1A:2B:3C:4D:5E");
    EXPECT_EQ(m_settings.text(nv::MACADDR), "00:1A:2B:3C:4D:5E");
    const std::vector<std::string> reset = {
        "link eth0 down", "mac eth0 00:1A:2B:3C:4D:5E", "link eth0 up",
        "ip eth0 192.168.1.10", "mask eth0 255.255.255.0", "gateway eth0 192.168.1.1",
    };
    // The order matters: the link is down while the MAC address changes, and the IP settings
    // follow once it is up again. Taking the calls also empties the record, so the next check sees
    // only what the port change caused.
    EXPECT_EQ(m_network.take(), reset);
    // A later change without interface effect resets nothing.
    EXPECT_EQ(transaction([](ENET_MGR& m) { m.setEnetPort(5025); }), 0);
    EXPECT_TRUE(m_network.take().empty());
    EXPECT_EQ(m_manager.getEnetPort(), 5025);
}

TEST_F(EnetManagerTest, ChangesAndRefusals)
{
    struct Case
    {
        const char* name;
        void (*change)(ENET_MGR&);
        int result;
        std::size_t resets;
    };
    // The cases share one manager and run in order, so each starts from what the earlier ones
    // stored. Setting the gateway it already has succeeds without a reset.
    const Case cases[] = {
        {"same gateway", [](ENET_MGR& m) { m.setGateway("192.168.1.1"); }, 0, 0},
        {"new address", [](ENET_MGR& m) { m.setIpaddr(" 10.0.0.007"); }, 0, 1},
        {"bad address", [](ENET_MGR& m) { m.setNetmask("255.255.255.256"); }, ENET_MGR::ERR_ADDRESS, 0},
        {"bad mac", [](ENET_MGR& m) { m.setMacaddr("001A2B3C4D5E"); }, ENET_MGR::ERR_MAC, 0},
        {"low port", [](ENET_MGR& m) { m.setEnetPort(1023); }, ENET_MGR::ERR_PORT, 0},
        {"high port", [](ENET_MGR& m) { m.setEnetPort(65536); }, ENET_MGR::ERR_PORT, 0},
        {"dhcp on", [](ENET_MGR& m) { m.setDhcp(true); }, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(transaction(c.change), c.result) << c.name;
        std::size_t resets = 0;
        // A reset takes the link down once, so counting that call counts the resets.
        for (const std::string& call : m_network.take())
            resets += call == "link eth0 down";
        EXPECT_EQ(resets, c.resets) << c.name;
    }
    // The accepted address was stored in its normalised form, and the refused netmask left the old
    // one in place.
    EXPECT_EQ(m_settings.text(nv::IPADDR), "10.0.0.7");
    EXPECT_EQ(m_settings.text(nv::NETMASK), "255.255.255.0");
    // Both port changes were refused, so this is the value the store began with.
    EXPECT_EQ(m_settings.value(nv::REM_ENET_PORT), 3490);
    EXPECT_EQ(m_settings.value(nv::DHCP_OR_STATIC), 1);
}

TEST_F(EnetManagerTest, DhcpAsksForALeaseInsteadOfTheStaticAddress)
{
    EXPECT_EQ(transaction([](ENET_MGR& m) { m.setDhcp(true); }), 0);
    // No ip, mask or gateway call may appear here, although the static values are still stored.
    const std::vector<std::string> reset = {
        "link eth0 down", "mac eth0 00:11:22:33:44:55", "link eth0 up", "dhcp eth0 on",
    };
    EXPECT_EQ(m_network.take(), reset);
}

// The factory store holds no MAC address until one is set: the interface
// keeps its own, and the address still goes out.
TEST_F(EnetManagerTest, AnUnsetMacLeavesTheInterfacesOwnAndTheAddressIsApplied)
{
    m_settings.setText(nv::MACADDR, "", true);
    // Without this the manager would keep the MAC address it loaded in SetUp.
    m_manager.reload();
    EXPECT_EQ(transaction([](ENET_MGR& m) { m.setIpaddr("10.77.0.9"); }), 0);
    const std::vector<std::string> reset = {
        "link eth0 down", "link eth0 up", "ip eth0 10.77.0.9", "mask eth0 255.255.255.0", "gateway eth0 192.168.1.1",
    };
    EXPECT_EQ(m_network.take(), reset);
}

// Lives outside the test so that the listener can count without a capture; the test therefore sets
// it to 0 first.
int s_storedChanges = 0;

// Whoever shows the settings hears of each transaction that stored one.
TEST_F(EnetManagerTest, TransactionsThatStoredAreAnnounced)
{
    s_storedChanges = 0;
    ENET_MGR::setChangeListener([] { ++s_storedChanges; });
    EXPECT_EQ(transaction([](ENET_MGR& m) { m.setEnetPort(80); }), ENET_MGR::ERR_PORT);
    EXPECT_EQ(transaction([](ENET_MGR& m) { m.setGateway("192.168.1.1"); }), 0);
    // A refused port and an unchanged gateway store nothing, so neither is announced.
    EXPECT_EQ(s_storedChanges, 0);
    EXPECT_EQ(transaction([](ENET_MGR& m) { m.setEnetPort(5025); }), 0);
    EXPECT_EQ(transaction([](ENET_MGR& m) { m.setDhcp(true); }), 0);
    EXPECT_EQ(transaction([](ENET_MGR& m) { m.setDhcp(true); }), 0);
    // The port and the first switch to DHCP count; the second switch changes nothing.
    EXPECT_EQ(s_storedChanges, 2);
    // The listener belongs to the class, not to this manager, and would stay in place for later
    // tests.
    ENET_MGR::setChangeListener(nullptr);
}

TEST_F(EnetManagerTest, BeginIsReentrantForTheHolder)
{
    m_manager.begin();
    m_manager.begin();
    m_manager.setEnetPort(80);
    // One engage follows the two begins and still reports the refused port; the empty transaction
    // after it returns 0, so the error is not carried over.
    EXPECT_EQ(m_manager.engage(), ENET_MGR::ERR_PORT);
    EXPECT_EQ(transaction([](ENET_MGR&) {}), 0);
}

TEST_F(EnetManagerTest, CurrentAddressIsTheInterfacesOwn)
{
    EXPECT_EQ(m_manager.currentIpAddress(), "10.1.2.3");
    ENET_MGR::setNetworkConfiguration(nullptr);
    EXPECT_EQ(m_manager.currentIpAddress(), "0.0.0.0");
}

} // namespace
