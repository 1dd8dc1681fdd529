/*
 * Exercises the two lists of the remote setup, the general one and the Ethernet one, against a
 * RemotePorts object whose remote side and network are test doubles. An entry goes from an adapter
 * to RemotePorts; emulation, port and GPIB address go on as requests that the remote side records,
 * while the Ethernet values are read back from RemotePorts. A requested emulation or port shows in
 * the list once it is confirmed through the onEmulationChangeComplete and onPortChangeComplete
 * calls, which the tests make themselves.
 */
#include "AdapterFixture.h"

#include "HighSpeed.h"
#include "adapters/RemoteEthernetSettingsAdapter.h"
#include "adapters/RemoteSettingsAdapter.h"
#include "network/Network.h"
#include "setup/RemotePorts.h"
#include "support/RecordingRemoteSide.h"

#include <QSignalSpy>
#include <QValidator>

using namespace Kestrune;

namespace Testing {

namespace {

// Takes every address change without touching the machine's network.
class AcceptingNetwork : public Quarl::network::NetworkConfiguration
{
public:
    // The getters report failure and leave the output string as it was, so no address of the
    // machine gets in through them. The setters report success, so a change counts as carried out.
    bool getIpAddress(std::string const&, Quarl::network::AddressType, std::string&) const override { return false; }
    bool setIpAddress(std::string const&, std::string const&) override { return true; }
    bool setMask(std::string const&, std::string const&) override { return true; }
    bool setGateway(std::string const&, std::string const&) override { return true; }
    bool setDhcp(std::string const&, bool) override { return true; }
    bool setMacAddress(std::string const&, std::string const&) override { return true; }
    bool getMacAddress(std::string const&, std::string&) const override { return false; }
    bool setLinkUp(std::string const&, bool) override { return true; }
};

} // namespace

// Puts its own HighSpeed and RemotePorts in place of the shared instances, since the adapters are
// built without arguments and find their ports through these. The pointers are set in SetUp and
// cleared in TearDown.
class RemoteListsTest : public AdapterTest
{
protected:
    void SetUp() override
    {
        AdapterTest::SetUp();
        HighSpeed::m_pInstance = &m_highSpeed;
        m_ports.setRemoteSide(&m_remote);
        m_ports.setNetwork(&m_network);
        // Without a delay, a DHCP change needs no waiting in the tests.
        m_ports.setDhcpRefreshDelay(0);
        // Published last, when the remote side and the network are already connected to it.
        RemotePorts::m_pInstance = &m_ports;
    }

    void TearDown() override
    {
        // The adapters go first, while the instances they work on are still set.
        m_pRemote.reset();
        m_pEthernet.reset();
        RemotePorts::m_pInstance = nullptr;
        HighSpeed::m_pInstance = nullptr;
        AdapterTest::TearDown();
    }

    RemoteSettingsAdapter* remote()
    {
        // Built on first use, after SetUp has set the instances; a test that needs one list does
        // not build the other.
        if (!m_pRemote)
            m_pRemote = std::make_unique<RemoteSettingsAdapter>();
        return m_pRemote.get();
    }

    RemoteEthernetSettingsAdapter* ethernet()
    {
        if (!m_pEthernet)
            m_pEthernet = std::make_unique<RemoteEthernetSettingsAdapter>();
        return m_pEthernet.get();
    }

