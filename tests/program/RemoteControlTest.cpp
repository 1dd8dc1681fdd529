/*
 * Drives the running instrument program from outside over its remote interfaces and checks the
 * text that comes back. The RemoteControl tests power the instrument on with Ethernet and hand the
 * port they get to an external client (socat, pyvisa or lxi), after a check that skips the test
 * where that client is missing. The NativeCommandSet tests talk through the fixture's own client
 * instead. A refused command leaves an entry in the error queue, so SYST:ERR? is asked afterwards.
 */
#include "RemoteControlFixture.h"
#include "support/RealClients.h"

#include <cmath>
#include <iterator>
#include <sstream>

#include <regex>

namespace {

using namespace Testing;

// Maker, model, serial number and firmware version.
const char* const IDENTITY = "QUARL,6170A,[0-9]+,[0-9]+\\.[0-9]+\n";

TEST_F(RemoteControl, IdentityQueryOverTcpFromARealClient)
{
    if (!QFileInfo::exists(SOCAT))
        GTEST_SKIP() << "socat is not installed";
    const unsigned short port = powerOnWithEthernet();
    // A fatal failure inside powerOnWithEthernet ends that function, not this test, so the test
    // has to stop itself before it uses the port.
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(std::regex_match(askWithSocat(port, "*IDN?\n").toStdString(), std::regex(IDENTITY)));
    // Reading the event register clears it: the first answer is 128, bit 7, which IEEE 488.2 gives
    // to power-on, and the second is 0.
    EXPECT_EQ(askWithSocat(port, "*ESR?\n*ESR?\n"), QByteArray("128\n0\n"));
}

// L3 over TCP moves the instrument to GPIB; a client goes on through the
// LAN/GPIB gateway, which reaches the instrument's board over its bus socket.
TEST_F(RemoteControl, AfterL3TheConversationGoesOnThroughTheGpibGateway)
{
    if (!QFileInfo::exists(SOCAT))
        GTEST_SKIP() << "socat is not installed";
    const unsigned short port = powerOnWithEthernet();
    ASSERT_FALSE(HasFailure());

    QProcess gateway;
    const unsigned short gatewayPort = startGateway(gateway);
    ASSERT_FALSE(HasFailure());

    askWithSocat(port, "L3\n");
    // The Ethernet port closes; the GPIB port drops what the bus held while
    // it came up, so the first line may go unanswered.
    ASSERT_TRUE(QTest::qWaitFor([port] { return !isListening(port); }, EVENT_DEADLINE_MS));
    // Every pass of the wait sends the query anew, so a dropped line costs one more try and not
    // the test.
    EXPECT_TRUE(QTest::qWaitFor([gatewayPort] { return askWithSocat(gatewayPort, "ID?\n").startsWith("HP3458A"); },
                                30000));
    gateway.terminate();
    gateway.waitForFinished(EVENT_DEADLINE_MS);
}

TEST_F(NativeCommandSet, IdentityAndQueriesAfterIt)
{
    const std::string identity = query("*IDN?\n");
    EXPECT_TRUE(std::regex_match(identity, std::regex(IDENTITY))) << identity;
    // The identity is an arbitrary response that has to end its message, so *OPT? behind it gets
    // no answer and leaves the -440 read next.
    EXPECT_EQ(query("*IDN?;*OPT?\n"), identity);
    EXPECT_EQ(query("SYST:ERR?\n"), "-440,\"Query UNTERMINATED after indefinite response\"\n");
    // In this order both queries answer, joined by a semicolon, since a number may be followed by
    // more. The register's value is left open.
    const std::string registerAndOptions = query("*ESR?;*OPT?\n");
    EXPECT_TRUE(std::regex_match(registerAndOptions, std::regex("[0-9]+;0\n"))) << registerAndOptions;
}

TEST_F(NativeCommandSet, EnableRegistersAndTheErrorQueue)
{
    EXPECT_EQ(query("*ESE 255;*ESE?\n"), "255\n");
    m_client.send("*ESE 256\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-222,\"Data out of range\"\n");
    // Reading an error takes it off the queue, so this shows that the refused 256 left exactly
    // one.
    EXPECT_EQ(query("SYST:ERR?\n"), "+0,\"No error\"\n");
    m_client.send("FOO\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-102,\"Syntax error\"\n");

    // ENAB? without a leading colon is looked up beside the ENAB before it, under STAT:OPER. 65535
    // sets all 16 bits; 65536 below is one too many and must leave this value in place.
    EXPECT_EQ(query("STAT:OPER:ENAB 65535;ENAB?\n"), "+65535\n");
    m_client.send("STAT:OPER:ENAB 65536\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-222,\"Data out of range\"\n");
    EXPECT_EQ(query("STAT:OPER:ENAB?\n"), "+65535\n");
}

TEST_F(NativeCommandSet, VersionCalibrationDateAndOperationComplete)
{
    EXPECT_EQ(query("SYST:VERS?\n"), "1999.0\n");
    m_client.send("CAL:DATE 2020,1,1\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "+0,\"No error\"\n");
    EXPECT_EQ(query("*OPC?\n"), "1\n");
}

// pyvisa with its pyvisa-py backend, as a controller's own software asks.
TEST_F(RemoteControl, PyvisaQueriesTheIdentity)
{
    if (const std::string missing = realclients::missingPyvisa(); !missing.empty())
        GTEST_SKIP() << missing;
    const unsigned short port = powerOnWithEthernet();
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> answers = realclients::askWithPyvisa(port, {"*IDN?"});
    ASSERT_EQ(answers.size(), 1u);
    // pyvisa's answer comes without its line end, which IDENTITY demands.
    EXPECT_TRUE(std::regex_match(answers[0] + "\n", std::regex(IDENTITY))) << answers[0];
}

// The native command set through pyvisa: commands and queries in one
// conversation, each query's whole answer.
TEST_F(RemoteControl, PyvisaHoldsANativeConversation)
{
    if (const std::string missing = realclients::missingPyvisa(); !missing.empty())
        GTEST_SKIP() << missing;
    // The answers are regular expressions matched against the whole answer, hence the escaped plus
    // signs and dots and no newline.
    const struct {
        const char* query;
        const char* answer;
    } rows[] = {
        {"*IDN?", "QUARL,6170A,[0-9]+,[0-9]+\\.[0-9]+"},
        {"*ESE 255;*ESE?", "255"},
        {"SYST:VERS?", "1999\\.0"},
        {"STAT:OPER:ENAB 65535;ENAB?", "\\+65535"},
        {"SYST:ERR?", "\\+0,\"No error\""},
        {"*OPC?", "1"},
    };
    const unsigned short port = powerOnWithEthernet();
    ASSERT_FALSE(HasFailure());
    std::vector<std::string> queries;
    for (const auto& row : rows)
        queries.push_back(row.query);
    const std::vector<std::string> answers = realclients::askWithPyvisa(port, queries);
    // Answers are paired with rows by index, so a different count must end the test before the
    // loop.
    ASSERT_EQ(answers.size(), std::size(rows));
    for (std::size_t i = 0; i < answers.size(); ++i)
        EXPECT_TRUE(std::regex_match(answers[i], std::regex(rows[i].answer))) << rows[i].query << ": " << answers[i];
}

// lxi-tools' raw SCPI client reads the status byte.
TEST_F(RemoteControl, LxiReadsTheStatusByte)
{
    if (const std::string missing = realclients::missingLxi(); !missing.empty())
        GTEST_SKIP() << missing;
    const unsigned short port = powerOnWithEthernet();
    ASSERT_FALSE(HasFailure());
    ClientProcess lxi(realclients::lxiScpi(port, "*STB?"));
    EXPECT_EQ(lxi.output(), "0\n");
    EXPECT_EQ(lxi.wait(), 0);
}

// Packed 16-bit readings reach pyvisa's block reader as the ASCII readings
// over the packed format's binary scale, most significant byte first.
TEST_F(RemoteControl, PyvisaReadsPackedReadingsAsABinaryBlock)
{
    if (const std::string missing = realclients::missingPyvisa(); !missing.empty())
        GTEST_SKIP() << missing;
    simulatorOptions = QStringList{QStringLiteral("--value"), QStringLiteral("1.25")};
    const unsigned short port = powerOnWithEthernet();
    ASSERT_FALSE(HasFailure());
    // One INIT takes three readings, and both FETC? queries read those same three, first as text
    // and then packed. The script prints three lines: readings, scale, packed values.
    ClientProcess python(realclients::pyvisaSession(
        port, "inst.write('FORM ASC;:TRIG:COUN 3;:INIT')\n"
              "print(inst.query('FETC?'))\n"
              "inst.write('FORM PACK,2')\n"
              "print(inst.query('FORM:SCAL?'))\n"
              "print(*inst.query_binary_values('FETC?', datatype='h', is_big_endian=True), sep=',')\n"));
    std::istringstream lines(python.output());
    EXPECT_EQ(python.wait(), 0);
    std::string readings, scale, packed;
    ASSERT_TRUE(std::getline(lines, readings) && std::getline(lines, scale) && std::getline(lines, packed));
    std::istringstream text(readings), items(packed);
    int count = 0;
    for (std::string reading, item; std::getline(text, reading, ','); ++count) {
        ASSERT_TRUE(std::getline(items, item, ',')) << packed;
        EXPECT_NEAR(std::stod(reading), 1.25, 1e-6);
        // A packed item is the reading divided by the scale and rounded: with a scale of 1E-4,
        // 1.25 would arrive as 12500.
        EXPECT_EQ(std::stol(item), std::lround(std::stod(reading) / std::stod(scale))) << scale;
    }
    // Without the count, an empty answer would pass, as the loop would never run.
    EXPECT_EQ(count, 3) << readings;
}

} // namespace
