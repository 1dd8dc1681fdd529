#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"

#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace Kestrune;

namespace {

using RangesPointer = std::unique_ptr<DevorizeRanges>;
using Factory = DevorizeRanges* (*)();

// Stands for the model's top current row.
constexpr uint8_t TOP = 0xFF;

struct Expected
{
    char const* name;
    Factory factory;
    uint8_t rows;
    bool isInguardAutoRangingSupported;
    uint8_t defaultIndex, minimumIndex, maximumIndex;
    double minimumFullScale, maximumFullScale;
    uint8_t inguardRangeOffset;
    NumericUnit::UNIT_TYPE unit;
    bool isEngineering;
    uint8_t defaultDigits, lowestDigits, highestDigits;
    DevorizeRanges::RANGING_MODE mode;
    bool isInitialized;
};

constexpr auto MANUAL = DevorizeRanges::MANUAL_RANGING;
constexpr auto AUTO = DevorizeRanges::DEVORIZE_AUTO_RANGING;

#define FACTORY(name) #name, Kestrune::name

// clang-format off
std::vector<Expected> const FACTORIES = {
    {FACTORY(dcvRangeFactory),             34, true,  18, 14, 18,   0.202, 1050,      1, NumericUnit::VOLTS_DC, false, 7, 4, 8, MANUAL, true},
    {FACTORY(dcvAdjustmentRangeFactory),   34, false, 18, 13, 18,   0.0202, 1050,     0, NumericUnit::VOLTS_DC, false, 7, 7, 7, MANUAL, true},
    {FACTORY(digitizeVoltageRangeFactory), 34, false, 18, 14, 18,   0.202, 1050,      1, NumericUnit::VOLTS_DC, false, 6, 6, 6, MANUAL, true},
    {FACTORY(dciShuntVoltageRangeFactory), 34, true,  15, 14, 16,   0.202, 20.2,      1, NumericUnit::VOLTS_DC, false, 6, 4, 7, MANUAL, true},
    {FACTORY(acvRangeFactory),             34, true,  18, 13, 18,   0.01212, 1050,    0, NumericUnit::VOLTS_RMS, false, 6, 4, 7, MANUAL, true},
    {FACTORY(acvCrestFactorRangeFactory),  34, true,  15, 15, 17,   1.212, 121.2,     0, NumericUnit::NONE, false, 6, 4, 7, AUTO, true},
    {FACTORY(counterVoltageRangeFactory),  34, false, 18, 13, 18,   0.01212, 1050,    0, NumericUnit::VOLTS_RMS, false, 6, 6, 6, MANUAL, true},
    {FACTORY(aciShuntVoltageRangeFactory), 34, true,  15, 13, 16,   0.01212, 12.12,   0, NumericUnit::VOLTS_RMS, false, 6, 4, 7, MANUAL, true},
    {FACTORY(dciRangeFactory),             34, true,  TOP, 10, TOP, 20.2e-6, 0,       0, NumericUnit::AMPS_DC, false, 7, 4, 7, MANUAL, true},
    {FACTORY(aciRangeFactory),             34, true,  TOP, 10, TOP, 20.2e-6, 0,       0, NumericUnit::AMPS_RMS, false, 6, 4, 7, MANUAL, true},
    {FACTORY(digitizeCurrentRangeFactory), 34, false, TOP, 10, TOP, 20.2e-6, 0,       0, NumericUnit::AMPS_DC, false, 6, 6, 6, MANUAL, true},
    {FACTORY(counterCurrentRangeFactory),  34, false, TOP, 10, TOP, 20.2e-6, 0,       0, NumericUnit::AMPS_DC, false, 7, 4, 7, MANUAL, true},
    {FACTORY(aciCrestFactorRangeFactory),  34, true,  15, 15, 18,   2.02, 202,        0, NumericUnit::NONE, false, 6, 4, 7, AUTO, false},
    {FACTORY(dciShuntRangeFactory),         8, false,  3, 0, 7,     2.02e-3, 20200,   0, NumericUnit::AMPS_DC, false, 6, 4, 7, MANUAL, true},
    {FACTORY(aciShuntRangeFactory),         8, false,  3, 0, 7,     2.02e-3, 20200,   0, NumericUnit::AMPS_RMS, false, 6, 4, 7, MANUAL, true},
    {FACTORY(powerUncertaintyRangeFactory), 1, false,  0, 0, 0,     999999, 999999,   0, NumericUnit::MICROAMPS_PER_AMP, false, 1, 1, 1, MANUAL, true},
    {FACTORY(capacitanceRangeFactory),     33, true,  12, 6, 14,    2.02e-9, 0.202,   0, NumericUnit::FARADS, false, 5, 4, 5, MANUAL, true},
    {FACTORY(normalOhmsRangeFactory),      33, true,  19, 15, 24,   2.02, 2.02e9,     0, NumericUnit::OHMS, false, 7, 4, 8, MANUAL, true},
    {FACTORY(truOhmsRangeFactory),         33, true,  19, 15, 19,   2.02, 20.2e3,     0, NumericUnit::OHMS, false, 7, 4, 8, MANUAL, true},
    {FACTORY(truOhmsScanRangeFactory),     33, false, 19, 15, 19,   2.02, 20.2e3,     0, NumericUnit::OHMS, false, 7, 4, 8, MANUAL, true},
    {FACTORY(hivOhmsRangeFactory),         33, false, 22, 22, 25,   20.2e6, 20.2e9,   7, NumericUnit::OHMS, false, 7, 4, 8, MANUAL, true},
    {FACTORY(frequencyRangeFactory),       33, true,  15, 15, 23,   1.212, 121.2e6,   0, NumericUnit::HERTZ, false, 6, 5, 8, AUTO, true},
    {FACTORY(counterFrequencyRangeFactory),33, true,  15, 15, 23,   1.212, 121.2e6,   0, NumericUnit::HERTZ, false, 6, 4, 8, AUTO, true},
    {FACTORY(periodRangeFactory),          33, true,  15, 6, 17,    1.212e-9, 121.2,  0, NumericUnit::SECONDS, false, 6, 5, 8, AUTO, true},
    {FACTORY(counterPeriodRangeFactory),   33, true,  15, 6, 17,    1.212e-9, 121.2,  0, NumericUnit::SECONDS, false, 6, 4, 8, AUTO, false},
    {FACTORY(rfSensorWRangeFactory),       33, false, 15, 0, 26,    1.212e-15, 121.2e9, 0, NumericUnit::WATTS, false, 4, 4, 4, AUTO, true},
    {FACTORY(rfSensorVpkpkRangeFactory),   33, false, 15, 9, 20,    1.212e-6, 121.2e3, 0, NumericUnit::VOLTS_PEAK_TO_PEAK, false, 4, 4, 4, AUTO, true},
    {FACTORY(rfSensorVrmsRangeFactory),    33, false, 15, 9, 20,    1.212e-6, 121.2e3, 0, NumericUnit::VOLTS_RMS, false, 4, 4, 4, AUTO, true},
    {FACTORY(rfSensorDbuvRangeFactory),    33, false, 15, 9, 17,    1.212e-6, 121.2,  0, NumericUnit::DBUV, false, 4, 4, 4, AUTO, true},
    {FACTORY(rfSensorDbmRangeFactory),      3, false,  1, 0, 2,     9.9999, 999.99,   0, NumericUnit::DBM, false, 4, 4, 4, AUTO, true},
    {FACTORY(temperatureRangeFactory),      1, false,  0, 0, 0,     9999.999, 9999.999, 0, NumericUnit::CELSIUS, false, 5, 5, 6, MANUAL, true},
    {FACTORY(thermocoupleVoltageRangeFactory), 1, false, 0, 0, 0,   0.202, 0.202,     0, NumericUnit::VOLTS_DC, false, 6, 6, 7, MANUAL, true},
    {FACTORY(prtResistanceRangeFactory),    1, false,  0, 0, 0,     202, 202,         0, NumericUnit::OHMS, false, 6, 6, 7, MANUAL, true},
    {FACTORY(mathEngineeringRangeFactory), 33, false, 15, 0, 32,    9.99e-15, 999.9e15, 0, NumericUnit::NONE, true, 7, 4, 8, AUTO, false},
    {FACTORY(mathPercentageRangeFactory),   4, false,  0, 0, 3,     9.99, 9999.9,     0, NumericUnit::PERCENT, false, 7, 5, 8, MANUAL, true},
    {FACTORY(mathDbRangeFactory),           3, false,  0, 0, 2,     9.99, 999.9,      0, NumericUnit::DECIBEL, false, 5, 4, 6, MANUAL, true},
};
// clang-format on

void expectNear(double actual, double expected, char const* what, char const* name)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-12) << name << ": " << what;
}

