#include "HighSpeed.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <stdexcept>

using Kestrune::HighSpeed;

namespace {

HighSpeed::HIGHSPEED_FLAG flag(int bit)
{
    return HighSpeed::HIGHSPEED_FLAG(bit);
}

// Every condition but `missing` allows the mode; nothing is asserted here.
void allowAllBut(HighSpeed& gate, int missing)
{
    for (int bit = 0; bit < int(HighSpeed::FLAG_COUNT); ++bit)
        gate.set(flag(bit), bit != missing);
}

struct Step
{
    int bit;
    bool value;
    bool activatedAfter;
    bool emits;
};

struct Scenario
{
    char const* name;
    int missing; // the one condition left out before the steps
    std::vector<Step> steps;
};

void PrintTo(Scenario const& scenario, std::ostream* out)
{
    *out << scenario.name;
}

class HighSpeedConditions : public ::testing::TestWithParam<Scenario>
{
};

} // namespace

TEST(HighSpeed, StartsWithOnlyTheFixedConditionAndDefaultFormat)
{
    HighSpeed gate;
    EXPECT_FALSE(gate.isHighSpeedActivated());
    EXPECT_TRUE(gate.is16Bit());
    EXPECT_FALSE(gate.is32Bit());
    EXPECT_TRUE(gate.isLittleEndian());
    EXPECT_FALSE(gate.isBigEndian());

    // Ten settable conditions, bit 4 already set: all ten are needed.
    QSignalSpy spy(&gate, &HighSpeed::highSpeed);
    for (int bit = 1; bit < int(HighSpeed::FLAG_COUNT); ++bit) {
        if (bit == HighSpeed::HS_ALWAYS)
            continue;
        gate.set(flag(bit), true);
    }
    EXPECT_FALSE(gate.isHighSpeedActivated());
    gate.set(HighSpeed::HS_FUNCTION, true);
    EXPECT_TRUE(gate.isHighSpeedActivated());
    EXPECT_EQ(spy.count(), 0);
}

TEST_P(HighSpeedConditions, ActivatesOnlyWithAllElevenAndSignalsChanges)
{
    Scenario const& scenario = GetParam();
    HighSpeed gate;
    allowAllBut(gate, scenario.missing);
    ASSERT_FALSE(gate.isHighSpeedActivated());

    QSignalSpy spy(&gate, &HighSpeed::highSpeed);
    for (Step const& step : scenario.steps) {
        spy.clear();
        gate.set(flag(step.bit), step.value);
        EXPECT_EQ(gate.isHighSpeedActivated(), step.activatedAfter) << "bit " << step.bit;
        ASSERT_EQ(spy.count(), step.emits ? 1 : 0) << "bit " << step.bit;
        if (step.emits) {
            EXPECT_EQ(spy.first().at(0).toBool(), step.activatedAfter);
            EXPECT_TRUE(spy.first().at(1).toBool());
            EXPECT_TRUE(spy.first().at(2).toBool());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gate, HighSpeedConditions,
    ::testing::Values(
        // The function flag changes the state silently; the others announce it.
        Scenario{"FunctionSilent", 0, {{0, true, true, false}, {7, false, false, true}, {7, true, true, true},
                                       {0, false, false, false}}},
        Scenario{"DisplayLast", 7, {{7, true, true, true}, {8, false, false, true}}},
        Scenario{"RemoteLast", 10, {{10, true, true, true}, {10, true, true, false}, {9, false, false, true}}},
        Scenario{"AlreadySetIsQuiet", 3, {{5, true, false, false}, {3, false, false, false},
                                          {3, true, true, true}}},
        Scenario{"AlwaysBitCanBeCleared", 1, {{4, false, false, false}, {1, true, false, false},
                                              {4, true, true, true}}}),
    [](::testing::TestParamInfo<Scenario> const& info) { return std::string(info.param.name); });

TEST(HighSpeed, FormatChangesAreSignalledEvenWhileOff)
{
    HighSpeed gate;
    QSignalSpy spy(&gate, &HighSpeed::highSpeed);

    gate.set16Bit(true);
    gate.setLittleEndian(true);
    EXPECT_EQ(spy.count(), 0);

    gate.set16Bit(false);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(0).at(1).toBool());
    EXPECT_TRUE(spy.at(0).at(2).toBool());
    EXPECT_TRUE(gate.is32Bit());

    gate.setLittleEndian(false);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(spy.at(1).at(2).toBool());
    EXPECT_TRUE(gate.isBigEndian());
}

TEST(HighSpeed, FlagOutsideTheSetThrows)
{
    HighSpeed gate;
    EXPECT_THROW(gate.set(flag(11), true), std::out_of_range);
    EXPECT_FALSE(gate.isHighSpeedActivated());
}

TEST(HighSpeed, DirectReceiverMayReadTheGateBack)
{
    HighSpeed gate;
    allowAllBut(gate, HighSpeed::HS_DISPLAY_OFF);
    bool seen = false;
    QObject::connect(&gate, &HighSpeed::highSpeed, [&](bool enable, bool, bool) {
        seen = enable && gate.isHighSpeedActivated() && gate.is16Bit();
    });
    gate.set(HighSpeed::HS_DISPLAY_OFF, true);
    EXPECT_TRUE(seen);
}