    // The order of these members counts: they are destroyed from the last to the first, so m_ports
    // goes before the remote side and the network it points to.
    HighSpeed m_highSpeed;
    RecordingRemoteSide m_remote;
    AcceptingNetwork m_network;
    RemotePorts m_ports;
    std::unique_ptr<RemoteSettingsAdapter> m_pRemote;
    std::unique_ptr<RemoteEthernetSettingsAdapter> m_pEthernet;
};

TEST_F(RemoteListsTest, AnEmulationForcesGpibAndPutsThePortRowsOutOfReach)
{
    RemoteSettingsAdapter* pAdapter = remote();
    // The described text holds the cell text, its flags, its colour and its key index as
    // page/item=value; a dash stands for no index. 163 is 161 plus the editable flag, so the GPIB
    // address in row 2 is the one typed in place.
    EXPECT_EQ(describe(*pAdapter, 0, 0), QStringLiteral("Emulation: | 0 | black | 0/0=0"));
    EXPECT_EQ(describe(*pAdapter, 1, 1), QStringLiteral("GPIB | 161 | black | 0/0=0"));
    EXPECT_EQ(describe(*pAdapter, 2, 1), QStringLiteral("18 | 163 | black | -"));
    EXPECT_EQ(describe(*pAdapter, 3, 1), QStringLiteral("Settings | 161 | black | - | arrow"));

    // Moves the port away from GPIB first, so that the emulation has something to force.
    m_ports.onPortChangeComplete(RemotePorts::PORT_ETHERNET);
    pAdapter->onSelectMenu(pAdapter->index(0, 0));
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    QSignalSpy selection(pAdapter, &ModelAdapterBase::selectionChanged);

    // The menu's choice asks the remote side for the emulation and GPIB...
    pAdapter->onEmulationItem(key(RemotePorts::EMULATION_4470));
    // take() also empties the record, so each later check sees just the requests made since.
    EXPECT_EQ(m_remote.take(), QStringList({"emulation 1", "port 0"}));
    // ...which confirms them as a remote command would.
    m_ports.onEmulationChangeComplete(RemotePorts::EMULATION_4470);
    m_ports.onPortChangeComplete(RemotePorts::PORT_GPIB);
    EXPECT_EQ(changed.count(), 0) << "the change signals are queued";
    // The queued signals are delivered while qWaitFor runs the event loop; before that, both spies
    // are still empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return selection.count() == 1; }, 5000));
    EXPECT_EQ(selection.at(0).at(0).value<KeyIndexes>().value(), RemotePorts::EMULATION_4470);
    // Flags 0 and grey put the row out of reach. The emulation row itself stays selectable, or
    // there would be no way back.
    EXPECT_EQ(describe(*pAdapter, 1, 1), QStringLiteral("GPIB | 0 | grey | 0/0=0"));
    EXPECT_EQ(describe(*pAdapter, 3, 1), QStringLiteral("Settings | 0 | grey | - | arrow"));
    EXPECT_EQ(describe(*pAdapter, 0, 1), QStringLiteral("4470A | 161 | black | 0/1=1"));

    pAdapter->onActivePortItem(key(RemotePorts::PORT_USB));
    pAdapter->onEmulationItem(key(3));
    EXPECT_TRUE(m_remote.take().isEmpty()) << "no port while an emulation is set, no emulation beyond the menu";
}

TEST_F(RemoteListsTest, GpibAddressIsTypedAndSelectOnEthernetOpensItsList)
{
    RemoteSettingsAdapter* pAdapter = remote();
    QModelIndex address = pAdapter->index(2, 1);
    // 31 lies above the limit of 30, and the other two are no valid address either. Row 1 holds
    // the port, which is chosen from a menu and refuses typed text. None of the four may reach the
    // remote side.
    EXPECT_FALSE(pAdapter->setData(address, QStringLiteral("31")));
    EXPECT_FALSE(pAdapter->setData(address, QStringLiteral("abc")));
    EXPECT_FALSE(pAdapter->setData(address, QStringLiteral("-3")));
    EXPECT_FALSE(pAdapter->setData(pAdapter->index(1, 1), QStringLiteral("1")));
    EXPECT_TRUE(m_remote.take().isEmpty());
    EXPECT_TRUE(pAdapter->setData(address, QStringLiteral("22")));
    EXPECT_EQ(m_remote.take(), QStringList({"gpib 22"}));

    QSignalSpy opened(pAdapter, &RemoteSettingsAdapter::ethernetPortSettings);
    // onSelect opens the settings of the highlighted row, so row 3 has to be highlighted first.
    pAdapter->onSelectMenu(pAdapter->index(3, 0));
    pAdapter->onSelect();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toInt(), 3);
}

// A refused address or port says why, with the limits of a number, and
// keeps the value shown.
TEST_F(RemoteListsTest, RefusedEntriesSayWhy)
{
    // Each case gives the list, the row, the typed text and the message expected. The numbers lie
    // on both sides of their limits: 0 and 31 around 1 to 30, 80 and 70000 around 1024 to 65535.
    expectRefusedWithTheirMessages({
        // The remote side stores 1 to 30: the panel refuses what it would.
        {remote(), RemoteSettingsAdapter::ROW_GPIB_ADDRESS, "31", "Entered value outside limits (1 to 30)"},
        {remote(), RemoteSettingsAdapter::ROW_GPIB_ADDRESS, "0", "Entered value outside limits (1 to 30)"},
        {remote(), RemoteSettingsAdapter::ROW_GPIB_ADDRESS, "-5", "Entered value outside limits (1 to 30)"},
        {ethernet(), RemoteEthernetSettingsAdapter::ROW_PORT, "70000", "Entered value outside limits (1024 to 65535)"},
        // The remote side listens on no port below 1024.
        {ethernet(), RemoteEthernetSettingsAdapter::ROW_PORT, "80", "Entered value outside limits (1024 to 65535)"},
        {ethernet(), RemoteEthernetSettingsAdapter::ROW_IP_ADDRESS, "300.1.1.1", "Invalid parameter"},
        // What ENTER on an unfinished mask leaves.
        {ethernet(), RemoteEthernetSettingsAdapter::ROW_SUBNET_MASK, "255.255..", "Invalid parameter"},
    });
}