class RangeFactoriesTest : public Testing::ModelFixture, public ::testing::WithParamInterface<bool>
{
};

using RangeTables = Testing::ModelFixture;

} // namespace

TEST_P(RangeFactoriesTest, EveryFactoryOnBothModels)
{
    bool const is6170A = GetParam();
    setModel(is6170A);
    uint8_t const top = is6170A ? 17 : 15;
    double const topFullScale = is6170A ? 30.2 : 2.02;

    for (Expected const& e : FACTORIES) {
        RangesPointer const ranges(e.factory());
        bool const isCurrent = e.maximumIndex == TOP;
        uint8_t const defaultIndex = e.defaultIndex == TOP ? top : e.defaultIndex;
        uint8_t const maximumIndex = isCurrent ? top : e.maximumIndex;

        EXPECT_EQ(ranges->rangeCount(), e.rows) << e.name;
        EXPECT_EQ(ranges->isInguardAutoRangingSupported(), e.isInguardAutoRangingSupported) << e.name;
        EXPECT_EQ(ranges->defaultDevorizeIndex(), defaultIndex) << e.name;
        EXPECT_EQ(ranges->minimumDevorizeIndex(), e.minimumIndex) << e.name;
        EXPECT_EQ(ranges->maximumDevorizeIndex(), maximumIndex) << e.name;
        expectNear(ranges->fullScaleLimit(e.minimumIndex), e.minimumFullScale, "bottom range", e.name);
        expectNear(ranges->fullScaleLimit(maximumIndex), isCurrent ? topFullScale : e.maximumFullScale,
            "top range", e.name);
        EXPECT_EQ(ranges->inguardRangeOffset(), e.inguardRangeOffset) << e.name;
        EXPECT_EQ(ranges->unit().type(), e.unit) << e.name;
        EXPECT_EQ(ranges->unit().isEngineering(), e.isEngineering) << e.name;
        EXPECT_EQ(ranges->defaultResolutionAsDigits(), e.defaultDigits) << e.name;
        EXPECT_EQ(ranges->lowestResolutionAsDigits(), e.lowestDigits) << e.name;
        EXPECT_EQ(ranges->highestResolutionAsDigits(), e.highestDigits) << e.name;
        EXPECT_EQ(ranges->resolutionAsDigits(), e.defaultDigits) << e.name;
        EXPECT_EQ(ranges->autoRanging(), e.mode) << e.name;
        if (e.isInitialized) {
            EXPECT_EQ(ranges->devorizeIndex(), defaultIndex) << e.name;
            EXPECT_EQ(ranges->inguardIndex(), ranges->devorizeIndexToInguardIndex(defaultIndex)) << e.name;
            EXPECT_EQ(ranges->unit().prefix(), ranges->prefix(defaultIndex)) << e.name;
            EXPECT_TRUE(ranges->checkPendingDevorizeIndexChange()) << e.name;
        } else {
            EXPECT_EQ(ranges->devorizeIndex(), 0) << e.name;
            EXPECT_EQ(ranges->inguardIndex(), 0) << e.name;
            EXPECT_EQ(ranges->unit().prefix(), NumericUnit::NO_PREFIX) << e.name;
            EXPECT_FALSE(ranges->checkPendingDevorizeIndexChange()) << e.name;
        }
    }
}

