// The TRIGger, ARM and initiation commands against the whole program over TCP.
#include "RemoteControlFixture.h"
#include "support/RegisterFiles.h"

namespace {

using namespace Testing;

class TriggerCommands : public NativeCommandSet
{
protected:
    // The rear trigger input's threshold register.
    static constexpr int THRESHOLD_REGISTER = 7;

    void SetUp() override
    {
        registers.setValue(THRESHOLD_REGISTER, RegisterFiles::bytes({0}));
        NativeCommandSet::SetUp();
        if (!HasFatalFailure())
            m_client.send("SYST:REM\n");
    }

    std::string nextError() { return query("SYST:ERR?\n"); }

    RegisterFiles registers{root};
};

const char* const NO_ERROR = "+0,\"No error\"\n";

TEST_F(TriggerCommands, CountsAndDelaysReachTheirLayers)
{
    EXPECT_EQ(query("TRIG:COUN 5;COUN?\n"), "5\n");
    EXPECT_EQ(query("ARM:LAY2:DEL 0.5;DEL?\n"), "+5.000E-1\n");
    // Layer 0 of ARM is the TRIGger layer; a LAYer without digits is layer 1.
    EXPECT_EQ(query("ARM:LAY0:COUN 10;:TRIG:COUN?\n"), "10\n");
    EXPECT_EQ(query("ARM:LAY:COUN 7;:ARM:LAY1:COUN?;:ARM:LAY2:COUN?\n"), "7;1\n");
    EXPECT_EQ(nextError(), NO_ERROR);
}

TEST_F(TriggerCommands, ASuffixPastTheLayersIsRefusedBeforeAnythingElse)
{
    m_client.send("ARM:LAY3:COUN 10\n");
    EXPECT_EQ(nextError(), "-130,\"Suffix error\"\n");
    EXPECT_EQ(query("ARM:LAY2:COUN?\n"), "1\n");
    // Shared settings still check the suffix; COUPling does not read it.
    m_client.send("ARM:LAY5:FILT ON\n");
    EXPECT_EQ(nextError(), "-130,\"Suffix error\"\n");
    EXPECT_EQ(query("ARM:LAY7:COUP AC;:TRIG:COUP?\n"), "AC\n");
    EXPECT_EQ(nextError(), NO_ERROR);
}

TEST_F(TriggerCommands, ExternalEdgeKeepsOrTakesTheSignalType)
{
    EXPECT_EQ(query("TRIG:EXT POS,BIP;EXT?\n"), "POS,BIP\n");
    EXPECT_EQ(registers.value(THRESHOLD_REGISTER), RegisterFiles::bytes({1}));
    EXPECT_EQ(query("TRIG:EXT NEG;EXT?\n"), "NEG,BIP\n");
    EXPECT_EQ(query("ARM:LAY1:EXT POS,TTL;:TRIG:EXT?\n"), "POS,TTL\n");
    EXPECT_EQ(nextError(), NO_ERROR);
    EXPECT_EQ(registers.value(THRESHOLD_REGISTER), RegisterFiles::bytes({0}));
}

// The threshold the edge needs cannot be written: the command reports it and
// the edge stays.
TEST_F(TriggerCommands, AnEdgeTheHardwareRefusesIsReported)
{
    registers.makeUnwritable(THRESHOLD_REGISTER);
    m_client.send("TRIG:EXT POS,BIP\n");
    EXPECT_EQ(nextError(), "-310,\"System error;Undefined error encountered\"\n");
    EXPECT_EQ(query("TRIG:EXT?\n"), "NEG,TTL\n");
}

TEST_F(TriggerCommands, EpochStartAnswersNoneUntilSet)
{
    EXPECT_EQ(query("INIT:EPOC:STAR?\n"), "NONE\n");
    EXPECT_EQ(query("INIT:EPOC:STAR 2037,12,31,23,59,59;STAR?\n"), "2037,12,31,23,59,59\n");
    m_client.send("INIT:EPOC:STOP 2038,1,1,0,0,0\n");
    EXPECT_EQ(nextError(), "-222,\"Data out of range\"\n");
    EXPECT_EQ(query("INIT:EPOC:STOP?\n"), "NONE\n");
}

TEST_F(TriggerCommands, SharedSettingsAndTheirRefusals)
{
    EXPECT_EQ(query("TRIG:SOUR BUS;SOUR?;:ARM:LAY1:SOUR TIM;SOUR?\n"), "BUS;TIM\n");
    EXPECT_EQ(query("TRIG:SLOP NEG;SLOP?;LEV 100;LEV?\n"), "NEG;+1.00E+2\n");
    EXPECT_EQ(query("TRIG:FILT ON;FILT?;:INIT:CONT ON;CONT?\n"), "1;1\n");
    EXPECT_EQ(nextError(), NO_ERROR);
    m_client.send("TRIG:LEV 201\n");
    EXPECT_EQ(nextError(), "-222,\"Data out of range\"\n");
    m_client.send("TRIG:COUN 0\n");
    EXPECT_EQ(nextError(), "-222,\"Data out of range\"\n");
    EXPECT_EQ(query("TRIG:COUN?\n"), "1\n");
}

} // namespace
