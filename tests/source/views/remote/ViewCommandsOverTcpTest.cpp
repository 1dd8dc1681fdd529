// Native commands served by the views in the whole instrument, with
// the network interfaces faked: what reaches an interface is recorded.
#include "ENETmgr.h"
#include "NativeInstrumentFixture.h"
#include "RemoteManager.h"
#include "adapters/RemoteSettingsAdapter.h"
#include "setup/GlobalSetupOperation.h"
#include "remote/engine/FakeNetwork.h"

using namespace Kestrune;

namespace {

const std::string NO_ERROR = "+0,\"No error\"\n";

class ViewCommandsOverTcp : public Testing::NativeInstrumentFixture
{
protected:
    QString remoteSettings() const override
    {
        return QStringLiteral("REM_PORT: 1\nREM_ENET_PORT: %1\nREM_ADDR: 7\n");
    }

    void SetUp() override
    {
        NativeInstrumentFixture::SetUp();
        enet::ENET_MGR::setNetworkConfiguration(&network);
        powerOn();
        connectClient();
        m_client.send("SYST:REM\n");
        ASSERT_EQ(ask("SYST:ERR?\n"), NO_ERROR);
        network.take();
    }

    void TearDown() override
    {
        inguard.holdEndAcknowledgement(false);
        RemoteManager::setActionTimeLimit(RemoteManager::ACTION_TIME_LIMIT_MS);
        NativeInstrumentFixture::TearDown();
        enet::ENET_MGR::setNetworkConfiguration(nullptr);
    }

    Testing::FakeNetwork network;
};

TEST_F(ViewCommandsOverTcp, RefusedSettingsReachNoInterfaceAndStoreNothing)
{
    const struct {
        const char* line;
        const char* error;
        const char* check;
    } rows[] = {
        {"SYST:COMM:LAN:IPAD 192.168.1.300\n", "-224,\"Illegal parameter value;Ethernet address not valid\"\n",
         "SYST:COMM:LAN:SMAS?\n"},
        // Forty characters: longer than any address text is kept.
        {"SYST:COMM:LAN:GAT 192.168.001.001.........................\n",
         "-224,\"Illegal parameter value;Ethernet address not valid\"\n", "SYST:COMM:LAN:GAT?\n"},
        {"SYST:COMM:LAN:MAC 00:11:22:33:44:66\n", "-221,\"Settings conflict;Factory settings unavailable\"\n",
         "SYST:COMM:LAN:MAC?\n"},
        {"SYST:COMM:LAN:CONT 70000\n", "-222,\"Data out of range;Port value is out of range (1024 to 65535)\"\n",
         "SYST:COMM:LAN:CONT?\n"},
        {"SYST:COMM:GPIB:ADDR 31\n", "-222,\"Data out of range\"\n", "SYST:COMM:GPIB:ADDR?\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const std::string before = ask(row.check);
        m_client.send(row.line);
        EXPECT_EQ(ask("SYST:ERR?\n"), row.error);
        EXPECT_EQ(ask(row.check), before);
        EXPECT_TRUE(network.take().empty());
    }
    EXPECT_EQ(ask("SYST:COMM:GPIB:ADDR?\n"), "7\n");
}

TEST_F(ViewCommandsOverTcp, AddressChangesReconfigureTheInterface)
{
    m_client.send("SYST:COMM:LAN:DHCP OFF\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), NO_ERROR);
    EXPECT_EQ(ask("SYST:COMM:LAN:DHCP?\n"), "0\n");
    network.take();

    m_client.send("SYST:COMM:LAN:GAT 10.0.0.1\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), NO_ERROR);
    EXPECT_EQ(ask("SYST:COMM:LAN:GAT?\n"), "10.0.0.1\n");
    const std::vector<std::string> calls = network.take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "gateway eth0 10.0.0.1"), calls.end());

    // The address query reads the interface, not the stored text.
    EXPECT_EQ(ask("SYST:COMM:LAN:IPAD?\n"), "10.1.2.3\n");
    m_client.send("SYST:COMM:GPIB:ADDR 12\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), NO_ERROR);
    EXPECT_EQ(ask("SYST:COMM:GPIB:ADDR?\n"), "12\n");
}

// The panel shows the address the remote side stored, set from either side.
TEST_F(ViewCommandsOverTcp, PanelAndStoreAgreeOnTheGpibAddress)
{
    RemoteSettingsAdapter* pList = GlobalSetupOperation::instance()->remoteSettingsModel();
    const QModelIndex shown = pList->index(RemoteSettingsAdapter::ROW_GPIB_ADDRESS, 1);
    ASSERT_EQ(shown.data().toString(), QStringLiteral("7"));

    m_client.send("SYST:COMM:GPIB:ADDR 9\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), NO_ERROR);
    EXPECT_TRUE(waitFor([&] { return shown.data().toString() == QStringLiteral("9"); }));

    // What the store refuses, the panel refuses too.
    EXPECT_FALSE(pList->setData(shown, QStringLiteral("0")));
    EXPECT_TRUE(pList->setData(shown, QStringLiteral("12")));
    EXPECT_TRUE(waitFor([&] { return shown.data().toString() == QStringLiteral("12"); }));
    EXPECT_EQ(ask("SYST:COMM:GPIB:ADDR?\n"), "12\n");
}

// With no MAC address stored the interface keeps its own, and that is the
// one reported.
TEST_F(ViewCommandsOverTcp, MacQueryReportsTheInterfacesOwnWhenNoneIsStored)
{
    EXPECT_EQ(ask("SYST:COMM:LAN:MAC?\n"), "02:00:5E:10:20:30\n");
    EXPECT_EQ(ask("SYST:ERR?\n"), NO_ERROR);
}

// Set commands whose handler once answered success whatever the model said
// now report a request that never completed.
TEST_F(ViewCommandsOverTcp, SettingsThatNeverCompleteAreReportedAsAborted)
{
    // With scan terminals a new scan calculation goes to the inguard.
    m_client.send("ROUT:TERM SCAN\n");
    ASSERT_EQ(ask("SYST:ERR?\n"), NO_ERROR);
    inguard.holdEndAcknowledgement(true);
    RemoteManager::setActionTimeLimit(50);
    for (const char* line : {"ROUT:INP:GUAR ON\n", "ROUT:INP:SCAN:CALC DIV\n"}) {
        SCOPED_TRACE(line);
        m_client.send(line);
        EXPECT_EQ(ask("SYST:ERR?\n"), "-200,\"Execution error;Operation aborted\"\n");
    }
}

} // namespace