TEST_P(RangeFactoriesTest, CurrentRangesEndAtTheModelsTopRange)
{
    bool const is6170A = GetParam();
    setModel(is6170A);
    RangesPointer const ranges(Kestrune::dciRangeFactory());
    EXPECT_EQ(ranges->maximumDevorizeIndex(), is6170A ? 17 : 15);
    EXPECT_EQ(ranges->devorizeIndex(), is6170A ? 17 : 15);
    EXPECT_DOUBLE_EQ(ranges->rangeUpperLimit(), is6170A ? 30.2 : 2.02);
    // The 20.2 A row sits below the 30 A row, which resolves in steps of 30.
    EXPECT_DOUBLE_EQ(ranges->fullScaleLimit(16), 20.2);
    EXPECT_DOUBLE_EQ(ranges->rangeAsFactor(16), 10.0);
    EXPECT_DOUBLE_EQ(ranges->rangeAsFactor(17), 30.0);
    // Beyond the window the top range stays.
    EXPECT_EQ(ranges->setRangeFromValue(25.0), MR_NO_CHANGE);
    EXPECT_EQ(ranges->setRangeFromValue(0.5), is6170A ? MR_PENDING : MR_NO_CHANGE);
    EXPECT_EQ(ranges->devorizeIndex(), 15);
}

INSTANTIATE_TEST_SUITE_P(Models, RangeFactoriesTest, ::testing::Values(false, true),
    [](::testing::TestParamInfo<bool> const& info) { return info.param ? "Model6170A" : "Model6130A"; });

