// *TST? against the whole program and the simulated inguard's self test.
#include "RemoteControlFixture.h"

namespace {

using namespace Testing;

// The inguard's three steps pass, or the one given fails.
class SelfTestCommand : public NativeCommandSet, public testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        simulatorOptions = QStringList{QStringLiteral("--failing-step"), QString::number(GetParam())};
        NativeCommandSet::SetUp();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(query("SYST:REM;*OPC?\n"), "1\n");
    }
};

// The instrument has not asked for the step list before: the run waits for
// it and measures every step, so the answer follows the inguard's results,
// well within the client's patience and not after a step time-out.
TEST_P(SelfTestCommand, AnswersWhatTheStepsMeasuredAndReturnsToTheFunction)
{
    const bool fails = GetParam() != 0;
    const std::string function = query("FUNC?\n");
    EXPECT_EQ(query("*TST?\n"), fails ? "1\n" : "0\n");
    EXPECT_EQ(query("SYST:ERR?\n"), "+0,\"No error\"\n");
    EXPECT_EQ(query("FUNC?\n"), function);
    // A second run asks again and answers alike.
    EXPECT_EQ(query("*TST?\n"), fails ? "1\n" : "0\n");
}

INSTANTIATE_TEST_SUITE_P(PassingOrFailingStep, SelfTestCommand, testing::Values(0, 1, 3));

} // namespace
