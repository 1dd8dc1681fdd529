// Ordinary clients through the gpib-controller program: socat and, when it is
// installed, pyvisa-py's TCPIP SOCKET resource. The instrument side runs in
// this process behind the board's bus socket, as in the program.
#include "GpibFixture.h"

#include "GpibBus.h"

#include "../../support/RealClients.h"

#include <memory>

class GpibClientsTest : public GpibFixture
{
protected:
    void SetUp() override
    {
        GpibFixture::SetUp();
        m_server = std::make_unique<gpibio::GpibBusServer>(m_board, gpibio::busSocketPath());
        ASSERT_TRUE(m_server->listening());
        startHub();
        m_port = m_reservedPort.number();
        m_gateway = std::make_unique<ClientProcess>(std::vector<std::string>{
            GPIB_CONTROLLER_BINARY, "--port", std::to_string(m_port), "--read-wait", "2000"});
        ASSERT_TRUE(m_gateway->started());
        // The gateway prints its address once it listens.
        ASSERT_NE(m_gateway->readUntil("\n").find("127.0.0.1:" + std::to_string(m_port)), std::string::npos);
    }

    void TearDown() override
    {
        m_gateway.reset();
        m_server.reset();
        GpibFixture::TearDown();
    }

    std::unique_ptr<gpibio::GpibBusServer> m_server;
    std::unique_ptr<ClientProcess> m_gateway;
    loopback::ReservedPort m_reservedPort;
    unsigned short m_port = 0;
};

TEST_F(GpibClientsTest, SocatHoldsAConversationThroughTheGateway)
{
    if (const std::string missing = realclients::missingSocat(); !missing.empty())
        GTEST_SKIP() << missing;
    ClientProcess socat({"socat", "-", "TCP:127.0.0.1:" + std::to_string(m_port)});
    ASSERT_TRUE(socat.started());
    socat.send("*ESE 0\n*IDN?\n");
    EXPECT_EQ(socat.readUntil("\n"), "QUARL,STUB,0,0\n");
    // Once the answer has gone the status byte is clear again.
    ASSERT_TRUE(eventually([] { return RemoteStatus::instance().stb() == 0; }));
    socat.send("++spoll\n");
    EXPECT_EQ(socat.readUntil("0\n0\n"), "QUARL,STUB,0,0\n0\n");
    socat.closeInput();
    EXPECT_TRUE(logged("*ESE 0"));
}

TEST_F(GpibClientsTest, PyvisaSocketResourceQueriesTheInstrument)
{
    if (const std::string missing = realclients::missingPyvisa(); !missing.empty())
        GTEST_SKIP() << missing;
    ClientProcess python(realclients::pyvisaSession(m_port, "print(inst.query('*IDN?'))\n"
                                                            "inst.write('*ESE 0')\n"
                                                            "print(inst.query('SYST:ERR?'))\n"));
    EXPECT_EQ(python.output(), "QUARL,STUB,0,0\n0,\"No error\"\n");
    EXPECT_EQ(python.wait(), 0);
}

// --help prints the usage and ends; an unknown option or a bad value prints
// it as an error, and no gateway starts.
TEST(GpibControllerOptions, HelpAndBadOptionsPrintTheUsageInsteadOfStartingAGateway)
{
    const struct {
        std::vector<std::string> options;
        int status;
    } rows[] = {
        {{"--help"}, 0},         {{"-h"}, 0},           {{"--verbose"}, 2},         {{"--port"}, 2},
        {{"--port", "70000"}, 2}, {{"--port", "x"}, 2}, {{"--port", "0", "--bogus"}, 2},
    };
    for (const auto& row : rows) {
        std::vector<std::string> arguments{GPIB_CONTROLLER_BINARY};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        SCOPED_TRACE(arguments.back());
        ClientProcess gateway(arguments);
        ASSERT_TRUE(gateway.started());
        // A gateway that started anyway would keep its output open.
        const std::string printed = gateway.output(std::chrono::milliseconds(Testing::EVENT_DEADLINE_MS));
        if (row.status == 0) {
            EXPECT_EQ(printed.rfind("usage: gpib-controller", 0), 0u) << printed;
        } else {
            EXPECT_EQ(printed, "");
        }
        if (printed.find("127.0.0.1:") == std::string::npos) {
            EXPECT_EQ(gateway.wait(), row.status);
        }
    }
}
