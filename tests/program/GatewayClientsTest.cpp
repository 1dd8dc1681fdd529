// After L2 or L3 on the Ethernet port the program answers on GPIB only: a
// client goes on through the LAN/GPIB gateway, started as scripts/run starts
// it.
#include "RemoteControlFixture.h"
#include "support/RealClients.h"

#include <algorithm>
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
        gateway.waitForFinished(EVENT_DEADLINE_MS);
        RemoteControl::TearDown();
    }

    // Powers on with Ethernet and the gateway, sends line on the Ethernet
    // port and waits until the gateway gets the emulation's identity.
    // A reading the instrument is slow to take on a loaded machine is still
    // waited for, up to the gateway's read wait.
    void switchToGpib(const std::string& line, const std::string& probe, const std::string& identity,
                      unsigned int readWaitMs = 20000)
    {
        const unsigned short port = powerOnWithEthernet();
        ethernetPort = port;
        gatewayPort = startGateway(gateway, readWaitMs);
        TcpClient client;
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.connect(port); }, EVENT_DEADLINE_MS));
        client.send(line + "\n");
        ASSERT_TRUE(QTest::qWaitFor([port] { return !isListening(port); }, EVENT_DEADLINE_MS));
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
    unsigned short ethernetPort = 0;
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

// A pyvisa script after L3, with the gateway's defaults: the writes bring
// nothing back, so every query reads its own answer; the 3458A takes no
// reading while its arm is held, exactly NRDGS readings for one TARM SGL, and
// none of those it took on the range before (the simulated inguard reads
// 525 V on the 1000 V range and 10.1 V on the 10 V range). Each ++read waits
// at the gateway as long as pyvisa waits for it.
TEST_F(GatewayAfterSwitch, APyvisaScriptGetsEachAnswerAndTheReadingsItArms)
{
    if (const std::string missing = realclients::missingPyvisa(); !missing.empty())
        GTEST_SKIP() << missing;
    switchToGpib("L3", "ID?", "HP3458A", 10000);
    ASSERT_FALSE(HasFailure());
    ClientProcess python(realclients::pyvisaSession(
        gatewayPort, "def ask(line):\n"
                     "    inst.timeout = 30000\n"
                     "    print(line + ': ' + inst.query(line).rstrip('\\r'))\n"
                     "def read_once(seconds):\n"
                     "    inst.write('++read_tmo_ms %d' % (seconds * 1000))\n"
                     "    inst.write('++read')\n"
                     "    inst.timeout = seconds * 1000\n"
                     "    try:\n"
                     "        print('++read: ' + inst.read().rstrip('\\r'))\n"
                     "    except pyvisa.errors.VisaIOError:\n"
                     "        print('++read: nothing')\n"
                     "for line in ['END ALWAYS', 'NDIG 8', 'PRESET NORM', 'TRIG AUTO', 'ARANGE OFF', 'RANGE 1000']:\n"
                     "    inst.write(line)\n"
                     "ask('ID?')\n"
                     "ask('TARM?')\n"
                     "inst.write('RANGE 10')\n"
                     "inst.write('TARM HOLD')\n"
                     "ask('RANGE?')\n"
                     "read_once(2)\n"
                     "inst.write('NRDGS 3')\n"
                     "inst.write('TARM SGL')\n"
                     "for reading in range(3):\n"
                     "    read_once(30)\n"
                     "read_once(2)\n"
                     "inst.write('L1')\n"
                     "ask('SYST:ERR?')\n"));
    EXPECT_EQ(python.output(),
              "ID?: HP3458A\n"
              "TARM?: 1\n"
              "RANGE?: 10\n"
              "++read: nothing\n"
              "++read: 1.010000000E+01\n"
              "++read: 1.010000000E+01\n"
              "++read: 1.010000000E+01\n"
              "++read: nothing\n"
              "SYST:ERR?: +0,\"No error\"\n");
    EXPECT_EQ(python.wait(), 0);
}

