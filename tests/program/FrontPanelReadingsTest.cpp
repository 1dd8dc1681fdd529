// The program as scripts/run starts it, its keys pressed on the simulated
// front panel: every function key brings live readings, which a socket
// client takes as they are queued. The RF power sensor's fake is plugged in
// as scripts/run plugs it.
#include "RemoteControlFixture.h"

#include <string>
#include <vector>

namespace {

using namespace Testing;

const char* const NOT_A_NUMBER = "+9.91E+37";

constexpr int LAST_REGISTER_NODE = 20;

class FrontPanelReadings : public RemoteControl
{
protected:
    void SetUp() override
    {
        qputenv("KESTRUNE_RF_SENSOR", "plugged");
        // The FPGA's register nodes, which the frequency counter reads.
        for (int node = 0; node <= LAST_REGISTER_NODE; ++node)
            root.write(QStringLiteral("/dev/fgpio%1").arg(node), QByteArray(1, '\0'));
        const QString link = root.file(QStringLiteral("/dev/ttyS1"));
        panel.start(QStringLiteral(FRONTPANEL_SIM_BINARY), {QStringLiteral("--link"), link});
        ASSERT_TRUE(panel.waitForStarted(EVENT_DEADLINE_MS));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(link).isSymLink(); }, EVENT_DEADLINE_MS));
        // No probe first: the instrument serves one client at a time.
        const unsigned short port = reservePort();
        selectEthernet(port);
        ASSERT_TRUE(powerOn().contains("Power-on complete"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.connect(port); }, EVENT_DEADLINE_MS));
        ASSERT_TRUE(waitUntilTheKeysAct(client));
    }

    void TearDown() override
    {
        stop(panel);
        RemoteControl::TearDown();
        qunsetenv("KESTRUNE_RF_SENSOR");
    }

    void press(const char* key)
    {
        panel.write(QByteArray(key) + '\n');
        panel.waitForBytesWritten(EVENT_DEADLINE_MS);
    }

    std::string query(const std::string& line)
    {
        client.send(line);
        return client.readThrough();
    }

    // Waits for the function the panel selected.
    bool waitForFunction(std::string const& name)
    {
        const std::string answer = "\"" + name + "\"\n";
        return QTest::qWaitFor([&] { return query("FUNC?\n") == answer; }, EVENT_DEADLINE_MS);
    }

    // The next reading queued, taken without triggering: empty while none.
    std::string nextReading()
    {
        std::string reading = query("FNOW? 1\n");
        while (!reading.empty() && (reading.back() == '\n' || reading.back() == '\r'))
            reading.pop_back();
        return reading == NOT_A_NUMBER ? std::string() : reading;
    }

    // The last of `count` readings taken as they come; empty when they do
    // not all come.
    std::string liveReading(int count = 3)
    {
        std::string reading;
        int taken = 0;
        const bool allCame = QTest::qWaitFor(
            [&] {
                const std::string next = nextReading();
                if (!next.empty()) {
                    reading = next;
                    ++taken;
                }
                return taken >= count;
            },
            EVENT_DEADLINE_MS);
        return allCame ? reading : std::string();
    }

    QProcess panel;
    TcpClient client;
};

struct FUNCTION_KEYS
{
    std::vector<const char*> keys;
    std::string function;
    // With no signal applied the simulated inguard reads half the full scale
    // of the range it starts on (the counter its 1 kHz): DC and AC volts on
    // 1000 V (1050 V full scale), amps on 30 A (30.2 A), ohms on 10 kohm
    // (20.2 kohm), capacitance on 1 mF (2.02 mF).
    double reading;
};

TEST_F(FrontPanelReadings, EveryFunctionKeyGivesLiveReadingsOfItsInput)
{
    const FUNCTION_KEYS functions[] = {
        {{"ACV"}, "VOLT:AC", 525.0},
        {{"DCI"}, "CURR", 15.1},
        {{"ACI"}, "CURR:AC", 15.1},
        {{"OHMS"}, "RES", 10.1e3},
        {{"DCV"}, "VOLT", 525.0},
        {{"MORE", "F1"}, "CAP", 1.01e-3},
        {{"MORE", "F3"}, "FREQ", 1000.0},
    };
    for (FUNCTION_KEYS const& function : functions) {
        SCOPED_TRACE(function.function);
        for (const char* key : function.keys)
            press(key);
        ASSERT_TRUE(waitForFunction(function.function)) << query("FUNC?\n");
        const std::string reading = liveReading();
        ASSERT_FALSE(reading.empty()) << "no live readings";
        EXPECT_DOUBLE_EQ(std::stod(reading), function.reading) << reading;
    }
}

// The sensor that scripts/run plugs in reads 1 mW: 0 dBm, and nothing else
// reaches the RF power readings.
TEST_F(FrontPanelReadings, RfPowerShowsTheSensorsMilliwattAsZeroDbm)
{
    press("MORE");
    press("F2");
    ASSERT_TRUE(waitForFunction("POW")) << query("FUNC?\n");
    const std::string text = liveReading(1);
    ASSERT_FALSE(text.empty()) << "no reading";
    EXPECT_NEAR(std::stod(text), 0.0, 1e-6) << text;
}

// The panel's Go to Local while a reading query waits: the query is refused
// at once, nothing is left waiting for readings that local control never
// brings.
TEST_F(FrontPanelReadings, GoToLocalRefusesAReadingQueryThatWaits)
{
    ASSERT_EQ(query("SYST:REM;*OPC?\n"), "1\n");
    // The external trigger never comes: the query waits until something ends it.
    client.send("TRIG:SOUR EXT;:READ?\n");
    press("F5");
    client.send("SYST:ERR?\n");
    // At most the line end of the refused query comes before the error.
    const std::string refused = client.readUntil(
        [](const std::string& got) { return got.find("\"\n") != std::string::npos; },
        std::chrono::milliseconds(EVENT_DEADLINE_MS));
    EXPECT_TRUE(refused == "-200,\"Execution error;Operation aborted\"\n"
                || refused == "\n-200,\"Execution error;Operation aborted\"\n")
        << refused;
}

// One volt on the 100 mV range: the inguard reports an overload, and so do
// the readings.
class OverloadedInput : public NativeCommandSet
{
protected:
    void SetUp() override
    {
        simulatorOptions = QStringList{QStringLiteral("--value"), QStringLiteral("1")};
        NativeCommandSet::SetUp();
    }
};

TEST_F(OverloadedInput, ASignalPastTheRangeReadsAsAnOverload)
{
    m_client.send("SYST:REM\n");
    EXPECT_EQ(query("CONF:VOLT 0.1;:READ?\n"), "+9.90E+37\n");
    const std::string inRange = query("CONF:VOLT 10;:READ?\n");
    EXPECT_EQ(inRange.rfind("+1.0", 0), 0u) << inRange;
}

} // namespace
