// The function and settings a person leaves the instrument in come back after
// a restart: after the tidy stop scripts/run sends (SIGTERM) and after a kill
// once the change was acknowledged. Math is not kept: it comes back off.
#include "RemoteControlFixture.h"
#include "support/RegisterFiles.h"

#include <csignal>

using Testing::EVENT_DEADLINE_MS;
using Testing::RemoteControl;

namespace {

class LastSettings : public RemoteControl
{
protected:
    // The FPGA register nodes, as scripts/run lays them out: the frequency
    // counter programs its rear input through them.
    void SetUp() override
    {
        for (int node : {2, 3, 4, 5, 6, 7, 9, 10, 12, 13, 15, 16})
            registers.setValue(node, QByteArray(1, '\0'));
    }

    // Powers on and connects the client; false when the instrument is not
    // answering.
    bool start()
    {
        // No probe first: the instrument serves one client at a time.
        const unsigned short port = reservePort();
        selectEthernet(port);
        return powerOn().contains("Power-on complete")
            && QTest::qWaitFor([&] { return m_client.connect(port); }, EVENT_DEADLINE_MS);
    }

    void stopWith(int signal)
    {
        m_client.close();
        ::kill(pid_t(instrument.processId()), signal);
        ASSERT_TRUE(instrument.waitForFinished(EVENT_DEADLINE_MS));
        Testing::stop(simulator);
    }

    std::string query(const std::string& line)
    {
        m_client.send(line);
        return m_client.readThrough();
    }

    // The answers that show the function, its range and guard.
    std::string settings(std::string const& rangeQuery)
    {
        return query("FUNC?\n") + query(rangeQuery) + query("ROUT:INP:GUAR?\n");
    }

    Testing::RegisterFiles registers{root};
    TcpClient m_client;
};

TEST_F(LastSettings, FunctionRangeAndGuardSurviveAStopAndAKillAndMathComesBackOff)
{
    const struct {
        int signal;
        std::string change;
        std::string rangeQuery;
        // FUNC?, the range query and ROUT:INP:GUAR? answered.
        std::string settings;
        // CALC:MATH? answered before the stop.
        std::string math;
    } cases[] = {
        {SIGTERM, "FUNC \"VOLT\";:VOLT:RANG 0.1;:CALC:MATH ON;:ROUT:INP:GUAR ON\n", "VOLT:RANG?\n",
         "\"VOLT\"\n+1.0E-1\n1\n", "1\n"},
        {SIGKILL, "FUNC \"FREQ\";:CALC:MATH OFF;:ROUT:INP:GUAR OFF\n", "FUNC?\n", "\"FREQ\"\n\"FREQ\"\n0\n",
         "0\n"},
        {SIGKILL, "FUNC \"VOLT\"\nVOLT:RANG 10;:CALC:MATH ON;:ROUT:INP:GUAR ON\n", "VOLT:RANG?\n",
         "\"VOLT\"\n+1.0E+1\n1\n", "1\n"},
    };
    ASSERT_TRUE(start());
    ASSERT_EQ(settings("VOLT:RANG?\n"), "\"VOLT\"\n+1.0E+3\n0\n") << "the first start's defaults";
    for (auto const& step : cases) {
        SCOPED_TRACE(step.change);
        m_client.send(step.change);
        ASSERT_EQ(query("*OPC?\n"), "1\n") << "the change acknowledged";
        ASSERT_EQ(query("SYST:ERR?\n"), "+0,\"No error\"\n");
        ASSERT_EQ(settings(step.rangeQuery), step.settings);
        ASSERT_EQ(query("CALC:MATH?\n"), step.math);

        stopWith(step.signal);
        ASSERT_TRUE(start());
        // The remote side answers before the last function is enabled again.
        std::string after;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (after = settings(step.rangeQuery)) == step.settings; }, EVENT_DEADLINE_MS))
            << after;
        EXPECT_EQ(query("CALC:MATH?\n"), "0\n");
    }
}

} // namespace
