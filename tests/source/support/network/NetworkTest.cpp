#include "network/Network.h"
#include "network/StandInNetwork.h"

#include "support/RecordingInterfaceRequests.h"
#include "support/TemporaryRoot.h"

#include <gtest/gtest.h>

#include <linux/sockios.h>

using Quarl::network::Network;
using Quarl::network::StandInNetwork;

namespace {

TEST(NetworkTest, OnlyDottedIpv4TextIsAnAddress)
{
    struct Case {
        char const* text;
        bool isAddress;
    };
    const Case cases[] = {{"10.1.2.3", true}, {"255.255.255.255", true}, {"000.001.010.100", true}, {"0.0.0.0", true},
        {"256.1.1.1", false}, {"192.168.1.300", false}, {"1.1000.1.1", false}, {"10.1.2", false}, {"10.1.2.3.4", false},
        {"", false}, {"::1", false}, {"10.1.2.3 ", false}, {"10.1.2.3\n", false}, {"10.1.2.3;reboot", false}, {"-1.2.3.4", false},
        {"0x0a.1.2.3", false}, {"\xd9\xa1.2.3.4", false}};
    for (Case const& c : cases)
        EXPECT_EQ(Network::isDottedIpv4(c.text), c.isAddress) << c.text;
}

TEST(NetworkTest, MalformedAddressesAreRefusedBeforeTheSystemIsAsked)
{
    Network network;
    EXPECT_FALSE(network.setIpAddress("eth0", "192.168.1.300"));
    EXPECT_FALSE(network.setMask("eth0", "255.255.255"));
    EXPECT_FALSE(network.setGateway("eth0", "gateway"));
    // The address is good here, so the refusal comes from the name: it has 30 characters, and
    // Linux allows an interface name 15 plus the terminator.
    EXPECT_FALSE(network.setIpAddress("an-interface-name-far-too-long", "10.1.2.3"));
}

TEST(NetworkTest, DhcpOffRunsNothing)
{
    EXPECT_TRUE(Network().setDhcp("eth0", false));
}

} // namespace

namespace {

TEST(NetworkTest, TheGatewayIsThatOfTheInterfacesDefaultRoute)
{
    Testing::TemporaryRoot root;
    Network network;
    std::string gateway = "unchanged";
    // No route table has been written below the root yet, so the lookup fails and must leave the
    // caller's string alone.
    EXPECT_FALSE(network.getGateway("eth0", gateway));
    root.write("/proc/net/route",
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0 garbage\n"
        "eth0 0001A8C0 00000000 0001 0 0 0 00FFFFFF 0 0 0\n"
        "wlan0 00000000 FE01A8C0 0003 0 0 0 00000000 0 0 0\n"
        "eth0 00000000 0101A8C0 0003 0 0 0 00000000 0 0 0\n");
    EXPECT_FALSE(network.getGateway("eth1", gateway));
    EXPECT_EQ(gateway, "unchanged");
    ASSERT_TRUE(network.getGateway("eth0", gateway));
    EXPECT_EQ(gateway, "192.168.1.1");
    ASSERT_TRUE(network.getGateway("wlan0", gateway));
    EXPECT_EQ(gateway, "192.168.1.254");
}

TEST(NetworkTest, TheLoopbackMaskIsReadWhileUp)
{
    Network network;
    std::string mask;
    EXPECT_FALSE(network.getMask("no-such-interface", mask));
    // A host may give the loopback no readable mask, so failure is tolerated. The second accepted
    // text is the full 128-bit mask of an IPv6 loopback address.
    if (network.getMask("lo", mask)) {
        EXPECT_TRUE(mask == "255.0.0.0" || mask == "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff") << mask;
    }
}

} // namespace

namespace {

// The machine's interfaces change only through the request layer.
TEST(NetworkTest, EveryChangeOfTheMachinesInterfacesGoesThroughTheRequestLayer)
{
    Testing::RecordingInterfaceRequests requests;
    Network network(requests);
    EXPECT_TRUE(network.setIpAddress("eth0", "10.1.2.3"));
    EXPECT_TRUE(network.setMask("eth0", "255.255.0.0"));
    EXPECT_TRUE(network.setGateway("eth0", "10.1.0.1"));
    EXPECT_TRUE(network.setMacAddress("eth0", "02:00:00:00:00:02"));
    EXPECT_TRUE(network.setLinkUp("eth0", true));
    EXPECT_TRUE(network.setDhcp("eth0", true));
    const auto code = [](unsigned long value) { return "request " + std::to_string(value); };
    // The comparison is exact in order and number. Six setter calls leave eight entries, because
    // setGateway deletes a route before it adds one, and setLinkUp reads the flags before writing
    // them back.
    const std::vector<std::string> expected = {code(SIOCSIFADDR), code(SIOCSIFNETMASK), code(SIOCDELRT),
        code(SIOCADDRT), code(SIOCSIFHWADDR), code(SIOCGIFFLAGS), code(SIOCSIFFLAGS), "dhcp eth0"};
    EXPECT_EQ(requests.calls(), expected);
}

// Under a redirected root the program's interfaces are stand-ins: nothing
// reaches the machine, and what was set is there for the next start.
TEST(NetworkTest, UnderARedirectedRootTheInterfaceIsAStandInKeptBelowTheRoot)
{
    Testing::TemporaryRoot root;
    Testing::RecordingInterfaceRequests host;
    Quarl::network::NetworkConfiguration& network = Network::system();

    std::string address;
    ASSERT_TRUE(network.getIpAddress("eth0", Quarl::network::IPV4, address));
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_TRUE(network.setIpAddress("eth0", "10.77.0.9"));
    EXPECT_TRUE(network.setMask("eth0", "255.255.0.0"));
    EXPECT_TRUE(network.setGateway("eth0", "10.77.0.1"));
    EXPECT_TRUE(network.setDhcp("eth0", true));
    // As on a real interface the hardware address changes only while down.
    EXPECT_FALSE(network.setMacAddress("eth0", "02:00:00:00:00:09"));
    EXPECT_TRUE(network.setLinkUp("eth0", false));
    // A downed interface reports no address, though the stored one survives, as kept.address shows
    // further down.
    EXPECT_FALSE(network.getIpAddress("eth0", Quarl::network::IPV4, address));
    EXPECT_TRUE(network.setMacAddress("eth0", "02:00:00:00:00:09"));
    EXPECT_TRUE(network.setLinkUp("eth0", true));
    EXPECT_FALSE(network.setIpAddress("eth0", "10.77.0.300"));
    EXPECT_FALSE(network.setIpAddress("../eth0", "10.77.0.8"));
    EXPECT_TRUE(host.calls().empty());

    const Quarl::network::InterfaceState kept = StandInNetwork::state("eth0");
    EXPECT_EQ(kept.address, "10.77.0.9");
    EXPECT_EQ(kept.mask, "255.255.0.0");
    EXPECT_EQ(kept.gateway, "10.77.0.1");
    EXPECT_EQ(kept.mac, "02:00:00:00:00:09");
    EXPECT_TRUE(kept.isDhcp);
    EXPECT_TRUE(kept.isUp);
    EXPECT_TRUE(root.read(QStringLiteral("/var/lib/kestrune/network/eth0.ini")).contains("10.77.0.9"));
    // A lease without a server keeps the address the interface has.
    ASSERT_TRUE(StandInNetwork().getIpAddress("eth0", Quarl::network::IPV4, address));
    EXPECT_EQ(address, "10.77.0.9");
}

} // namespace