TEST_F(RemoteListsTest, AddressesAreTypedZeroPaddedAndReadAsDecimal)
{
    RemoteEthernetSettingsAdapter* pAdapter = ethernet();
    QModelIndex ip = pAdapter->index(1, 1);
    // In a Qt input mask, 0 stands for a digit that may be left out, and the part after the
    // semicolon is the character shown for a blank.
    EXPECT_EQ(pAdapter->data(ip, UserMaskRole).toString(), QStringLiteral("000.000.000.000;_"));
    EXPECT_EQ(int(pAdapter->flags(ip)), 163);
    EXPECT_EQ(int(pAdapter->flags(pAdapter->index(1, 0))), 160);

    EXPECT_TRUE(pAdapter->setData(ip, QStringLiteral("192.168.001.010")));
    EXPECT_EQ(m_ports.ethernetIpAddressAsString(), QStringLiteral("192.168.001.010"));
    EXPECT_EQ(pAdapter->data(ip).toString(), QStringLiteral("192.168.001.010"));
    EXPECT_TRUE(pAdapter->setData(pAdapter->index(2, 1), QStringLiteral("192.168.001.010")));
    // 0xC0A8010A is C0 = 192, A8 = 168, 01 = 1 and 0A = 10. Read as octal, the last field would be
    // 8 and the number would end in 08.
    EXPECT_EQ(m_ports.ethernetGateway(), 0xC0A8010Au) << "010 is ten, not octal eight";
    EXPECT_EQ(pAdapter->data(pAdapter->index(2, 1)).toString(), QStringLiteral("192.168.001.010"));
    // 256 does not fit a field, and the address set before must stay as it was.
    EXPECT_FALSE(pAdapter->setData(ip, QStringLiteral("192.168.001.256")));
    EXPECT_EQ(m_ports.ethernetIpAddressAsString(), QStringLiteral("192.168.001.010"));

    EXPECT_TRUE(pAdapter->setData(pAdapter->index(4, 1), QStringLiteral("5025")));
    EXPECT_EQ(m_ports.ethernetPort(), 5025);
    EXPECT_FALSE(pAdapter->setData(pAdapter->index(4, 1), QStringLiteral("70000")));
    EXPECT_EQ(m_ports.ethernetPort(), 5025);
}

TEST_F(RemoteListsTest, AddressPatternsTakeFieldsUpTo255)
{
    struct CASE
    {
        const char* text;
        bool isAddress;
        bool isMask;
    };
    const CASE cases[] = {
        {"255.255.255.000", true, true},
        {"192.168.001.010", true, true},
        {"192.168.001.256", false, false},
        {"256.000.000.000", false, false},
        {"10.0.0", false, false},
    };
    RemoteEthernetSettingsAdapter* pAdapter = ethernet();
    auto* pIp = pAdapter->data(pAdapter->index(1, 1), UserValidationRole).value<QValidator*>();
    auto* pGateway = pAdapter->data(pAdapter->index(2, 1), UserValidationRole).value<QValidator*>();
    auto* pMask = pAdapter->data(pAdapter->index(3, 1), UserValidationRole).value<QValidator*>();
    ASSERT_NE(pIp, nullptr);
    // Gateway and IP address share one validator, so the loop below covers the gateway too.
    ASSERT_EQ(pGateway, pIp);
    ASSERT_NE(pMask, nullptr);
    for (CASE const& c : cases) {
        // validate() takes text and position by reference and may change them, so each case starts
        // with fresh ones.
        QString text = QString::fromUtf8(c.text);
        int position = 0;
        // Only Acceptable counts as an address. An unfinished text such as 10.0.0 may rate as
        // Intermediate, which lets the user type on but is not a value.
        EXPECT_EQ(pIp->validate(text, position) == QValidator::Acceptable, c.isAddress) << c.text;
        EXPECT_EQ(pMask->validate(text, position) == QValidator::Acceptable, c.isMask) << c.text;
    }
}

TEST_F(RemoteListsTest, DhcpGreysTheAddressRow)
{
    RemoteEthernetSettingsAdapter* pAdapter = ethernet();
    QSignalSpy changed(pAdapter, &QAbstractItemModel::dataChanged);
    QSignalSpy selection(pAdapter, &ModelAdapterBase::selectionChanged);
    pAdapter->onDhcpItem(key(RemotePorts::DHCP_ON));
    // Unlike an emulation, DHCP is in force as soon as the slot returns; no confirmation is
    // simulated here.
    ASSERT_EQ(m_ports.ethernetDhcp(), RemotePorts::DHCP_ON);
    EXPECT_EQ(selection.count(), 1);
    ASSERT_GE(changed.count(), 2);
    // The DHCP row is reported first, then the address row, whose colour and flags depend on it.
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed.at(1).at(0).value<QModelIndex>().row(), 1);
    // Sections 1 to 2 are the flags and the colour; the address text is left out of the
    // comparison.
    EXPECT_EQ(describe(*pAdapter, 1, 1).section(QStringLiteral(" | "), 1, 2), QStringLiteral("0 | grey"));
    // Grey is more than a look: while DHCP is on, the model itself refuses a typed address.
    EXPECT_FALSE(pAdapter->setData(pAdapter->index(1, 1), QStringLiteral("10.0.0.1")));
    EXPECT_EQ(describe(*pAdapter, 0, 1), QStringLiteral("ON | 161 | black | 0/1=1"));
}

} // namespace Testing
