#include "HighSpeed.h"
#include "network/Network.h"
#include "setup/RemotePorts.h"
#include "setup/RemotePortsConfiguration.h"
#include "support/RecordingRemoteSide.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <thread>

using namespace Kestrune;
using Testing::RecordingRemoteSide;

namespace {

// Applies nothing: each setter adds a line of text to the record and reports the success chosen by
// the test.
class FakeNetwork : public Quarl::network::NetworkConfiguration
{
public:
    bool getIpAddress(std::string const& interface, Quarl::network::AddressType, std::string& address) const override
    {
        // An empty lease stands for an interface that has no address yet. Otherwise the answer
        // counts for eth0 alone.
        if (m_leased.empty())
            return false;
        address = m_leased;
        return interface == "eth0";
    }
    bool setIpAddress(std::string const& interface, std::string const& address) override { return apply("ip", interface, address); }
    bool setMask(std::string const& interface, std::string const& mask) override { return apply("mask", interface, mask); }
    bool setGateway(std::string const& interface, std::string const& gateway) override { return apply("gateway", interface, gateway); }
    bool setDhcp(std::string const& interface, bool on) override { return apply("dhcp", interface, on ? "on" : "off"); }
    bool setMacAddress(std::string const& interface, std::string const& mac) override { return apply("mac", interface, mac); }
    bool getMacAddress(std::string const&, std::string&) const override { return false; }
    bool setLinkUp(std::string const& interface, bool up) override { return apply("link", interface, up ? "up" : "down"); }

    QStringList take()
    {
        QStringList calls;
        // Swapping hands the lines over and leaves the record empty in one step, so the next call
        // returns only what came after this one.
        calls.swap(m_calls);
        return calls;
    }

    // False makes the setters fail. The attempt is still recorded.
    bool m_isWorking = true;
    // The address the interface reports when asked, independent of what was set through
    // setIpAddress().
    std::string m_leased;

private:
    bool apply(char const* what, std::string const& interface, std::string const& value)
    {
        m_calls << QStringLiteral("%1 %2 %3").arg(what, QString::fromStdString(interface), QString::fromStdString(value));
        return m_isWorking;
    }
    QStringList m_calls;
};

// Wires a RemotePorts to both recorders and to its own HighSpeed. m_ports is declared last, so it
// is destroyed first, while the objects it was given pointers to still exist.
class RemotePortsTest : public ::testing::Test
{
protected:
    RemotePortsTest()
    {
        HighSpeed::m_pInstance = &m_highSpeed;
        m_ports.setRemoteSide(&m_remote);
        m_ports.setNetwork(&m_network);
        // With no delay the address is read again as soon as the event loop runs, so the DHCP test
        // need not wait for a real lease time.
        m_ports.setDhcpRefreshDelay(0);
    }
    // The static pointer would outlive the member it points to, so it is cleared here, before the
    // members are destroyed.
    ~RemotePortsTest() override { HighSpeed::m_pInstance = nullptr; }

