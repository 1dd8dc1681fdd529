// Clients that come and go on the Ethernet port as real controllers do: a
// new client is served at once after the last one left, whatever that one
// left running or changed on its way out.
#include "RemoteControlFixture.h"
#include "support/RealClients.h"

#include <regex>

namespace {

using namespace Testing;

const std::regex IDENTITY("QUARL,6170A,[0-9]+,[0-9]+\\.[0-9]+\n");
// A reading query that cannot complete: it waits for an external trigger
// that never comes.
const char* const UNANSWERED_READING = "SYST:REM\nTRIG:SOUR EXT\nREAD?\n";

class ClientConnections : public RemoteControl
{
protected:
    void SetUp() override
    {
        m_port = powerOnWithEthernet();
        ASSERT_FALSE(HasFailure());
    }

    // A client on the first attempt: no retry, so a refusal shows.
    std::string identityOfANewClient()
    {
        TcpClient client;
        if (!client.connect(m_port))
            return "refused";
        client.send("*IDN?\n");
        return client.readThrough();
    }

    unsigned short m_port = 0;
};

// pyvisa's own recovery from a time-out: close the session and open a new
// one. The new one must not find the port deaf because the old one left a
// reading running.
TEST_F(ClientConnections, PyvisaClientAfterATimedOutReadIsServed)
{
    if (const std::string missing = realclients::missingPyvisa(); !missing.empty())
        GTEST_SKIP() << missing;
    const QString script = QStringLiteral(
        "import pyvisa\n"
        "rm = pyvisa.ResourceManager('@py')\n"
        "def session(timeout):\n"
        "    return rm.open_resource('TCPIP0::127.0.0.1::%1::SOCKET', read_termination='\\n',"
        " write_termination='\\n', timeout=timeout)\n"
        "first = session(1000)\n"
        "first.write('SYST:REM')\n"
        "first.write('TRIG:SOUR EXT')\n"
        "try:\n"
        "    print('unexpected answer', first.query('READ?'))\n"
        "except pyvisa.errors.VisaIOError:\n"
        "    pass\n"
        "first.close()\n"
        "second = session(10000)\n"
        "print(second.query('*IDN?'))\n"
        "second.close()\n").arg(m_port);
    ClientProcess client({realclients::PYTHON, "-c", script.toStdString()});
    const std::string identity = client.output();
    EXPECT_EQ(client.wait(), 0);
    EXPECT_TRUE(std::regex_match(identity, IDENTITY)) << identity;
}

// socat sends, ends its side and gives up after its own time-out.
TEST_F(ClientConnections, SocatClientAfterAnUnansweredReadIsServed)
{
    if (!QFileInfo::exists(SOCAT))
        GTEST_SKIP() << "socat is not installed";
    EXPECT_EQ(askWithSocat(m_port, UNANSWERED_READING, 2), QByteArray());
    const std::string identity = askWithSocat(m_port, "*IDN?\n").toStdString();
    EXPECT_TRUE(std::regex_match(identity, IDENTITY)) << identity;
}

// The client that left ended its reading with a clear: a FETCh? or FNOW? of
// the readings the clear ended sends nothing but its error, not even a line
// end.
TEST_F(ClientConnections, FetchOfReadingsAClearEndedSendsNothingButItsError)
{
    if (!QFileInfo::exists(SOCAT))
        GTEST_SKIP() << "socat is not installed";
    for (const char* fetch : {"FETC?", "FNOW? 3"}) {
        SCOPED_TRACE(fetch);
        // The reading must have begun before the client leaves: what a
        // client sent and the instrument has not begun is dropped when it
        // goes.
        EXPECT_EQ(askWithSocat(m_port, UNANSWERED_READING, 5), QByteArray());
        const QByteArray next = QByteArray("*CLS\nSYST:REM\n") + fetch + "\nSYST:ERR?\nSYST:ERR?\n";
        EXPECT_EQ(askWithSocat(m_port, next).toStdString(),
                  "-200,\"Execution error;Operation aborted\"\n+0,\"No error\"\n");
    }
}

// A clear once READ? has answered ends nothing: no query waits, and the
// readings were taken and sent. It reports nothing (a controller's usual
// first step is a clear).
TEST_F(ClientConnections, ClearAfterTheReadingWasAnsweredReportsNothing)
{
    const std::regex reading("[+-][0-9]\\.[0-9]+E[+-][0-9]+\n");
    TcpClient client;
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.connect(m_port); }, EVENT_DEADLINE_MS));
    client.send("SYST:REM\n");
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        client.send("READ?\n");
        const std::string answer = client.readThrough();
        ASSERT_TRUE(std::regex_match(answer, reading)) << answer;
        client.send("\x03SYST:ERR?\n");
        ASSERT_EQ(client.readThrough(), "+0,\"No error\"\n");
    }
}

// The return to local and the close reach the remote side together; the
// clear that the close asks for must not be lost to the local change.
TEST_F(ClientConnections, ReturnToLocalThenCloseLeavesThePortServing)
{
    for (int cycle = 0; cycle < 50; ++cycle) {
        SCOPED_TRACE(cycle);
        TcpClient client;
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.connect(m_port); }, EVENT_DEADLINE_MS));
        client.send("*IDN?\n");
        const std::string identity = client.readThrough();
        ASSERT_TRUE(std::regex_match(identity, IDENTITY)) << identity;
        client.send("SYST:REM;*OPC?\n");
        ASSERT_EQ(client.readThrough(), "1\n");
        client.send("SYST:LOC\n");
    }
}

// A client that leaves once it has its reading leaves nothing to clear: the
// next client finds no error it did not cause.
TEST_F(ClientConnections, ClientLeavingAfterItsReadingLeavesNoError)
{
    const std::regex reading("[+-][0-9]\\.[0-9]+E[+-][0-9]+\n");
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        TcpClient reader;
        ASSERT_TRUE(QTest::qWaitFor([&] { return reader.connect(m_port); }, 20000));
        reader.send("SYST:REM\nREAD?\n");
        const std::string answer = reader.readThrough();
        ASSERT_TRUE(std::regex_match(answer, reading)) << answer;
        reader.close();
        TcpClient next;
        ASSERT_TRUE(QTest::qWaitFor([&] { return next.connect(m_port); }, 20000));
        next.send("SYST:ERR?\n");
        ASSERT_EQ(next.readThrough(), "+0,\"No error\"\n");
    }
}

// A client that leaves while its initiation still takes readings ends them.
// Nothing of its waited for them: the next client finds no error.
TEST_F(ClientConnections, ClientLeavingDuringItsRunLeavesNoError)
{
    for (int cycle = 0; cycle < 10; ++cycle) {
        SCOPED_TRACE(cycle);
        TcpClient first;
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.connect(m_port); }, 20000));
        first.send("*RST;*CLS;:SYST:REM;:TRIG:COUN 35;:INIT\n");
        first.send("*OPC?\n");
        ASSERT_EQ(first.readThrough(), "1\n");
        first.close();
        TcpClient next;
        ASSERT_TRUE(QTest::qWaitFor([&] { return next.connect(m_port); }, 20000));
        next.send("SYST:ERR?\n");
        ASSERT_EQ(next.readThrough(), "+0,\"No error\"\n");
    }
}

// A controller that reconnects the moment it has closed is never refused.
TEST_F(ClientConnections, ImmediateReconnectsAreServed)
{
    for (int cycle = 0; cycle < 200; ++cycle) {
        const std::string identity = identityOfANewClient();
        ASSERT_TRUE(std::regex_match(identity, IDENTITY)) << "cycle " << cycle << ": " << identity;
    }
}

} // namespace
