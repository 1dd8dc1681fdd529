// The native command set behind the real hub and Ethernet transport, with a
// client socket sending LF-terminated lines (the program's own answers over
// TCP are tested with the program).
#include "HubFixture.h"
#include "native_language.h"

namespace {

class NativeOverTcp : public HubFixture
{
protected:
    void SetUp() override
    {
        HubFixture::SetUp();
        Parser::registerNativeLanguage();
        startAndConnect();
    }
};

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
