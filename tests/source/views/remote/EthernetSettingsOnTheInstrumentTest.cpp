// The Ethernet settings on the whole instrument over its temporary root: the
// page's model and the remote commands show the same values, and no request
// for the machine's interfaces is ever made.
#include "NativeInstrumentFixture.h"
#include "network/StandInNetwork.h"
#include "setup/RemotePorts.h"
#include "support/RecordingInterfaceRequests.h"

#include <QRegularExpression>

using namespace Kestrune;

namespace {

const std::string NO_ERROR = "+0,\"No error\"\n";

class EthernetSettingsOnTheInstrument : public Testing::NativeInstrumentFixture
{
protected:
    void SetUp() override
    {
        NativeInstrumentFixture::SetUp();
        powerOn();
        connectClient();
        ASSERT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    }

    std::string query(const std::string& line) { return ask(line); }
    static RemotePorts* ports() { return RemotePorts::instance(); }

    // Made before the instrument starts, so that its start is watched too.
    Testing::RecordingInterfaceRequests host;
};

TEST_F(EthernetSettingsOnTheInstrument, PageAndRemoteQueriesAgreeAndTheHostIsNeverAsked)
{
    // The stored DHCP choice is on: the page shows it, as the query does.
    EXPECT_EQ(ports()->ethernetDhcp(), RemotePorts::DHCP_ON);
    EXPECT_EQ(query("SYST:COMM:LAN:DHCP?\n"), "1\n");

    // Set on the panel.
    EXPECT_EQ(ports()->setEthernetDhcp(RemotePorts::DHCP_OFF), MR_OK);
    EXPECT_EQ(ports()->setEthernetIpAddressFromString(QStringLiteral("010.077.000.009")), MR_OK);
    EXPECT_EQ(ports()->setEthernetSubnetMaskFromString(QStringLiteral("255.255.000.000")), MR_OK);
    EXPECT_EQ(ports()->setEthernetGatewayFromString(QStringLiteral("010.077.000.001")), MR_OK);
    EXPECT_EQ(query("SYST:COMM:LAN:DHCP?\n"), "0\n");
    EXPECT_EQ(query("SYST:COMM:LAN:IPAD?\n"), "10.77.0.9\n");
    EXPECT_EQ(query("SYST:COMM:LAN:SMAS?\n"), "255.255.0.0\n");
    EXPECT_EQ(query("SYST:COMM:LAN:GAT?\n"), "10.77.0.1\n");

    // Set remotely: the page follows.
    m_client.send("SYST:COMM:LAN:IPAD 10.77.0.10;:SYST:COMM:LAN:SMAS 255.255.255.0\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    EXPECT_TRUE(waitFor([] {
        return ports()->ethernetIpAddressAsString() == "010.077.000.010"
            && ports()->ethernetSubnetMaskAsString() == "255.255.255.000";
    }));
    EXPECT_EQ(query("SYST:COMM:LAN:IPAD?\n"), "10.77.0.10\n");
    m_client.send("SYST:COMM:LAN:DHCP ON\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    EXPECT_TRUE(waitFor([] { return ports()->ethernetDhcp() == RemotePorts::DHCP_ON; }));

    const Quarl::network::InterfaceState kept = Quarl::network::StandInNetwork::state("eth0");
    EXPECT_EQ(kept.address, "10.77.0.10");
    EXPECT_EQ(kept.mask, "255.255.255.0");
    EXPECT_EQ(kept.gateway, "10.77.0.1");
    EXPECT_TRUE(kept.isDhcp);
    EXPECT_TRUE(host.calls().empty());
}

// System tools read an octet with a leading zero as octal, or refuse it: a
// new instrument switched to its static address hands on none.
TEST_F(EthernetSettingsOnTheInstrument, ANewInstrumentWithDhcpOffHandsOnNoLeadingZero)
{
    ASSERT_EQ(ports()->setEthernetDhcp(RemotePorts::DHCP_OFF), MR_OK);
    EXPECT_EQ(query("SYST:COMM:LAN:IPAD?\n"), "127.0.0.1\n");
    EXPECT_EQ(query("SYST:COMM:LAN:GAT?\n"), "192.168.1.1\n");
    EXPECT_EQ(query("SYST:COMM:LAN:SMAS?\n"), "255.255.255.0\n");
    const QString script = QString::fromUtf8(root.read(QStringLiteral("/home/Kestrune/config/ipenet")));
    EXPECT_TRUE(script.contains(QStringLiteral("#static"))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("export sh_ipaddr=127.0.0.1\n"))) << script.toStdString();
    EXPECT_FALSE(script.contains(QRegularExpression(QStringLiteral("[=.]0\\d")))) << script.toStdString();
    const Quarl::network::InterfaceState kept = Quarl::network::StandInNetwork::state("eth0");
    EXPECT_EQ(kept.address, "127.0.0.1");
    EXPECT_EQ(kept.mask, "255.255.255.0");
    EXPECT_EQ(kept.gateway, "192.168.1.1");
    // The page keeps its fields of three digits.
    EXPECT_EQ(ports()->ethernetIpAddressAsString(), QStringLiteral("127.000.000.001"));
}

TEST_F(EthernetSettingsOnTheInstrument, RefusedValuesAreRefusedOnBothSides)
{
    const std::string port = std::to_string(m_port) + "\n";
    EXPECT_LT(ports()->setEthernetPort(780), 0);
    EXPECT_EQ(ports()->ethernetPortAsString().toStdString() + "\n", port);
    EXPECT_EQ(query("SYST:COMM:LAN:CONT?\n"), port);
    m_client.send("SYST:COMM:LAN:CONT 780\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-222,\"Data out of range;Port value is out of range (1024 to 65535)\"\n");
    EXPECT_EQ(query("SYST:COMM:LAN:CONT?\n"), port);

    EXPECT_EQ(ports()->setEthernetIpAddressFromString(QStringLiteral("300.1.1.1")), MR_INV_PARAM);
    const std::string address = query("SYST:COMM:LAN:IPAD?\n");
    for (const char* line : {"SYST:COMM:LAN:IPAD \"10.77.0.9\"\n", "SYST:COMM:LAN:GAT '10.77.0.1'\n"}) {
        SCOPED_TRACE(line);
        m_client.send(line);
        EXPECT_EQ(query("SYST:ERR?\n"), "-150,\"String data error;Not an unquoted string\"\n");
    }
    m_client.send("SYST:COMM:LAN:IPAD 300.1.1.1\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-224,\"Illegal parameter value;Ethernet address not valid\"\n");
    EXPECT_EQ(query("SYST:COMM:LAN:IPAD?\n"), address);
    EXPECT_TRUE(host.calls().empty());
}

} // namespace
