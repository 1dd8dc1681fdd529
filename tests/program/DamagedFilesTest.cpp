#include "RemoteControlFixture.h"

#include <regex>

namespace {

using namespace Testing;

// A stored file of the wrong shape is set aside at power-on: the instrument
// comes up with its defaults and answers as usual.
class DamagedShuntFile : public NativeCommandSet
{
protected:
    void SetUp() override
    {
        root.write(QStringLiteral("/home/Kestrune/nv/Shunt.json"), "[]");
        NativeCommandSet::SetUp();
    }
};

TEST_F(DamagedShuntFile, LeavesTheInstrumentWorking)
{
    m_client.send("SYST:REM\n");
    EXPECT_EQ(query("FUNC?\n"), "\"VOLT\"\n");
    const std::string reading = query("READ?\n");
    EXPECT_TRUE(std::regex_match(reading, std::regex("[+-][0-9]\\.[0-9]+E[+-][0-9]+\n"))) << reading;
    EXPECT_EQ(query("SYST:ERR?\n"), "+0,\"No error\"\n");
}

} // namespace
