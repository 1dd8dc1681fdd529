// After L2 or L3 on the Ethernet port the program answers on GPIB only: a
// client goes on through the LAN/GPIB gateway, started as scripts/run starts
// it.
#include "RemoteControlFixture.h"
#include "support/RealClients.h"

#include <regex>
#include <vector>

namespace {

using namespace Testing;

constexpr std::chrono::milliseconds READ_LIMIT(30000);

bool hasLine(const std::string& text)
{
    return text.find('\n') != std::string::npos;
}

class GatewayAfterSwitch : public RemoteControl
{
protected:
    void TearDown() override
    {
        gateway.terminate();
        gateway.waitForFinished(10000);
        RemoteControl::TearDown();
    }

    // Powers on with Ethernet and the gateway, sends line on the Ethernet
    // port and waits until the gateway gets the emulation's identity.
    void switchToGpib(const std::string& line, const std::string& probe, const std::string& identity)
    {
        const unsigned short port = powerOnWithEthernet();
        // A reading the instrument is slow to take on a loaded machine is
        // still waited for; a client's next line ends the wait at once.
        gatewayPort = startGateway(gateway, 20000);
        TcpClient client;
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.connect(port); }, 20000));
        client.send(line + "\n");
        ASSERT_TRUE(QTest::qWaitFor([port] { return !isListening(port); }, 20000));
        // The GPIB port drops what the bus held while it came up, so the
        // probe is asked again until it is answered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return askThroughGateway(probe).rfind(identity, 0) == 0; }, 30000));
    }

    // One line from a client of its own; the first line of the answer.
    std::string askThroughGateway(const std::string& line)
    {
        TcpClient client;
        if (!client.connect(gatewayPort))
            return std::string();
        client.send(line + "\n");
        return client.readUntil(hasLine, std::chrono::milliseconds(3000));
    }

    QProcess gateway;
    unsigned short gatewayPort = 0;
};

struct EmulationRows
{
    const char* name;
    const char* line;     // sent on the Ethernet port
    const char* probe;    // answered once the GPIB port is up
    const char* identity; // how the probe's answer starts
    std::vector<std::pair<const char*, const char*>> queries; // query, answer pattern
};

class PyvisaThroughTheGateway : public GatewayAfterSwitch, public testing::WithParamInterface<EmulationRows>
{
};

// pyvisa's SOCKET resource on the gateway holds the conversations the
// emulations' own tests hold on the bus.
TEST_P(PyvisaThroughTheGateway, AnswersEveryQuery)
{
    if (const std::string missing = realclients::missingPyvisa(); !missing.empty())
        GTEST_SKIP() << missing;
    const EmulationRows& emulation = GetParam();
    switchToGpib(emulation.line, emulation.probe, emulation.identity);
    ASSERT_FALSE(HasFailure());
    std::vector<std::string> queries;
    for (const auto& row : emulation.queries)
        queries.push_back(row.first);
    const std::vector<std::string> answers = realclients::askWithPyvisa(gatewayPort, queries);
    ASSERT_EQ(answers.size(), queries.size());
    for (std::size_t i = 0; i < answers.size(); ++i)
        EXPECT_TRUE(std::regex_match(answers[i], std::regex(emulation.queries[i].second)))
            << queries[i] << ": " << answers[i];
}

INSTANTIATE_TEST_SUITE_P(
    Emulations, PyvisaThroughTheGateway,
    testing::Values(EmulationRows{"E4470A",
                                  "L2",
                                  "*IDN?",
                                  "Quarl,4470A",
                                  {{"*IDN?", "Quarl,4470A,[0-9]+,[0-9]+\\.[0-9]+"},
                                   {"*OPT?", "4470A/01"},
                                   {"MESE 255;MESE?", "255"}}},
                    EmulationRows{"E3458A",
                                  "L3",
                                  "ID?",
                                  "HP3458A",
                                  {{"ID?", "HP3458A"},
                                   {"END ALWAYS;END?", "2"},
                                   {"DCV 10;FUNC?", "1,10"},
                                   {"OHMF 10E3;RANGE?", "1\\.0E4"},
                                   {"NPLC 6;NPLC?", "6\\.00000000E\\+00"},
                                   {"TARM HOLD;TARM?", "4"},
                                   {"NRDGS 1,AUTO;NRDGS?", "1,1"},
                                   {"QFORMAT ALPHA;TARM?", "TARM HOLD"},
                                   {"ERRSTR?", "ERRSTR 0,\"NO ERROR\""}}}),
    [](const testing::TestParamInfo<EmulationRows>& info) { return std::string(info.param.name); });

// The 3458A talks readings without a query: the gateway passes them on
// after every line while the instrument reports that language, whichever
// port switched it; ++read reads on demand; ++auto is each client's own.
TEST_F(GatewayAfterSwitch, The3458ReadingsWithoutAQueryReachTheClient)
{
    simulatorOptions = QStringList{QStringLiteral("--value"), QStringLiteral("1.25")};
    switchToGpib("L3", "ID?", "HP3458A");
    ASSERT_FALSE(HasFailure());
    const std::string reading = "1.250000000E+00\r\n";

    const auto endsWith = [](const std::string& end) {
        return [end](const std::string& text) {
            return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
        };
    };
    TcpClient client;
    ASSERT_TRUE(client.connect(gatewayPort));
    for (const char* line : {"PRESET NORM", "TARM HOLD", "TRIG AUTO", "NRDGS 1,AUTO", "TARM SGL,1"})
        client.send(std::string(line) + "\n");
    EXPECT_EQ(client.readUntil(hasLine, READ_LIMIT), reading);

    // Answers end in a bare newline, readings in CR LF: what the earlier
    // lines made the instrument say comes before the answer.
    client.send("++auto 0\n++auto\n");
    const std::string said = client.readUntil(endsWith("0\n"), READ_LIMIT);
    EXPECT_TRUE(endsWith("0\n")(said)) << said;
    // Without auto reads the reading waits for ++read.
    client.send("TARM SGL,1\n++read\n");
    EXPECT_EQ(client.readUntil(hasLine, READ_LIMIT), reading);
    client.close();

    // The next client starts in the default mode again.
    ASSERT_TRUE(client.connect(gatewayPort));
    client.send("++auto\n");
    EXPECT_EQ(client.readUntil(hasLine, READ_LIMIT), "1\n");
}

} // namespace
