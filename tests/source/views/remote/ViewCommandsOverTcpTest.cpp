// Native commands served by the views in the whole instrument, with
// the network interfaces faked: what reaches an interface is recorded.
#include "ENETmgr.h"
#include "support/StoreFile.h"
#include "LanguageDispatcher.h"
#include "NativeCommandSet.h"
#include "RemoteManager.h"
#include "parser_services.h"
#include "remote/engine/FakeNetwork.h"
#include "support/TcpClient.h"
#include "support/ui/InstrumentFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Kestrune;

namespace {

const std::string NO_ERROR = "+0,\"No error\"\n";

class ViewCommandsOverTcp : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        const unsigned short port = m_reservedPort.number();
        const QString store = root.file(QStringLiteral("/home/Kestrune/nv/REMSETUP.yml"));
        QDir().mkpath(QFileInfo(store).absolutePath());
        QFile file(store);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Testing::storeFile(QStringLiteral("REM_PORT: 1\nREM_ENET_PORT: %1\nREM_ADDR: 7\n").arg(port).toUtf8()));
        file.close();
        installNativeCommandSet();
        enet::ENET_MGR::setNetworkConfiguration(&network);
        powerOn();
        ASSERT_TRUE(waitFor([&] { return m_client.connect(port); }));
        m_client.send("SYST:REM\n");
        ASSERT_EQ(query("SYST:ERR?\n"), NO_ERROR);
        network.take();
    }

    void TearDown() override
    {
        inguard.holdEndAcknowledgement(false);
        RemoteManager::setActionTimeLimit(RemoteManager::ACTION_TIME_LIMIT_MS);
        m_client.close();
        InstrumentFixture::TearDown();
        enet::ENET_MGR::setNetworkConfiguration(nullptr);
        Parser::installServices(nullptr);
        Uregister_language(REMLANG_NATIVE, nullptr);
    }

    std::string query(const std::string& line)
    {
        m_client.send(line);
        std::string answer;
        waitFor([&] {
            answer += m_client.readUntil([](const std::string& got) { return !got.empty(); },
                                         std::chrono::milliseconds(10));
            return answer.find('\n') != std::string::npos;
        });
        return answer;
    }

    loopback::ReservedPort m_reservedPort;
    Testing::FakeNetwork network;
    TcpClient m_client;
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
        const std::string before = query(row.check);
        m_client.send(row.line);
        EXPECT_EQ(query("SYST:ERR?\n"), row.error);
        EXPECT_EQ(query(row.check), before);
        EXPECT_TRUE(network.take().empty());
    }
    EXPECT_EQ(query("SYST:COMM:GPIB:ADDR?\n"), "7\n");
}

TEST_F(ViewCommandsOverTcp, AddressChangesReconfigureTheInterface)
{
    m_client.send("SYST:COMM:LAN:DHCP OFF\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    EXPECT_EQ(query("SYST:COMM:LAN:DHCP?\n"), "0\n");
    network.take();

    m_client.send("SYST:COMM:LAN:GAT 10.0.0.1\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    EXPECT_EQ(query("SYST:COMM:LAN:GAT?\n"), "10.0.0.1\n");
    const std::vector<std::string> calls = network.take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "gateway eth0 10.0.0.1"), calls.end());

    // The address query reads the interface, not the stored text.
    EXPECT_EQ(query("SYST:COMM:LAN:IPAD?\n"), "10.1.2.3\n");
    m_client.send("SYST:COMM:GPIB:ADDR 12\n");
    EXPECT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    EXPECT_EQ(query("SYST:COMM:GPIB:ADDR?\n"), "12\n");
}

// Set commands whose handler once answered success whatever the model said
// now report a request that never completed.
TEST_F(ViewCommandsOverTcp, SettingsThatNeverCompleteAreReportedAsAborted)
{
    // With scan terminals a new scan calculation goes to the inguard.
    m_client.send("ROUT:TERM SCAN\n");
    ASSERT_EQ(query("SYST:ERR?\n"), NO_ERROR);
    inguard.holdEndAcknowledgement(true);
    RemoteManager::setActionTimeLimit(50);
    for (const char* line : {"ROUT:INP:GUAR ON\n", "ROUT:INP:SCAN:CALC DIV\n"}) {
        SCOPED_TRACE(line);
        m_client.send(line);
        EXPECT_EQ(query("SYST:ERR?\n"), "-200,\"Execution error;Operation aborted\"\n");
    }
}

} // namespace
