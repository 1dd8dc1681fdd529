#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"

#include "MeasurementStatus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace Kestrune;

namespace {

using RangesPointer = std::unique_ptr<DevorizeRanges>;

constexpr uint8_t DCV_202_MV = 14;
constexpr uint8_t DCV_2_V = 15;
constexpr uint8_t DCV_20_V = 16;
constexpr uint8_t DCV_1050_V = 18;

// A DC voltage set after its owner read the pending change of initialisation.
RangesPointer manualDcv()
{
    RangesPointer ranges(Kestrune::dcvRangeFactory());
    ranges->checkPendingDevorizeIndexChange();
    return ranges;
}

} // namespace

TEST(DevorizeRanges, IndexMapping)
{
    RangesPointer const ranges = manualDcv();
    EXPECT_EQ(ranges->devorizeIndexToInguardIndex(DCV_202_MV), 2);
    EXPECT_EQ(ranges->devorizeIndexToInguardIndex(DCV_1050_V), 6);
    EXPECT_EQ(ranges->inguardIndexToDevorizeIndex(6), DCV_1050_V);
    EXPECT_EQ(ranges->inguardIndexToDevorizeIndex(2), DCV_202_MV);
    ranges->setInguardIndex(4);
    EXPECT_EQ(ranges->inguardIndexToDevorizeIndex(), DCV_20_V);
}

TEST(DevorizeRanges, ManualSelectionByMode)
{
    struct Case
    {
        char const* name;
        bool isInguardAuto;
        uint8_t index;
        MRESULT result;
        DevorizeRanges::RANGING_MODE modeAfter;
        bool isPending;
        uint8_t indexAfter;
    };
    Case const cases[] = {
        {"inguard auto, same row", true, DCV_1050_V, MR_PENDING, DevorizeRanges::MANUAL_RANGING, true, DCV_1050_V},
        {"inguard auto, other row", true, DCV_2_V, MR_PENDING, DevorizeRanges::MANUAL_RANGING, true, DCV_2_V},
        {"manual, same row", false, DCV_1050_V, MR_NO_CHANGE, DevorizeRanges::MANUAL_RANGING, false, DCV_1050_V},
        {"manual, other row", false, DCV_2_V, MR_PENDING, DevorizeRanges::MANUAL_RANGING, true, DCV_2_V},
    };
    for (Case const& c : cases) {
        RangesPointer const ranges = manualDcv();
        if (c.isInguardAuto) {
            ASSERT_EQ(ranges->enableInguardAutoRanging(), MR_PENDING);
            ranges->checkPendingDevorizeIndexChange();
        }
        EXPECT_EQ(ranges->setRangeFromDevorizeIndex(c.index), c.result) << c.name;
        EXPECT_EQ(ranges->autoRanging(), c.modeAfter) << c.name;
        EXPECT_EQ(ranges->devorizeIndex(), c.indexAfter) << c.name;
        EXPECT_EQ(ranges->checkPendingDevorizeIndexChange(), c.isPending) << c.name;
    }

    // In devorize auto-ranging the readings choose the row.
    RangesPointer const frequency(Kestrune::frequencyRangeFactory());
    ASSERT_TRUE(frequency->isDevorizeAutoRangingActive());
    EXPECT_EQ(frequency->setRangeFromDevorizeIndex(20), MR_NO_CHANGE);
    EXPECT_EQ(frequency->devorizeIndex(), 15);
    EXPECT_FALSE(frequency->checkPendingDevorizeIndexChange());
}

TEST(DevorizeRanges, SelectionMovesThePrefix)
{
    RangesPointer const ranges = manualDcv();
    EXPECT_EQ(ranges->unit().prefix(), NumericUnit::NO_PREFIX);
    ranges->setRangeFromDevorizeIndex(DCV_202_MV);
    EXPECT_EQ(ranges->unit().prefix(), NumericUnit::MILLI);
    EXPECT_EQ(ranges->prefix(), NumericUnit::MILLI);
    EXPECT_EQ(ranges->setMaximumRange(), MR_PENDING);
    EXPECT_EQ(ranges->unit().prefix(), NumericUnit::NO_PREFIX);
    EXPECT_EQ(ranges->setMinimumRange(), MR_PENDING);
    EXPECT_EQ(ranges->devorizeIndex(), DCV_202_MV);
    ranges->setDevorizeIndex(DCV_20_V);
    EXPECT_EQ(ranges->unit().prefix(), NumericUnit::NO_PREFIX);
    EXPECT_EQ(ranges->autoRanging(), DevorizeRanges::MANUAL_RANGING);
}

