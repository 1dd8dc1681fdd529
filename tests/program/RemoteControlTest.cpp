#include "RemoteControlFixture.h"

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
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(std::regex_match(askWithSocat(port, "*IDN?\n").toStdString(), std::regex(IDENTITY)));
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
    ASSERT_TRUE(QTest::qWaitFor([port] { return !isListening(port); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([gatewayPort] { return askWithSocat(gatewayPort, "ID?\n").startsWith("HP3458A"); },
                                30000));
    gateway.terminate();
    gateway.waitForFinished(10000);
}

TEST_F(NativeCommandSet, IdentityAndQueriesAfterIt)
{
    const std::string identity = query("*IDN?\n");
    EXPECT_TRUE(std::regex_match(identity, std::regex(IDENTITY))) << identity;
    EXPECT_EQ(query("*IDN?;*OPT?\n"), identity);
    EXPECT_EQ(query("SYST:ERR?\n"), "-440,\"Query UNTERMINATED after indefinite response\"\n");
    const std::string registerAndOptions = query("*ESR?;*OPT?\n");
    EXPECT_TRUE(std::regex_match(registerAndOptions, std::regex("[0-9]+;0\n"))) << registerAndOptions;
}

TEST_F(NativeCommandSet, EnableRegistersAndTheErrorQueue)
{
    EXPECT_EQ(query("*ESE 255;*ESE?\n"), "255\n");
    m_client.send("*ESE 256\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-222,\"Data out of range\"\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "+0,\"No error\"\n");
    m_client.send("FOO\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-102,\"Syntax error\"\n");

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
    if (!hasPyvisa())
        GTEST_SKIP() << "pyvisa-py is not installed for /usr/bin/python3";
    const unsigned short port = freePort();
    selectEthernet(port);
    const QByteArray log = powerOn();
    ASSERT_TRUE(log.contains("Power-on complete")) << log.toStdString();

    // Until the port listens the open is refused; the script tries again.
    const QString script = QStringLiteral(
        "import time, pyvisa\n"
        "rm = pyvisa.ResourceManager('@py')\n"
        "deadline = time.monotonic() + 20\n"
        "while True:\n"
        "    try:\n"
        "        inst = rm.open_resource('TCPIP0::127.0.0.1::%1::SOCKET', read_termination='\\n',"
        " write_termination='\\n', timeout=10000)\n"
        "        break\n"
        "    except Exception:\n"
        "        if time.monotonic() > deadline:\n"
        "            raise\n"
        "        time.sleep(0.01)\n"
        "print(inst.query('*IDN?'))\n"
        "inst.close()\n").arg(port);
    const std::string identity = pythonOutput(script);
    EXPECT_TRUE(std::regex_match(identity, std::regex(IDENTITY))) << identity;
}

} // namespace