// pyvisa gives up on a query the instrument does not answer after 2.5 s,
// long before the gateway's read wait (two minutes here) runs out; each
// later query of the session gets its own answer, in far less time than
// that wait. The status shows the query's error and the query error of the
// read that found nothing.
TEST_F(GatewayAfterSwitch, PyvisaGoesOnInStepAfterAnUnansweredQuery)
{
    for (const std::string& missing : {realclients::missingPyvisa(), realclients::missingSocat()})
        if (!missing.empty())
            GTEST_SKIP() << missing;
    switchToGpib("L3", "ID?", "HP3458A", 120000);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(askWithSocat(gatewayPort, "L1\n"), QByteArray());
    ASSERT_TRUE(QTest::qWaitFor([&] { return askThroughGateway("*IDN?").rfind("QUARL,", 0) == 0; }, 30000));
    ClientProcess python(realclients::pyvisaSession(
        gatewayPort, "inst.timeout = 2500\n"
                     "inst.write('*CLS')\n"
                     "try:\n"
                     "    print('BOGUS?: ' + inst.query('BOGUS?'))\n"
                     "except pyvisa.errors.VisaIOError:\n"
                     "    print('BOGUS?: nothing')\n"
                     "inst.timeout = 30000\n"
                     "for line in ['*IDN?', '*STB?', '*ESR?', 'SYST:ERR?', '*IDN?']:\n"
                     "    print(line + ': ' + inst.query(line))\n"));
    const std::string output = python.output();
    const std::regex inStep("BOGUS\\?: nothing\n"
                            "\\*IDN\\?: QUARL,6170A,[0-9]+,[0-9.]+\n"
                            "\\*STB\\?: [0-9]+\n"
                            "\\*ESR\\?: 36\n"
                            "SYST:ERR\\?: -102,\"Syntax error\"\n"
                            "\\*IDN\\?: QUARL,6170A,[0-9]+,[0-9.]+\n");
    EXPECT_TRUE(std::regex_match(output, inStep)) << output;
    EXPECT_EQ(python.wait(), 0);
}

// A script piped through the gateway in one piece: each query's answer
// comes whole before the next line goes out, a slow reading among them.
TEST_F(GatewayAfterSwitch, AScriptSentInOnePieceGetsEveryAnswerWhole)
{
    if (!QFileInfo::exists(SOCAT))
        GTEST_SKIP() << "socat is not installed";
    // L1 leaves the instrument on GPIB with its own command set.
    switchToGpib("L2", "*IDN?", "Quarl,4470A");
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(askWithSocat(gatewayPort, "L1\n"), QByteArray());
    ASSERT_TRUE(QTest::qWaitFor([&] { return askThroughGateway("*IDN?").rfind("QUARL,", 0) == 0; }, 30000));
    const std::string answers =
        askWithSocat(gatewayPort, "*IDN?\nMEAS:VOLT:DC? 10\n*IDN?\nSYST:ERR?\n").toStdString();
    // The error, whatever came before, is not the interrupted reading's.
    const std::regex whole("QUARL,6170A,[0-9]+,[0-9]+\\.[0-9]+\n"
                           "[+-][0-9]\\.[0-9]+E[+-][0-9]+\n"
                           "QUARL,6170A,[0-9]+,[0-9]+\\.[0-9]+\n"
                           "[+-][0-9]+,\"[^\"]*\"\n");
    EXPECT_TRUE(std::regex_match(answers, whole)) << answers;
    EXPECT_EQ(answers.find("-410"), std::string::npos) << answers;
}

// A script longer than one receive of the gateway, in one piece: the
// reading of a READ? of three readings, its status and the error queue come
// whole and in order, as with a short script, and no query was interrupted.
// The script waits whole in the gateway's socket before the gateway takes
// any of it (it serves another client meanwhile), as a piped script does
// however loaded the machine.
TEST_F(GatewayAfterSwitch, AScriptLongerThanOneReceiveGetsTheReadingsWhole)
{
    switchToGpib("L2", "*IDN?", "Quarl,4470A");
    ASSERT_FALSE(HasFailure());
    // L1 leaves the instrument on GPIB with its own command set.
    TcpClient native;
    ASSERT_TRUE(native.connect(gatewayPort));
    native.send("L1\n++auto\n");
    ASSERT_EQ(native.readThrough(), "0\n");
    native.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return askThroughGateway("*IDN?").rfind("QUARL,", 0) == 0; }, 30000));
    const std::regex inOrder("[+-][0-9.]+E[+-][0-9]+,[+-][0-9.]+E[+-][0-9]+,[+-][0-9.]+E[+-][0-9]+\n"
                             "0\n"
                             "\\+0,\"No error\"\n"
                             "\\+0,\"No error\"\n");
    for (const std::size_t size : {200u, 5000u, 17000u}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        std::string script = "*CLS\nTRIG:COUN 3\nREAD?\n*ESR?\nSYST:ERR?\n";
        while (script.size() < size)
            script += "*SRE 0\n";
        script += "SYST:ERR?\n";
        TcpClient served;
        ASSERT_TRUE(served.connect(gatewayPort));
        TcpClient client;
        ASSERT_TRUE(client.connect(gatewayPort));
        client.send(script);
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.allSentArrived(); }, EVENT_DEADLINE_MS));
        served.close();
        const std::string answers = client.readUntil(
            [](const std::string& got) { return std::count(got.begin(), got.end(), '\n') >= 4; }, READ_LIMIT);
        EXPECT_TRUE(std::regex_match(answers, inOrder)) << answers;
    }
}