TEST(DevorizeRanges, InguardAutoRangingSwitch)
{
    RangesPointer const ranges = manualDcv();
    EXPECT_EQ(ranges->disableInguardAutoRanging(), MR_NO_CHANGE);
    EXPECT_EQ(ranges->setInguardAutoRanging(true), MR_PENDING);
    EXPECT_TRUE(ranges->isInguardAutoRangingActive());
    EXPECT_TRUE(ranges->checkPendingDevorizeIndexChange());
    EXPECT_EQ(ranges->enableInguardAutoRanging(), MR_NO_CHANGE);
    EXPECT_EQ(ranges->setInguardAutoRanging(false), MR_PENDING);
    EXPECT_EQ(ranges->autoRanging(), DevorizeRanges::MANUAL_RANGING);

    RangesPointer const frequency(Kestrune::frequencyRangeFactory());
    EXPECT_EQ(frequency->disableInguardAutoRanging(), MR_NO_CHANGE);
    EXPECT_TRUE(frequency->isDevorizeAutoRangingActive());

    RangesPointer const digitize(Kestrune::digitizeVoltageRangeFactory());
    EXPECT_EQ(digitize->setInguardAutoRanging(true), MR_AUTO_RANGING_NOT_SUPPORTED);
    EXPECT_EQ(digitize->autoRanging(), DevorizeRanges::MANUAL_RANGING);
}

TEST(DevorizeRanges, DefaultRange)
{
    RangesPointer ranges = manualDcv();
    EXPECT_EQ(ranges->setDefaultRange(false), MR_NO_CHANGE);
    EXPECT_EQ(ranges->setDefaultRange(true), MR_PENDING);
    EXPECT_TRUE(ranges->isInguardAutoRangingActive());

    ranges = manualDcv();
    ranges->setRangeFromDevorizeIndex(DCV_2_V);
    EXPECT_EQ(ranges->setDefaultRange(true), MR_PENDING);
    EXPECT_EQ(ranges->devorizeIndex(), DCV_1050_V);
    EXPECT_TRUE(ranges->isInguardAutoRangingActive());

    // Without support the flag is ignored.
    RangesPointer const digitize(Kestrune::digitizeVoltageRangeFactory());
    EXPECT_EQ(digitize->setDefaultRange(true), MR_NO_CHANGE);
    EXPECT_EQ(digitize->autoRanging(), DevorizeRanges::MANUAL_RANGING);
}

TEST(DevorizeRanges, FindRowForValue)
{
    struct Case
    {
        double value;
        uint8_t index;
    };
    Case const cases[] = {
        {0.0, DCV_202_MV},
        {0.202, DCV_202_MV},
        {0.2021, DCV_2_V},
        {-5.0, DCV_20_V},
        {202.0, 17},
        {1000.0, DCV_1050_V},
        {1e9, DCV_1050_V},
        {MeasurementStatus::scpiNan(), DCV_1050_V},
    };
    RangesPointer const ranges = manualDcv();
    for (Case const& c : cases)
        EXPECT_EQ(ranges->findDevorizeIndex(c.value), c.index) << c.value;

    uint8_t index = 0;
    EXPECT_EQ(ranges->findDevorizeIndex(index, 500.0), MR_NO_CHANGE);
    EXPECT_EQ(index, DCV_1050_V);
    EXPECT_EQ(ranges->findDevorizeIndex(index, 1.0), MR_PENDING);
    EXPECT_EQ(index, DCV_2_V);

    EXPECT_EQ(ranges->setRangeFromValue(1.0), MR_PENDING);
    EXPECT_EQ(ranges->devorizeIndex(), DCV_2_V);
}

