// L2 over TCP: the program moves to GPIB in the 4470A language and a client
// goes on through the LAN/GPIB gateway.
#include "RemoteControlFixture.h"

#include <regex>

namespace {

using namespace Testing;

TEST_F(RemoteControl, L2SwitchesLanguageAndPortAndTheGatewayReachesThe4470Emulation)
{
    if (!QFileInfo::exists(SOCAT))
        GTEST_SKIP() << "socat is not installed";
    const unsigned short port = powerOnWithEthernet();
    ASSERT_FALSE(HasFailure());
    QProcess gateway;
    // An answer the instrument is slow to give on a loaded machine is still
    // passed on.
    const unsigned short gatewayPort = startGateway(gateway, 20000);
    ASSERT_FALSE(HasFailure());

    TcpClient client;
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.connect(port); }, EVENT_DEADLINE_MS));
    client.send("L2\n");
    // The listener closes and refuses the next client.
    ASSERT_TRUE(QTest::qWaitFor([port] { return !isListening(port); }, EVENT_DEADLINE_MS));
    TcpClient late;
    EXPECT_FALSE(late.connect(port));

    QFile store(root.file(QStringLiteral("/home/Kestrune/nv/REMSETUP.yml")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!store.open(QIODevice::ReadOnly))
                return false;
            const QByteArray text = store.readAll();
            store.close();
            return text.contains("REM_LANG: 1") && text.contains("REM_PORT: 0");
        },
        EVENT_DEADLINE_MS));

    // The GPIB port drops what the bus held while it came up, so the first
    // line may go unanswered: each probe gives up after 3 s, and the next
    // one ends the gateway's wait for it.
    const std::regex identity("Quarl,4470A,[0-9]+,[0-9]+\\.[0-9]+\n");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::regex_match(askWithSocat(gatewayPort, "*IDN?\n", 3).toStdString(), identity); }, 30000));
    EXPECT_EQ(askWithSocat(gatewayPort, "*OPT?\n"), QByteArray("4470A/01\n"));
    EXPECT_EQ(askWithSocat(gatewayPort, "MESE 255;MESE?\n"), QByteArray("255\n"));
    gateway.terminate();
    gateway.waitForFinished(EVENT_DEADLINE_MS);
}

} // namespace