    HighSpeed m_highSpeed;
    RecordingRemoteSide m_remote;
    FakeNetwork m_network;
    RemotePorts m_ports;
};

TEST_F(RemotePortsTest, ConstructorValues)
{
    // A separate object with neither a remote side nor a network, so that the values can come from
    // the constructor alone.
    RemotePorts ports;
    EXPECT_EQ(ports.port(), RemotePorts::PORT_GPIB);
    EXPECT_EQ(ports.gpibAddress(), 18);
    EXPECT_EQ(ports.ethernetPort(), 3490);
    EXPECT_EQ(ports.ethernetIpAddressAsString(), "127.000.000.001");
    EXPECT_EQ(ports.ethernetGatewayAsString(), "192.168.001.001");
    EXPECT_EQ(ports.ethernetSubnetMaskAsString(), "255.255.255.000");
    EXPECT_EQ(ports.ethernetSubnetMask(), 0xFFFFFF00u);
    EXPECT_EQ(ports.ethernetEol(), RemotePorts::EOL_LF);
}

TEST_F(RemotePortsTest, ConfirmedSettingsAreStoredOnlyWhenConfirmed)
{
    QSignalSpy portChanged(&m_ports, &RemotePorts::portChanged);
    // MR_OK means the request was passed on, not that the port changed. port() still gives GPIB
    // and no signal is sent until the completion call arrives.
    EXPECT_EQ(m_ports.setPort(RemotePorts::PORT_USB), MR_OK);
    EXPECT_EQ(m_ports.port(), RemotePorts::PORT_GPIB);
    EXPECT_EQ(m_remote.take(), QStringList({"port 2"}));
    EXPECT_EQ(portChanged.count(), 0);
    m_ports.onPortChangeComplete(RemotePorts::PORT_USB);
    EXPECT_EQ(m_ports.port(), RemotePorts::PORT_USB);
    EXPECT_EQ(portChanged.count(), 1);

    QSignalSpy emulationChanged(&m_ports, &RemotePorts::emulationChanged);
    EXPECT_EQ(m_ports.setEmulation(RemotePorts::EMULATION_3458), MR_OK);
    m_ports.onEmulationChangeComplete(RemotePorts::EMULATION_3458);
    EXPECT_TRUE(m_ports.isEmulationActive());
    EXPECT_EQ(emulationChanged.count(), 1);

    QSignalSpy gpibChanged(&m_ports, &RemotePorts::gpibAddressChanged);
    EXPECT_EQ(m_ports.setGpibAddress(5), MR_OK);
    m_ports.onGpibAddressChangeComplete(5);
    EXPECT_EQ(m_ports.gpibAddress(), 5);
    EXPECT_EQ(gpibChanged.count(), 1);
    // The record was emptied after the port request, so it holds these two requests, in the order
    // they were made.
    EXPECT_EQ(m_remote.take(), QStringList({"emulation 2", "gpib 5"}));
}

// Values out of range and values already in use have one thing in common: neither is worth a
// message to the remote side. They differ in the result, MR_INV_PARAM against MR_OK.
TEST_F(RemotePortsTest, ConfirmedSettingsRefused)
{
    struct Case {
        std::function<MRESULT()> request;
        MRESULT result;
    };
    const Case cases[] = {
        {[this] { return m_ports.setGpibAddress(31); }, MR_INV_PARAM},
        {[this] { return m_ports.setGpibAddress(-1); }, MR_INV_PARAM},
        // The remote side stores no address 0.
        {[this] { return m_ports.setGpibAddress(0); }, MR_INV_PARAM},
        {[this] { return m_ports.setGpibAddress(18); }, MR_OK},
        {[this] { return m_ports.setPort(RemotePorts::REMOTE_PORT_TYPE(3)); }, MR_INV_PARAM},
        {[this] { return m_ports.setPort(RemotePorts::PORT_GPIB); }, MR_OK},
        {[this] { return m_ports.setEmulation(RemotePorts::REMOTE_EMULATION(3)); }, MR_INV_PARAM},
        {[this] { return m_ports.setEthernetEol(RemotePorts::REMOTE_EOL(3)); }, MR_INV_PARAM},
        {[this] { return m_ports.setEthernetEol(RemotePorts::EOL_LF); }, MR_OK},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.request(), c.result);
    // Checked once after the loop, as a single line in the record would show that one of the nine
    // requests got through.
    EXPECT_TRUE(m_remote.take().isEmpty());

    // Nobody on the remote side to confirm: the request fails.
    m_ports.setRemoteSide(nullptr);
    // The same address is accepted when a remote side is there to confirm it, so the failure comes
    // from the missing partner, and the old address 18 stays.
    EXPECT_EQ(m_ports.setGpibAddress(5), MR_FAILED);
    EXPECT_EQ(m_ports.gpibAddress(), 18);
}

TEST_F(RemotePortsTest, UnknownEndOfLineCanBeReplaced)
{
    // 7 matches no end of line, so initialize() must map it to EOL_UNKNOWN rather than keep the
    // raw number.
    m_remote.m_eol = 7;
    m_ports.initialize();
    EXPECT_EQ(m_ports.ethernetEol(), RemotePorts::EOL_UNKNOWN);
    EXPECT_EQ(RemotePorts::convertToStringEnum(m_ports.ethernetEol()), STR_NULL);
    // Drops whatever start-up recorded, so that the next check sees the new request alone.
    m_remote.take();
    EXPECT_EQ(m_ports.setEthernetEol(RemotePorts::REMOTE_EOL(3)), MR_INV_PARAM);
    EXPECT_EQ(m_ports.setEthernetEol(RemotePorts::EOL_CR), MR_OK);
    EXPECT_EQ(m_remote.take(), QStringList({"eol 1"}));
    QSignalSpy changed(&m_ports, &RemotePorts::ethernetSettingsChanged);
    m_ports.onEthernetEolChangeComplete(RemotePorts::EOL_CR);
    EXPECT_EQ(m_ports.ethernetEol(), RemotePorts::EOL_CR);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(RemotePortsTest, AddressesAreCleanedAndApplied)
{
    EXPECT_EQ(m_ports.setEthernetIpAddressFromString("010.001.002.003"), MR_OK);
    EXPECT_EQ(m_network.take(), QStringList({"ip eth0 10.1.2.3"}));
    EXPECT_EQ(m_remote.take(), QStringList({"store ip 10.1.2.3"}));
    EXPECT_EQ(m_ports.ethernetIpAddressAsString(), "010.001.002.003");

    // The comparison is by address, not by text: the short spelling equals the padded one set
    // above, so the interface is left alone.
    EXPECT_EQ(m_ports.setEthernetIpAddressFromString("10.1.2.3"), MR_OK);
    EXPECT_TRUE(m_network.take().isEmpty());

    EXPECT_EQ(m_ports.setEthernetGatewayFromString("192.168.001.010"), MR_OK);
    EXPECT_EQ(m_ports.setEthernetSubnetMaskFromString("255.255.000.000"), MR_OK);
    EXPECT_EQ(m_network.take(), QStringList({"gateway eth0 192.168.1.10", "mask eth0 255.255.0.0"}));
    EXPECT_EQ(m_remote.take(), QStringList({"store gateway 192.168.1.10", "store mask 255.255.0.0"}));
    EXPECT_EQ(m_ports.ethernetGateway(), 0xC0A8010Au);
}

// Octets are decimal whatever their leading zeros: "08" is eight, not a
// malformed octal number.
TEST_F(RemotePortsTest, OctetsWithLeadingZerosAreDecimal)
{
    // The row with "010" tells the two readings apart: decimal gives 10, or 0x0A, where octal
    // would give 8. "08" and "09" are not octal numbers at all, and 255 is the largest octet.
    const struct
    {
        char const* text;
        quint32 address;
    } rows[] = {
        {"192.168.1.08", 0xC0A80108u},
        {"0.0.00.08", 0x00000008u},
        {"10.0.0.09", 0x0A000009u},
        {"10.0.0.010", 0x0A00000Au},
        {"10.0.0.255", 0x0A0000FFu},
        {"010.009.008.007", 0x0A090807u},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(m_ports.setEthernetGatewayFromString(row.text), MR_OK);
        EXPECT_EQ(m_ports.ethernetGateway(), row.address);
    }
}

TEST_F(RemotePortsTest, MalformedAddressesNeverReachTheInterface)
{
    // Covers octets above 255 or with too many digits, too few and too many octets, an empty text,
    // an IPv6 address, text after a valid address, a name, a sign, a leading blank and a
    // hexadecimal octet.
    const char* texts[] = {"300.1.1.1", "192.168.1.300", "1.1000.1.1", "10.1.2", "10.1.2.3.4", "", "::1",
        "10.1.2.3; reboot", "eth0", "1.2.3.-4", " 10.1.2.3", "0x0A.1.2.3"};
    for (char const* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(m_ports.setEthernetIpAddressFromString(text), MR_INV_PARAM);
        EXPECT_EQ(m_ports.setEthernetGatewayFromString(text), MR_INV_PARAM);
        EXPECT_EQ(m_ports.setEthernetSubnetMaskFromString(text), MR_INV_PARAM);
    }
    // The setters refuse before calling out: 12 texts given to three setters, 36 calls, leave both
    // records empty.
    EXPECT_TRUE(m_network.take().isEmpty());
    EXPECT_TRUE(m_remote.take().isEmpty());
    EXPECT_EQ(m_ports.ethernetIpAddressAsString(), "127.000.000.001");
}

// The result is MR_OK even when the interface refuses, so a caller learns of it from the value.
// The old one stays, nothing is stored and no signal is sent.
TEST_F(RemotePortsTest, FailedInterfaceChangeKeepsTheOldValue)
{
    m_network.m_isWorking = false;
    QSignalSpy changed(&m_ports, &RemotePorts::ethernetSettingsChanged);
    EXPECT_EQ(m_ports.setEthernetIpAddressFromString("10.1.2.3"), MR_OK);
    EXPECT_EQ(m_ports.setEthernetDhcp(RemotePorts::DHCP_ON), MR_OK);
    EXPECT_EQ(m_ports.ethernetIpAddressAsString(), "127.000.000.001");
    EXPECT_EQ(m_ports.ethernetDhcp(), RemotePorts::DHCP_OFF);
    EXPECT_TRUE(m_remote.take().isEmpty());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(RemotePortsTest, DhcpOnRereadsTheLeasedAddressLater)
{
    // The lease is in place before DHCP is switched on, so what the test waits for is the later
    // reading, not the address itself.
    m_network.m_leased = "10.9.8.7";
    QSignalSpy changed(&m_ports, &RemotePorts::ethernetSettingsChanged);
    EXPECT_EQ(m_ports.setEthernetDhcp(RemotePorts::DHCP_ON), MR_OK);
    EXPECT_EQ(m_ports.ethernetDhcp(), RemotePorts::DHCP_ON);
    EXPECT_EQ(m_remote.take(), QStringList({"store dhcp 1"}));
    // Switching DHCP on does not touch the address shown; it is read again from a timer, once
    // events are processed.
    EXPECT_EQ(m_ports.ethernetIpAddressAsString(), "127.000.000.001");
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(m_ports.ethernetIpAddressAsString(), "010.009.008.007");

    // With DHCP on a new address is applied but not stored as the static one.
    EXPECT_EQ(m_ports.setEthernetIpAddressFromString("10.1.1.1"), MR_OK);
    // The "dhcp eth0 on" line dates from the start of the test, as the network record has not been
    // taken since.
    EXPECT_EQ(m_network.take(), QStringList({"dhcp eth0 on", "ip eth0 10.1.1.1"}));
    EXPECT_TRUE(m_remote.take().isEmpty());

    // Off again: the stored static address comes back.
    EXPECT_EQ(m_ports.setEthernetDhcp(RemotePorts::DHCP_OFF), MR_OK);
    EXPECT_EQ(m_network.take(), QStringList({"dhcp eth0 off", "ip eth0 10.1.2.3"}));
    EXPECT_EQ(m_ports.ethernetIpAddressAsString(), "010.001.002.003");
    EXPECT_EQ(m_ports.setEthernetDhcp(RemotePorts::ETHERNET_DHCP(2)), MR_INV_PARAM);
}

// These settings need no confirmation: they hold and go to the store as soon as the setter
// returns.
TEST_F(RemotePortsTest, DirectSettings)
{
    EXPECT_EQ(m_ports.setEthernetPort(65536), MR_INV_PARAM);
    EXPECT_EQ(m_ports.setEthernetPort(-1), MR_INV_PARAM);
    EXPECT_EQ(m_ports.setEthernetPort(5025), MR_OK);
    EXPECT_EQ(m_ports.ethernetPortAsString(), "5025");
    EXPECT_EQ(m_ports.setEthernetRemoteInterface(RemotePorts::REMOTE_INTERFACE(3)), MR_INV_PARAM);
    EXPECT_EQ(m_ports.setEthernetRemoteInterface(RemotePorts::INTERFACE_TERMINAL), MR_OK);
    EXPECT_EQ(m_remote.take(), QStringList({"store port 5025", "store interface 1"}));
    m_ports.setEthernetHostName("bench");
    EXPECT_EQ(m_ports.ethernetHostName(), "bench");
}

// The remote side listens only on ports from 1024 up: a lower one is refused
// here too, and the page keeps the port in use.
TEST_F(RemotePortsTest, PortsTheRemoteSideRefusesAreRefused)
{
    // Loads the port the remote side has stored, 5025, which is the value the refused requests
    // must leave in place.
    m_ports.initialize();
    m_remote.take();
    // These are valid port numbers below the limit, the last one 1023, and give MR_OUTSIDE_LIMITS;
    // numbers that are no port at all, such as -1 or 65536, give MR_INV_PARAM.
    for (int port : {0, 80, 780, RemotePorts::LOWEST_ETHERNET_PORT - 1}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(m_ports.setEthernetPort(port), MR_OUTSIDE_LIMITS);
        EXPECT_EQ(m_ports.ethernetPort(), 5025);
    }
    EXPECT_TRUE(m_remote.take().isEmpty());
    // The limit itself, 1024, is accepted.
    EXPECT_EQ(m_ports.setEthernetPort(RemotePorts::LOWEST_ETHERNET_PORT), MR_OK);
    EXPECT_EQ(m_remote.take(), QStringList({"store port 1024"}));
}

// A remote command stored new settings: the copy follows the store, and the
// address is the one the interface has now.
TEST_F(RemotePortsTest, SettingsStoredByTheRemoteSideAreShown)
{
    m_ports.initialize();
    // Start-up applies the stored addresses to the interface. Those calls are dropped here so the
    // checks at the end see only what the store change causes.
    m_network.take();
    m_remote.take();
    // Changes the store behind the model's back, as a remote command would; the model's copy stays
    // as it was until it is told.
    m_remote.m_dhcp = true;
    m_remote.m_gateway = "10.77.0.1";
    m_remote.m_mask = "255.255.255.0";
    m_remote.m_ethernetPort = 6000;
    m_network.m_leased = "10.77.0.9";
    QSignalSpy changed(&m_ports, &RemotePorts::ethernetSettingsChanged);
    m_ports.onEthernetStoreChanged();
    // Several settings changed, but the page is told once.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m_ports.ethernetDhcp(), RemotePorts::DHCP_ON);
    EXPECT_EQ(m_ports.ethernetGatewayAsString(), "010.077.000.001");
    EXPECT_EQ(m_ports.ethernetSubnetMaskAsString(), "255.255.255.000");
    EXPECT_EQ(m_ports.ethernetPort(), 6000);
    EXPECT_EQ(m_ports.ethernetIpAddressAsString(), "010.077.000.009");
    // Only read: the remote side configured the interface itself.
    EXPECT_TRUE(m_network.take().isEmpty());
    EXPECT_TRUE(m_remote.take().isEmpty());
}

// The gate is updated by the setters themselves, so each check follows its call with no events
// processed in between.
TEST_F(RemotePortsTest, DataFormatDrivesTheHighSpeedGate)
{
    m_ports.setDataFormat(RemotePorts::FORMAT_PACKED_16);
    EXPECT_TRUE(m_highSpeed.is16Bit());
    m_ports.setDataOrder(RemotePorts::ORDER_NORMAL);
    m_ports.setDataOrder(RemotePorts::ORDER_SWAPPED);
    EXPECT_TRUE(m_highSpeed.isLittleEndian());
    m_ports.setDataFormat(RemotePorts::FORMAT_PACKED_32);
    EXPECT_TRUE(m_highSpeed.is32Bit());

    // A reset returns to ASCII in normal order and takes the gate along: byte swapping is off, and
    // the width reads as 32-bit.
    m_ports.remoteReset();
    EXPECT_EQ(m_ports.dataFormat(), RemotePorts::FORMAT_ASCII);
    EXPECT_EQ(m_ports.dataOrder(), RemotePorts::ORDER_NORMAL);
    EXPECT_FALSE(m_highSpeed.isLittleEndian());
    EXPECT_TRUE(m_highSpeed.is32Bit());
}

// The remote side serves its clients before the model's thread has brought
// the gate in line at start-up: a format and order a client chooses meanwhile
// are the ones the gate is left with.
TEST_F(RemotePortsTest, AFormatChosenByAClientWhileTheModelStartsIsTheGates)
{
    // The thread runs alongside initialize(), so the client's calls may fall before, during or
    // after it. The outcome must be the same each time, and so the checks name one result.
    std::thread client([this] {
        m_ports.setDataFormat(RemotePorts::FORMAT_PACKED_16);
        m_ports.setDataOrder(RemotePorts::ORDER_SWAPPED);
    });
    m_ports.initialize();
    // The join comes before the checks, so both calls have finished; a std::thread destroyed while
    // still joinable would also end the program.
    client.join();
    EXPECT_EQ(m_ports.dataFormat(), RemotePorts::FORMAT_PACKED_16);
    EXPECT_EQ(m_ports.dataOrder(), RemotePorts::ORDER_SWAPPED);
    EXPECT_TRUE(m_highSpeed.is16Bit());
    EXPECT_TRUE(m_highSpeed.isLittleEndian());
}

// Both read the settings the remote side stores. Only a power cycle puts the
// data format back: at start-up a client may already have chosen one.
TEST(RemotePortsStoredSettings, StartUpAndPowerCycleReadThemAndOnlyThePowerCycleResetsTheFormat)
{
    const struct {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, so both ways of reading
        // the settings run through the same checks.
        void (*read)(RemotePorts&);
        RemotePorts::DATA_FORMAT format;
    } rows[] = {
        {"start-up", [](RemotePorts& ports) { ports.initialize(); }, RemotePorts::FORMAT_PACKED_16},
        {"power cycle", [](RemotePorts& ports) { ports.setPowerCycleDefaults(); }, RemotePorts::FORMAT_ASCII},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // New objects for each row, so the second does not find what the first one read. The ports
        // are declared last and go first, before the objects they point to.
        HighSpeed highSpeed;
        HighSpeed::m_pInstance = &highSpeed;
        RecordingRemoteSide remote;
        FakeNetwork network;
        RemotePorts ports;
        ports.setRemoteSide(&remote);
        ports.setNetwork(&network);
        // A host name that differs from the stored one: the empty name found later shows that it
        // was read over, not merely left alone.
        ports.setEthernetHostName("bench");
        // Chosen before the settings are read, as by an early client. Start-up must keep it and a
        // power cycle must replace it by ASCII.
        ports.setDataFormat(RemotePorts::FORMAT_PACKED_16);
        row.read(ports);
        // Cleared as soon as the read is done, before the local object disappears. The checks
        // below use the object directly.
        HighSpeed::m_pInstance = nullptr;
        // The stored values differ from the constructor's, for example GPIB address 22 instead of
        // 18, so they can only have come from the remote side.
        EXPECT_EQ(ports.port(), RemotePorts::PORT_ETHERNET);
        EXPECT_EQ(ports.gpibAddress(), 22);
        EXPECT_EQ(ports.ethernetRemoteInterface(), RemotePorts::INTERFACE_TERMINAL);
        EXPECT_EQ(ports.ethernetEol(), RemotePorts::EOL_CRLF);
        EXPECT_EQ(ports.ethernetPort(), 5025);
        EXPECT_EQ(ports.ethernetIpAddressAsString(), "010.001.002.003");
        EXPECT_EQ(ports.ethernetGatewayAsString(), "010.001.002.001");
        EXPECT_EQ(ports.ethernetSubnetMaskAsString(), "255.255.000.000");
        EXPECT_EQ(ports.ethernetHostName(), QString());
        EXPECT_EQ(ports.dataFormat(), row.format);
        // The gate starts 16-bit and little-endian: it follows the format.
        EXPECT_EQ(highSpeed.is16Bit(), row.format == RemotePorts::FORMAT_PACKED_16);
        EXPECT_FALSE(highSpeed.isLittleEndian());
        // The static settings are applied once each, with the address last.
        EXPECT_EQ(network.take(), QStringList({"gateway eth0 10.1.2.1", "mask eth0 255.255.0.0", "ip eth0 10.1.2.3"}));
    }
}

// With DHCP already on in the store, initialize() takes the leased address before it returns. No
// event loop is needed, unlike after setEthernetDhcp(), which reads it later.
TEST_F(RemotePortsTest, PowerCycleWithDhcpReadsTheInterfaceAtOnce)
{
    m_remote.m_dhcp = true;
    m_network.m_leased = "10.5.5.5";
    m_ports.initialize();
    EXPECT_EQ(m_ports.ethernetDhcp(), RemotePorts::DHCP_ON);
    EXPECT_EQ(m_ports.ethernetIpAddressAsString(), "010.005.005.005");
}

TEST(RemotePortsTexts, LabelsAndCleaning)
{
    // Only leading zeros go: "020" becomes 20 while "100" keeps its zeros, and an octet of nothing
    // but zeros keeps one, so "000" becomes 0.
    EXPECT_EQ(RemotePorts::removeZeroesFromAddress("192.168.001.010"), "192.168.1.10");
    EXPECT_EQ(RemotePorts::removeZeroesFromAddress("000.100.020.000"), "0.100.20.0");
    EXPECT_EQ(RemotePorts::removeZeroesFromAddress("0.0.00.08"), "0.0.0.8");
    // Values outside an enum still get a label, and which one depends on the type: an unknown port
    // reads as USB and an unknown emulation as 3458, while an unknown DHCP state gives STR_NULL.
    EXPECT_EQ(RemotePorts::convertToStringEnum(RemotePorts::REMOTE_PORT_TYPE(7)), STR_SK_REMOTE_USB);
    EXPECT_EQ(RemotePorts::convertToStringEnum(RemotePorts::EMULATION_4470), STR_SK_EMULATION_4470);
    EXPECT_EQ(RemotePorts::convertToStringEnum(RemotePorts::REMOTE_EMULATION(9)), STR_SK_EMULATION_3458);
    EXPECT_EQ(RemotePorts::convertToStringEnum(RemotePorts::INTERFACE_NOT_APPLICABLE), STR_NOT_APPLICABLE);
    EXPECT_EQ(RemotePorts::convertToStringEnum(RemotePorts::DHCP_ON), STR_SK_ON);
    EXPECT_EQ(RemotePorts::convertToStringEnum(RemotePorts::ETHERNET_DHCP(2)), STR_NULL);
    EXPECT_EQ(RemotePorts::convertToStringEnum(RemotePorts::EOL_CRLF), STR_SK_EOL_TYPE_CRLF);
}

} // namespace