TEST_F(RangeTables, DecadeRowsAndInsertedRows)
{
    struct Table
    {
        char const* name;
        Factory factory;
        double limits[3];
        int insertedAfter;
        double insertedLimit;
        signed char insertedOffset;
    };
    Table const tables[] = {
        {"capacitance", Kestrune::capacitanceRangeFactory, {2.02, 20.2, 202}, -1, 0, 0},
        {"resistance", Kestrune::normalOhmsRangeFactory, {2.02, 20.2, 202}, -1, 0, 0},
        {"frequency", Kestrune::frequencyRangeFactory, {1.212, 12.12, 121.2}, -1, 0, 0},
        {"rf sensor", Kestrune::rfSensorWRangeFactory, {1.212, 12.12, 121.2}, -1, 0, 0},
        {"rf sensor dBuV", Kestrune::rfSensorDbuvRangeFactory, {1.212, 12.12, 121.2}, -1, 0, 0},
        {"math", Kestrune::mathEngineeringRangeFactory, {9.99, 99.9, 999.9}, -1, 0, 0},
        {"dc voltage", Kestrune::dcvRangeFactory, {2.02, 20.2, 202}, 17, 1050, -3},
        {"ac voltage", Kestrune::acvRangeFactory, {1.212, 12.12, 121.2}, 17, 1050, -3},
        {"current", Kestrune::digitizeCurrentRangeFactory, {2.02, 20.2, 202}, 16, 30.2, -1},
    };
    for (Table const& t : tables) {
        RangesPointer const ranges(t.factory());
        int index = 0;
        for (int prefix = NumericUnit::FEMTO; prefix <= NumericUnit::PETA; ++prefix) {
            for (int k = 0; k < 3; ++k, ++index) {
                double const scale = std::pow(10.0, 3 * (prefix - NumericUnit::NO_PREFIX));
                expectNear(ranges->fullScaleLimit(uint8_t(index)), t.limits[k] * scale, "row", t.name);
                EXPECT_EQ(ranges->prefix(uint8_t(index)), prefix) << t.name << " row " << index;
                EXPECT_EQ(ranges->resolution(uint8_t(index)).decimalPlaces(),
                    ranges->resolutionAsDigits() - k) << t.name << " row " << index;
                if (index == t.insertedAfter) {
                    ++index;
                    expectNear(ranges->fullScaleLimit(uint8_t(index)), t.insertedLimit, "inserted row", t.name);
                    EXPECT_EQ(ranges->prefix(uint8_t(index)), NumericUnit::NO_PREFIX) << t.name;
                    EXPECT_EQ(ranges->resolution(uint8_t(index)).decimalPlaces(),
                        ranges->resolutionAsDigits() + t.insertedOffset) << t.name;
                }
            }
        }
        EXPECT_EQ(index, ranges->rangeCount()) << t.name;
    }
}

TEST_F(RangeTables, SmallTables)
{
    struct Row
    {
        Factory factory;
        uint8_t index;
        double fullScale;
        NumericUnit::UNIT_PREFIX prefix;
        signed char offset;
    };
    Row const rows[] = {
        {Kestrune::dciShuntRangeFactory, 0, 2.02e-3, NumericUnit::MILLI, 0},
        {Kestrune::dciShuntRangeFactory, 2, 0.202, NumericUnit::MILLI, -2},
        {Kestrune::dciShuntRangeFactory, 3, 2.02, NumericUnit::NO_PREFIX, 0},
        {Kestrune::dciShuntRangeFactory, 6, 2020, NumericUnit::NO_PREFIX, -3},
        {Kestrune::dciShuntRangeFactory, 7, 20200, NumericUnit::NO_PREFIX, -4},
        {Kestrune::rfSensorDbmRangeFactory, 0, 9.9999, NumericUnit::NO_PREFIX, 0},
        {Kestrune::rfSensorDbmRangeFactory, 2, 999.99, NumericUnit::NO_PREFIX, -2},
        {Kestrune::mathPercentageRangeFactory, 3, 9999.9, NumericUnit::NO_PREFIX, -3},
        {Kestrune::mathDbRangeFactory, 1, 99.9, NumericUnit::NO_PREFIX, -1},
        {Kestrune::temperatureRangeFactory, 0, 9999.999, NumericUnit::NO_PREFIX, -4},
        {Kestrune::thermocoupleVoltageRangeFactory, 0, 0.202, NumericUnit::MILLI, -4},
        {Kestrune::prtResistanceRangeFactory, 0, 202, NumericUnit::NO_PREFIX, -4},
        {Kestrune::powerUncertaintyRangeFactory, 0, 999999, NumericUnit::NO_PREFIX, 0},
    };
    for (Row const& row : rows) {
        RangesPointer const ranges(row.factory());
        expectNear(ranges->fullScaleLimit(row.index), row.fullScale, "row", "small table");
        EXPECT_EQ(ranges->prefix(row.index), row.prefix) << row.fullScale;
        EXPECT_EQ(ranges->resolution(row.index).decimalPlaces(), ranges->resolutionAsDigits() + row.offset)
            << row.fullScale;
    }
}

TEST_F(RangeTables, InguardNumbering)
{
    RangesPointer const dcv(Kestrune::dcvRangeFactory());
    EXPECT_EQ(dcv->inguardIndex(), 6);
    EXPECT_EQ(dcv->devorizeIndexToInguardIndex(14), 2);
    RangesPointer const hiv(Kestrune::hivOhmsRangeFactory());
    EXPECT_EQ(hiv->inguardIndex(), 8);
}