TEST(DevorizeRanges, DevorizeAutoRangingFollowsEveryReading)
{
    struct Case
    {
        double reading;
        uint8_t index;
    };
    // 1.212 Hz ... 121.2 MHz: the smallest row that holds the reading, no hysteresis.
    Case const cases[] = {
        {1.0, 15},
        {1.212, 15},
        {1.2121, 16},
        {-50.0, 17},
        {1e6, 21},
        {5.0, 16},
        {MeasurementStatus::scpiOverRange(), 16},
        {MeasurementStatus::scpiNan(), 16},
        {1e12, 23},
        {0.0, 15},
    };
    RangesPointer const ranges(Kestrune::frequencyRangeFactory());
    for (Case const& c : cases) {
        ranges->devorizeAutoRange(c.reading);
        EXPECT_EQ(ranges->devorizeIndex(), c.index) << c.reading;
    }
    ranges->devorizeAutoRange(1e6);
    EXPECT_EQ(ranges->unit().prefix(), NumericUnit::MEGA);
    EXPECT_FALSE(ranges->checkPendingDevorizeIndexChange());

    ranges->devorizeAutoRange(1.0, 18);
    EXPECT_EQ(ranges->devorizeIndex(), 18);
    ranges->devorizeAutoRange(1e9, 15, 19);
    EXPECT_EQ(ranges->devorizeIndex(), 19);
}

TEST(DevorizeRanges, RangeAndResolutionTogether)
{
    RangesPointer const ranges = manualDcv();
    struct Case
    {
        double range;
        double resolution;
        MRESULT result;
    };
    Case const cases[] = {
        {10.0, 20.0, MR_OUTSIDE_LIMITS},
        {10.0, 0.0, MR_RESOLUTION_TOO_LARGE},
        {10.0, 1e-9, MR_RESOLUTION_TOO_LARGE},
        {10.0, 0.01, MR_RESOLUTION_TOO_SMALL},
        {10.0, -1.0, MR_OUTSIDE_LIMITS},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(ranges->setRangeAndResolution(c.range, c.resolution), c.result) << c.range << " " << c.resolution;
        EXPECT_EQ(ranges->devorizeIndex(), DCV_1050_V);
        EXPECT_EQ(ranges->resolutionAsDigits(), 7);
        EXPECT_FALSE(ranges->checkPendingDevorizeIndexChange());
    }
    EXPECT_EQ(ranges->setRangeAndResolution(10.0, 1e-4), MR_PENDING);
    EXPECT_EQ(ranges->devorizeIndex(), DCV_20_V);
    EXPECT_EQ(ranges->inguardIndex(), 4);
    EXPECT_EQ(ranges->resolutionAsDigits(), 5);
    EXPECT_EQ(ranges->setRangeAndResolution(15.0, 1e-4), MR_NO_CHANGE);
    EXPECT_EQ(ranges->resolutionAsDigits(), 5);
    // 5 / 5e-6 comes out a hair below 1e6 in binary; it still means six digits.
    EXPECT_EQ(ranges->setRangeAndResolution(5.0, 5e-6), MR_NO_CHANGE);
    EXPECT_EQ(ranges->resolutionAsDigits(), 6);
}

TEST(DevorizeRanges, ResolutionDigits)
{
    RangesPointer const ranges = manualDcv();
    EXPECT_EQ(ranges->setResolutionAsDigits(7), MR_NO_CHANGE);
    EXPECT_EQ(ranges->setResolutionAsDigits(3), MR_INV_PARAM);
    EXPECT_EQ(ranges->setResolutionAsDigits(9), MR_INV_PARAM);
    EXPECT_EQ(ranges->setResolutionAsDigits(5), MR_OK);
    EXPECT_EQ(ranges->resolutionAsIndex(), 1);
    EXPECT_EQ(ranges->setHighestResolution(), MR_OK);
    EXPECT_EQ(ranges->resolutionAsDigits(), 8);
    EXPECT_EQ(ranges->setLowestResolution(), MR_OK);
    EXPECT_EQ(ranges->resolutionAsDigits(), 4);
    EXPECT_EQ(ranges->setDefaultResolution(), MR_OK);
    EXPECT_EQ(ranges->resolutionAsDigits(), 7);

    // 1050 V drops three decimal places: factor 1000.
    EXPECT_DOUBLE_EQ(ranges->rangeAsFactor(), 1000.0);
    EXPECT_DOUBLE_EQ(ranges->activeResolutionAsFactor(), 1e-4);
    EXPECT_DOUBLE_EQ(ranges->lowestResolutionAsFactor(), 0.1);
    EXPECT_DOUBLE_EQ(ranges->highestResolutionAsFactor(), 1e-5);
    EXPECT_DOUBLE_EQ(ranges->minimumRangeAsFactor(), 0.1);
    EXPECT_DOUBLE_EQ(ranges->maximumRangeAsFactor(), 1000.0);
    EXPECT_DOUBLE_EQ(ranges->defaultRangeAsFactor(), 1000.0);

    EXPECT_EQ(ranges->setResolutionFromValue(1e-3), MR_OK);
    EXPECT_EQ(ranges->resolutionAsDigits(), 6);
    EXPECT_EQ(ranges->setResolutionFromValue(1e-3), MR_NO_CHANGE);
    EXPECT_EQ(ranges->setResolutionFromValue(1.0), MR_RESOLUTION_TOO_SMALL);
    EXPECT_EQ(ranges->setResolutionFromValue(1e-9), MR_RESOLUTION_TOO_LARGE);
    EXPECT_EQ(ranges->setResolutionFromValue(5000.0), MR_INV_PARAM);
    EXPECT_EQ(ranges->resolutionAsDigits(), 6);

    uint8_t digits = 0;
    EXPECT_EQ(ranges->validateResolutionFactor(digits, DCV_202_MV, 1e-6), MR_OK);
    EXPECT_EQ(digits, 5);
    EXPECT_EQ(ranges->validateResolutionFactor(digits, DCV_202_MV, 1e-3), MR_RESOLUTION_TOO_SMALL);
    EXPECT_EQ(digits, 2);
}

