// Response units on Ethernet, where the output routines write straight to the
// port driver, and the 3458A newline on GPIB.
#include "RemoteFixture.h"

#include "uoutput.h"

namespace {

// Runs on a second port: the base SetUp has already started a GPIB one, which startPort replaces
// with Ethernet. Text then reaches the fake port at once, and the tests compare sent() without
// reading.
class ResponseOutputTest : public RemoteFixture
{
protected:
    void SetUp() override
    {
        RemoteFixture::SetUp();
        startPort(REMPORT_ETHERNET);
        // Set last, because startPort resets the engine.
        Umx_state = UMX_RESPONSE;
    }
    void TearDown() override
    {
        // Both are globals that outlive the test, so they are put back before the base TearDown
        // waits for the port to fall quiet.
        Umx_state = UMX_IDLE;
        Urmu_unterm = false;
        RemoteFixture::TearDown();
    }
};

} // namespace

TEST_F(ResponseOutputTest, UnitsAreJoinedBySemicolonsAndElementsByCommas)
{
    Uint_response(-7);
    Ustart_response();
    Uprintfast_comma("a");
    Uprintf_comma("%u", 2u);
    Ubool_response(true);
    Udouble_response(1.5);
    // Only the first element of a unit goes without a comma: Ustart_response gives the ";" before
    // "a", and Uprintf_comma then adds ",2".
    EXPECT_EQ(m_port->sent(), "-7;a,2;1;1.500000E+00");
}

TEST_F(ResponseOutputTest, BlockHeadersCountDigits)
{
    Ubblock_response("hello world!", 12);
    Ubblock_response("", 0);
    const unsigned char bytes[] = {0, 1, 2};
    Ubblock_binary_response(bytes, 3);
    // The length is given because the last block contains a zero byte: 16 + 1 + 3 + 1 + 6 = 27.
    EXPECT_EQ(m_port->sent(), std::string("#212hello world!;#10;#13\0\1\2", 27));
    EXPECT_EQ(Ublock_digits(9), 1u);
    EXPECT_EQ(Ublock_digits(10), 2u);
    EXPECT_EQ(Ublock_digits(100000), 6u);
}

TEST_F(ResponseOutputTest, StringsEscapeControlCharacters)
{
    Ustr_response("a\tb\r\n\b\f");
    EXPECT_EQ(m_port->sent(), "a\\tb\\r\\n\\b\\f");
}

TEST_F(ResponseOutputTest, EthernetNewlinesFollowTheLineEndSetting)
{
    struct Case
    {
        int control;
        const char* sent;
    };
    const Case cases[] = {{0x1000, "x\n"}, {0x0000, "x\r"}, {0x2000, "x\r\n"}, {0x3000, "x"}};
    std::string expected;
    for (const Case& entry : cases) {
        m_settings.setValue(nv::ENET_CONTROL, entry.control, false);
        Uprint("x\n");
        expected += entry.sent;
    }
    // sent() accumulates over the four cases, so the expected text does too.
    EXPECT_EQ(m_port->sent(), expected);
}

TEST_F(ResponseOutputTest, NothingIsWrittenInDeadlockAndNoArbitraryAsciiDuringAClear)
{
    Umx_state = UMX_DEADLOCK;
    Uint_response(1);
    Uprint("x\n");
    const unsigned char byte = 'b';
    Uprint_raw(&byte, 1);
    EXPECT_EQ(m_port->sent(), "");

    Umx_state = UMX_RESPONSE;
    Udcas_pending = true;
    EXPECT_FALSE(Uprint_aard("QUARL"));
    Udcas_pending = false;
    EXPECT_TRUE(Uprint_aard("QUARL"));
    // One "QUARL" only: the refused call left nothing behind.
    EXPECT_EQ(m_port->sent(), "QUARL");
}

TEST_F(ResponseOutputTest, FormattedTextIsCutAt4095Characters)
{
    const std::string longText(5000, 'q');
    Uprintf_response("%s", longText.c_str());
    EXPECT_EQ(m_port->sent(), std::string(4095, 'q'));
}