// Under the 4470A a group trigger and the reading query after it, sent
// through the gateway in one piece right after the trigger source: the
// query is answered every time, with the reading the trigger took (EXT) or
// the next reading (INT). The controller's group trigger reaches the
// instrument before the line it sent after it.
TEST_F(GatewayAfterSwitch, The4470AnswersEveryReadingQueryRightAfterAGroupTrigger)
{
    switchToGpib("L2", "*IDN?", "Quarl,4470A");
    ASSERT_FALSE(HasFailure());
    const std::regex reading("[+-][0-9]+\\.[0-9]+E[+-][0-9]+\n");
    for (const char* source : {"EXT", "INT"}) {
        for (int run = 0; run < 100; ++run) {
            SCOPED_TRACE(std::string(source) + ", run " + std::to_string(run));
            TcpClient client;
            ASSERT_TRUE(client.connect(gatewayPort));
            client.send(std::string("DCV 10\nTRG_SRCE ") + source + "\n++trg\nRDG?\n");
            const std::string answer = client.readUntil(hasLine, READ_LIMIT);
            ASSERT_TRUE(std::regex_match(answer, reading)) << answer;
            // Under EXT a reading query without a trigger answers the
            // reading the last one took, again.
            if (run == 0 && std::string(source) == "EXT") {
                client.send("RDG?\n");
                EXPECT_EQ(client.readUntil(hasLine, READ_LIMIT), answer);
            }
        }
    }
}

// Under the 4470A a go-to-local that the next line follows at once resets the
// instrument (N goes back to 4), every time, also through the gateway.
TEST_F(GatewayAfterSwitch, The4470ResetsAtAGoToLocalTheNextLineFollowsAtOnce)
{
    switchToGpib("L2", "*IDN?", "Quarl,4470A");
    ASSERT_FALSE(HasFailure());
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        TcpClient client;
        ASSERT_TRUE(client.connect(gatewayPort));
        client.send("N 16\n++loc\nN?\n");
        ASSERT_EQ(client.readUntil(hasLine, READ_LIMIT), "4\n");
    }
}

// A client that never ends its line holds no memory in the gateway, which
// keeps no more of a line than the instrument takes, and is answered once it
// ends the line.
TEST_F(RemoteControl, TheGatewayKeepsNoMoreOfALineThanTheInstrumentTakes)
{
    QProcess gateway;
    const unsigned short port = startGateway(gateway);
    ASSERT_FALSE(HasFailure());
    // The most memory the gateway has held, in kB.
    const auto peakMemory = [&gateway] {
        QFile status(QStringLiteral("/proc/%1/status").arg(gateway.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1L;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLong();
        return -1L;
    };
    TcpClient client;
    ASSERT_TRUE(client.connect(port));
    client.send("++auto\n");
    ASSERT_EQ(client.readThrough(), "0\n");
    const long before = peakMemory();
    ASSERT_GT(before, 0);
    const std::string megabyte(1 << 20, 'A');
    for (int i = 0; i < 10; ++i)
        client.send(megabyte);
    client.send("\n++auto\n");
    EXPECT_EQ(client.readThrough(), "0\n");
    EXPECT_LT(peakMemory() - before, 4096) << "kB held beyond the " << before << " kB before";
    gateway.terminate();
    gateway.waitForFinished(EVENT_DEADLINE_MS);
}

// The way back to native SCPI on TCP, as the README gives it: L1 through the
// gateway, then the Ethernet port enabled through the gateway too.
TEST_F(GatewayAfterSwitch, L1AndEnablingEthernetThroughTheGatewayBringTcpBack)
{
    if (const std::string missing = realclients::missingSocat(); !missing.empty())
        GTEST_SKIP() << missing;
    switchToGpib("L3", "ID?", "HP3458A");
    ASSERT_FALSE(HasFailure());
    ClientProcess socat({"socat", "-t2", "-", "TCP:127.0.0.1:" + std::to_string(gatewayPort)});
    ASSERT_TRUE(socat.started());
    socat.send("L1\nSYST:COMM:ENAB ENET\n");
    EXPECT_EQ(socat.output(), "");
    ASSERT_TRUE(QTest::qWaitFor([this] { return isListening(ethernetPort); }, EVENT_DEADLINE_MS));
    TcpClient client;
    ASSERT_TRUE(client.connect(ethernetPort));
    client.send("*IDN?\n");
    EXPECT_EQ(client.readUntil(hasLine, READ_LIMIT).rfind("QUARL,", 0), 0u);
}

} // namespace