TEST(DevorizeRanges, ResolutionOfARow)
{
    RangesPointer const ranges = manualDcv();
    Resolution const top = ranges->resolution();
    EXPECT_EQ(top.decimalPlaces(), 4);
    EXPECT_EQ(top.unitPrefix(), NumericUnit::NO_PREFIX);
    EXPECT_DOUBLE_EQ(top.fullScaleLimit(), 1050.0);

    Resolution const bottom = ranges->resolution(DCV_202_MV);
    EXPECT_EQ(bottom.decimalPlaces(), 5);
    EXPECT_EQ(bottom.unitPrefix(), NumericUnit::MILLI);
    EXPECT_DOUBLE_EQ(bottom.fullScaleLimit(), 0.202);

    EXPECT_DOUBLE_EQ(ranges->rangeUpperLimit(), 1050.0);
    EXPECT_DOUBLE_EQ(ranges->fullScaleLimit(DCV_2_V), 2.02);
    EXPECT_TRUE(ranges->isOverRange(DCV_2_V, 2.03));
    EXPECT_FALSE(ranges->isOverRange(DCV_2_V, 2.02));
}

TEST(DevorizeRanges, IndexOutsideTheTableGivesNeutralValues)
{
    RangesPointer const ranges = manualDcv();
    uint8_t const outside = 200;
    EXPECT_FALSE(ranges->isOverRange(outside, 1e300));
    EXPECT_EQ(ranges->fullScaleLimit(outside), 0.0);
    EXPECT_EQ(ranges->rangeAsFactor(outside), 0.0);
    EXPECT_EQ(ranges->prefix(outside), NumericUnit::NO_PREFIX);
    Resolution const resolution = ranges->resolution(outside);
    EXPECT_EQ(resolution.decimalPlaces(), Resolution().decimalPlaces());
    EXPECT_TRUE(MeasurementStatus::isScpiNan(resolution.fullScaleLimit()));

    ranges->setDevorizeIndex(outside);
    EXPECT_EQ(ranges->rangeUpperLimit(), 0.0);
    EXPECT_EQ(ranges->activeResolutionAsFactor(), 0.0);
    EXPECT_EQ(ranges->unit().prefix(), NumericUnit::NO_PREFIX);
}

