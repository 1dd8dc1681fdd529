// The native command set behind the real hub and Ethernet transport, with a
// client socket sending LF-terminated lines.
#include "HubFixture.h"
#include "native_language.h"
#include "parser_services.h"

#include <regex>

namespace {

class NativeOverTcp : public HubFixture
{
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        Parser::registerNativeLanguage();
        m_services.identity = [](void*) { return std::string("QUARL,6170A,0,0"); };
        Parser::installServices(&m_services);
        startAndConnect();
    }

    void TearDown() override
    {
        HubFixture::TearDown();
        Parser::installServices(nullptr);
    }

    Parser::Services m_services{};
};

TEST_F(NativeOverTcp, EventEnableAndTheErrorQueue)
{
    EXPECT_EQ(query("*ESE 255;*ESE?\n"), "255\n");
    m_client.send("*ESE 256\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-222,\"Data out of range\"\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "+0,\"No error\"\n");
    EXPECT_EQ(query("*ESE?\n"), "255\n");
    m_client.send("FOO\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-102,\"Syntax error\"\n");
}

TEST_F(NativeOverTcp, QueriesAfterTheIdentityAreRefused)
{
    EXPECT_EQ(query("*IDN?;*OPT?\n"), "QUARL,6170A,0,0\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-440,\"Query UNTERMINATED after indefinite response\"\n");
    const std::string answer = query("*ESR?;*OPT?\n");
    EXPECT_TRUE(std::regex_match(answer, std::regex("[0-9]+;0\n"))) << answer;
}

TEST_F(NativeOverTcp, OperationEnableVersionAndCalibrationDate)
{
    EXPECT_EQ(query("STAT:OPER:ENAB 65535;ENAB?\n"), "+65535\n");
    m_client.send("STAT:OPER:ENAB 65536\n");
    EXPECT_EQ(query("STAT:OPER:ENAB?\n"), "+65535\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "-222,\"Data out of range\"\n");
    EXPECT_EQ(query("SYST:VERS?\n"), "1999.0\n");
    m_client.send("CAL:DATE 2020,1,1\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "+0,\"No error\"\n");
}

TEST_F(NativeOverTcp, RemoteAndLockoutAreTheClientsToChange)
{
    m_client.send("SYST:RWL\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "+0,\"No error\"\n");
    EXPECT_TRUE(RemoteStatus::instance().isRemote());
    EXPECT_TRUE(RemoteStatus::instance().isLockedOut());
    const auto reported = [this](int state) {
        const auto calls = m_listener.calls();
        return !calls.empty() && calls.back() == std::make_pair(std::string("remote"), state);
    };
    // The hub reports remote (2) with lockout (1).
    EXPECT_TRUE(eventually([&] { return reported(3); }));
    m_client.send("SYST:LOC\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "+0,\"No error\"\n");
    EXPECT_FALSE(RemoteStatus::instance().isRemote());
    EXPECT_TRUE(eventually([&] { return reported(0); }));
}

} // namespace