TEST(DevorizeRanges, InitializeRestoresDefaults)
{
    RangesPointer const ranges = manualDcv();
    ranges->setRangeFromDevorizeIndex(DCV_202_MV);
    ranges->setResolutionAsDigits(4);
    ranges->checkPendingDevorizeIndexChange();
    ranges->initialize(false);
    EXPECT_EQ(ranges->devorizeIndex(), DCV_1050_V);
    EXPECT_EQ(ranges->inguardIndex(), 6);
    EXPECT_EQ(ranges->resolutionAsDigits(), 7);
    EXPECT_EQ(ranges->unit().prefix(), NumericUnit::NO_PREFIX);
    EXPECT_EQ(ranges->autoRanging(), DevorizeRanges::MANUAL_RANGING);
    EXPECT_TRUE(ranges->checkPendingDevorizeIndexChange());
    ranges->initialize(true);
    EXPECT_TRUE(ranges->isInguardAutoRangingActive());

    // The inguard's confirmation clears the pending change.
    ranges->setRangeFromInguardIndex(3);
    EXPECT_EQ(ranges->inguardIndex(), 3);
    EXPECT_FALSE(ranges->checkPendingDevorizeIndexChange());
}

TEST(DevorizeRanges, ClonesAndAssignment)
{
    RangesPointer const ranges = manualDcv();
    ranges->setRangeFromDevorizeIndex(DCV_2_V);
    ranges->setResolutionAsDigits(5);
    RangesPointer const clone(ranges->clone());
    EXPECT_FALSE(clone->checkPendingDevorizeIndexChange());
    EXPECT_EQ(clone->devorizeIndex(), DCV_2_V);
    EXPECT_EQ(clone->resolutionAsDigits(), 5);
    EXPECT_EQ(clone->rangeCount(), 34);
    EXPECT_TRUE(ranges->checkPendingDevorizeIndexChange());

    ranges->setRangeFromDevorizeIndex(DCV_20_V);
    *clone = *ranges;
    EXPECT_EQ(clone->devorizeIndex(), DCV_20_V);
    EXPECT_TRUE(clone->checkPendingDevorizeIndexChange());

    // The clone is independent of its source.
    clone->setRangeFromDevorizeIndex(DCV_202_MV);
    EXPECT_EQ(ranges->devorizeIndex(), DCV_20_V);
}

TEST(DevorizeRanges, LimitsShrinkWithTheInput)
{
    RangesPointer const ranges = manualDcv();
    ranges->evaluateRangeLimits(false, DCV_1050_V, DCV_20_V);
    EXPECT_EQ(ranges->maximumDevorizeIndex(), DCV_20_V);
    EXPECT_EQ(ranges->devorizeIndex(), DCV_20_V);
    EXPECT_EQ(ranges->inguardIndex(), 4);
    EXPECT_TRUE(ranges->checkPendingDevorizeIndexChange());
    ranges->evaluateRangeLimits(true, DCV_1050_V, DCV_20_V);
    EXPECT_EQ(ranges->maximumDevorizeIndex(), DCV_1050_V);
    EXPECT_EQ(ranges->devorizeIndex(), DCV_20_V);

    // Inguard auto-ranging is left to the inguard.
    ranges->enableInguardAutoRanging();
    ranges->setRangeFromInguardIndex(6);
    ranges->setDevorizeIndex(DCV_1050_V);
    ranges->evaluateRangeLimits(false, DCV_1050_V, DCV_2_V);
    EXPECT_EQ(ranges->devorizeIndex(), DCV_1050_V);
    EXPECT_TRUE(ranges->isInguardAutoRangingActive());

    ranges->setLimits(DCV_2_V, DCV_20_V);
    ranges->setDefaultDevorizeIndex(DCV_2_V);
    ranges->setInguardRangeOffset(0);
    EXPECT_EQ(ranges->minimumDevorizeIndex(), DCV_2_V);
    EXPECT_EQ(ranges->defaultDevorizeIndex(), DCV_2_V);
    EXPECT_EQ(ranges->devorizeIndexToInguardIndex(DCV_2_V), 1);
}

// A clone is always taken of a consistent set: its prefix matches its row.
TEST(DevorizeRanges, ClonesTakenWhileAnotherThreadSelectsRows)
{
    RangesPointer const ranges = manualDcv();
    std::atomic<bool> isDone{false};
    std::thread selector([&] {
        for (int i = 0; i < 20000; ++i)
            ranges->setRangeFromDevorizeIndex(i % 2 == 0 ? DCV_202_MV : DCV_1050_V);
        isDone = true;
    });
    int inconsistent = 0;
    int clones = 0;
    while (!isDone || clones == 0) {
        RangesPointer const clone(ranges->clone());
        if (clone->unit().prefix() != clone->prefix())
            ++inconsistent;
        ++clones;
    }
    selector.join();
    EXPECT_EQ(inconsistent, 0);
}
