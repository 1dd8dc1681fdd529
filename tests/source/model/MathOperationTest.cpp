/*
 * Drives the math settings through the shared MathOperation and checks three things together: the
 * result code, the stored value and the signal sent. Factors C, M and Z and the two average counts
 * are stored separately from the switches that put them to use, so a value can change while
 * nothing active does. Signal spies on the operation and on FunctionManager show what is passed on
 * and whether a resynchronisation of the inguard is asked for. The later tests cover the reset,
 * remote activation, factors taken from a reading and the defaults under command emulation.
 */
#include "FunctionManagerFixture.h"
#include "FormattedReading.h"
#include "MathOperation.h"
#include "MeasurementStatus.h"
#include "primary/ranges/DevorizeRanges.h"
#include "support/RemoteEmulation.h"

#include <QSignalSpy>

using namespace Kestrune;
using Testing::FunctionManagerTest;

namespace {

// Looks the instance up on each call, so no pointer is kept from one test to the next.
MathOperation* math()
{
    return MathOperation::instance();
}

} // namespace

TEST_F(FunctionManagerTest, MathStartsWithItsPowerOnDefaults)
{
    EXPECT_FALSE(math()->isActivated());
    EXPECT_FALSE(math()->isAnyParameterActivated());
    // C at 0 and M and Z at 1 are the same neutral values that go out for a factor that is
    // switched off.
    EXPECT_EQ(math()->parameterCValue(), 0.0);
    EXPECT_EQ(math()->parameterMValue(), 1.0);
    EXPECT_EQ(math()->parameterZValue(), 1.0);
    EXPECT_EQ(math()->mathAverageType(), MathOperation::ROLLING);
    EXPECT_TRUE(math()->isRollingAverage());
    EXPECT_EQ(math()->rollingAverageCount(), 16u);
    EXPECT_EQ(math()->blockAverageCount(), 16u);
    EXPECT_EQ(math()->mathReference(), MathOperation::DB_UNITY);
    EXPECT_TRUE(math()->isSupported());
}

TEST_F(FunctionManagerTest, MathFactorsAreValidatedAndSentAsEffectiveValues)
{
    QSignalSpy scaling(math(), &MathOperation::mathScalingChanged);
    EXPECT_EQ(math()->setParameterZValue(0.0), MR_OUTSIDE_LIMITS);
    EXPECT_EQ(math()->setParameterCValue(9.9e37), MR_OUTSIDE_LIMITS);
    EXPECT_EQ(math()->setParameterMValue(1.0), MR_NO_CHANGE);
    // Neither a refused value nor an unchanged one may emit, so the count stays 0 after all three
    // calls.
    EXPECT_EQ(scaling.count(), 0);

    // A factor that is switched off goes out as its neutral value.
    EXPECT_EQ(math()->setParameterMValue(2.0), MR_OK);
    // The arguments are M, C, Z and the flag for active scaling. M is stored as 2.0, but its
    // switch is off, so 1.0 is sent.
    ASSERT_EQ(scaling.count(), 1);
    EXPECT_EQ(scaling.last(), (QList<QVariant>{1.0, 0.0, 1.0, false}));

    QSignalSpy activation(math(), &MathOperation::mathActivationChanged);
    QSignalSpy resynch(m_pManager, &FunctionManager::resynchInguard);
    // Switching M on needs no new value: the 2.0 stored earlier now goes out, and the inguard has
    // to resynchronise once.
    EXPECT_EQ(math()->setParameterMActivation(true), MR_OK);
    EXPECT_TRUE(math()->isActivated());
    EXPECT_EQ(activation.count(), 1);
    EXPECT_EQ(resynch.count(), 1);
    EXPECT_EQ(scaling.last(), (QList<QVariant>{2.0, 0.0, 1.0, true}));

    // With the unit conversion on and M off, the flag goes back to false: the unit switch alone
    // does not count as active scaling here.
    math()->setUnitActivation(true);
    math()->setParameterMActivation(false);
    EXPECT_EQ(scaling.last(), (QList<QVariant>{1.0, 0.0, 1.0, false}));
    // C's switch counts the unit conversion as normalising.
    math()->setParameterCValue(0.5);
    math()->setParameterCActivation(true);
    // M still goes out as 1.0, although 2.0 is stored, because only C has been switched on.
    EXPECT_EQ(scaling.last(), (QList<QVariant>{1.0, 0.5, 1.0, true}));
}

TEST_F(FunctionManagerTest, MathAveragingSettings)
{
    QSignalSpy averaging(math(), &MathOperation::mathAveragingChanged);
    QSignalSpy resynch(m_pManager, &FunctionManager::resynchInguard);
    // The accepted counts end at 100000, which is set further down; 100001 and 0 lie just outside.
    EXPECT_EQ(math()->setRollingAverageCount(100001), MR_OUTSIDE_LIMITS);
    EXPECT_EQ(math()->setBlockAverageCount(0), MR_OUTSIDE_LIMITS);
    EXPECT_EQ(math()->setRollingAverageCount(16), MR_NO_CHANGE);
    EXPECT_EQ(averaging.count(), 0);

    // Stored without resynchronisation while no math part is active.
    EXPECT_EQ(math()->setRollingAverageCount(8), MR_NO_CHANGE);
    EXPECT_EQ(math()->rollingAverageCount(), 8u);
    EXPECT_EQ(resynch.count(), 0);
    // Changing the type reports MR_OK even with no math part active, unlike the count above.
    EXPECT_EQ(math()->setMathAverageType(MathOperation::BLOCK), MR_OK);
    EXPECT_EQ(math()->setMathAverageType(MathOperation::BLOCK), MR_NO_CHANGE);

    // The code says MR_NO_CHANGE although math becomes active, so the result alone does not show
    // that the switch moved.
    EXPECT_EQ(math()->setAveragingActivation(true), MR_NO_CHANGE);
    EXPECT_TRUE(math()->isActivated());
    // Drops what the calls above emitted, so the single count below belongs to setAveragingCount.
    resynch.clear();
    // The count goes to the type selected at the moment. That is BLOCK, so the block count becomes
    // 100000 and the rolling count stays 8.
    EXPECT_EQ(math()->setAveragingCount(100000), MR_PENDING);
    EXPECT_EQ(math()->blockAverageCount(), 100000u);
    EXPECT_EQ(math()->averageCount(), 100000u);
    EXPECT_EQ(resynch.count(), 1);
    EXPECT_EQ(math()->setMathAverageType(MathOperation::ROLLING), MR_PENDING);
    // Each type keeps its own count, so going back to ROLLING brings back the 8 set earlier.
    EXPECT_EQ(math()->averageCount(), 8u);

    // The signal carries the averaging switch, the type, the block count and the rolling count, in
    // that order. Both counts travel whichever type is selected.
    QList<QVariant> const last = averaging.last();
    EXPECT_EQ(last.at(0).toBool(), true);
    EXPECT_EQ(last.at(1).value<MathOperation::MATH_AVERAGE_TYPE>(), MathOperation::ROLLING);
    EXPECT_EQ(last.at(2).toUInt(), 100000u);
    EXPECT_EQ(last.at(3).toUInt(), 8u);
}

TEST_F(FunctionManagerTest, MathReferenceAndLabels)
{
    QSignalSpy units(math(), &MathOperation::mathUnitsChanged);
    // The cast forces a value outside the enumeration. It is refused without a signal, which is
    // why one emission is expected after the valid change.
    EXPECT_EQ(math()->setMathReference(MathOperation::MATH_REFERENCE_TYPE(5)), MR_INV_PARAM);
    EXPECT_EQ(math()->setMathReference(MathOperation::DBM_600_OHM), MR_OK);
    EXPECT_EQ(math()->mathReferenceAsIndex(), 3);
    ASSERT_EQ(units.count(), 1);
    EXPECT_EQ(units.last().at(1).value<MathOperation::MATH_REFERENCE_TYPE>(), MathOperation::DBM_600_OHM);

    EXPECT_EQ(MathOperation::convertToStringEnum(MathOperation::PERCENT), STR_PERCENTAGE);
    EXPECT_EQ(MathOperation::convertToStringEnum(MathOperation::DBM_75_OHM), STR_AVERAGE_SHORT_75OHM);
    EXPECT_EQ(MathOperation::convertToStringEnum(MathOperation::DB_UNITY), STR_AVERAGE_SHORT_UNITY);
    // The function is overloaded on the enumeration type, so the cast picks the reference labels,
    // and an unknown reference gives STR_NULL.
    EXPECT_EQ(MathOperation::convertToStringEnum(MathOperation::MATH_REFERENCE_TYPE(7)), STR_NULL);
    EXPECT_EQ(MathOperation::convertToStringEnum(MathOperation::ROLLING), STR_MATH_ROLLING_AVERAGE);
    EXPECT_EQ(MathOperation::convertToStringEnum(MathOperation::BLOCK), STR_MATH_BLOCK_AVERAGE);
}

TEST_F(FunctionManagerTest, MathResetKeepsOnlyAveraging)
{
    math()->setParameterMValue(3.0);
    math()->setParameterMActivation(true);
    math()->setUnitActivation(true);
    math()->setAveragingActivation(true);
    // The spies start after the set-up calls, so they hold the reset's own emissions.
    QSignalSpy scaling(math(), &MathOperation::mathScalingChanged);
    QSignalSpy resynch(m_pManager, &FunctionManager::resynchInguard);

    // Averaging survives the reset and is still running, so the result is MR_PENDING; the same
    // call gives MR_OK once averaging is off.
    EXPECT_EQ(math()->resetFactors(true), MR_PENDING);
    EXPECT_FALSE(math()->isActivated());
    EXPECT_FALSE(math()->isParameterMActivated());
    EXPECT_FALSE(math()->isParameterUnitActivated());
    EXPECT_TRUE(math()->isAveragingActivated());
    EXPECT_EQ(math()->parameterMValue(), 1.0);
    EXPECT_GE(resynch.count(), 1);
    // The queue is told, so old factors cannot come back with averaging.
    ASSERT_EQ(scaling.count(), 1);
    EXPECT_EQ(scaling.last(), (QList<QVariant>{1.0, 0.0, 1.0, false}));

    // Clearing is pending only with true passed while averaging is on; with false it finishes at
    // once.
    EXPECT_EQ(math()->clearMeasurements(true), MR_PENDING);
    EXPECT_EQ(math()->clearMeasurements(false), MR_OK);
    math()->setAveragingActivation(false);
    EXPECT_EQ(math()->resetFactors(true), MR_OK);
    EXPECT_EQ(math()->clearMeasurements(true), MR_OK);
}

TEST_F(FunctionManagerTest, MathRemoteActivationNeedsAFunctionWithMath)
{
    EXPECT_EQ(math()->setRemoteActivation(true), MR_OK);
    EXPECT_EQ(math()->setRemoteActivation(true), MR_NO_CHANGE);
    EXPECT_TRUE(math()->isActivated());
    // Math must be off before the function changes, or the check that the refused activation left
    // it off would prove nothing.
    math()->setRemoteActivation(false);

    changeAndConfirm([this] { return m_pManager->setDigitize(); }, FunctionManager::FN_DIGITIZE);
    EXPECT_EQ(math()->setRemoteActivation(true), MathOperation::MR_MATH_NOT_AVAILABLE);
    EXPECT_FALSE(math()->isActivated());
    EXPECT_FALSE(math()->isSupported());
}

TEST_F(FunctionManagerTest, MathFactorsFromTheReadingShown)
{
    PrimaryOperation* dcv = m_pManager->activePrimaryOperation();
    ASSERT_NE(dcv, nullptr);
    FormattedReading* reading = dcv->primaryReading();
    ASSERT_NE(reading, nullptr);
    // The range the reading already has goes back in with each value, so only the value differs
    // between the steps.
    const uint8_t range = reading->ranges()->devorizeIndex();

    reading->displayMeasurement(3.5, range);
    EXPECT_EQ(math()->lastMeasurement(), 3.5);
    EXPECT_EQ(math()->setParameterCFromReading(), MR_OK);
    EXPECT_EQ(math()->parameterCValue(), 3.5);
    EXPECT_EQ(math()->setParameterZFromReading(), MR_OK);
    EXPECT_EQ(math()->parameterZValue(), 3.5);

    // A zero divisor and an overload are refused; the factors stay.
    reading->displayMeasurement(0.0, range);
    EXPECT_EQ(math()->setParameterZFromReading(), MR_OUTSIDE_LIMITS);
    EXPECT_EQ(math()->parameterZValue(), 3.5);
    reading->displayMeasurement(MeasurementStatus::scpiOverRange(), range);
    EXPECT_EQ(math()->setParameterCFromReading(), MR_OUTSIDE_LIMITS);
    EXPECT_EQ(math()->parameterCValue(), 3.5);
}

TEST_F(FunctionManagerTest, MathAverageCountsFollowThe4470CommandSetInRemote)
{
    const struct
    {
        RemotePorts::REMOTE_EMULATION emulation;
        bool isRemote;
        // Expected for both the rolling and the block count.
        unsigned count;
    } cases[] = {
        {RemotePorts::EMULATION_4470, true, 4},
        {RemotePorts::EMULATION_4470, false, 16},
        {RemotePorts::EMULATION_3458, true, 16},
    };
    for (auto const& row : cases) {
        // The emulation and the remote state make one number, so the two 4470 rows differ in their
        // last digit.
        SCOPED_TRACE(int(row.emulation) * 10 + int(row.isRemote));
        Testing::RemoteEmulation emulation(row.emulation);
        m_pManager->performRemoteChange(row.isRemote, false);
        // Comes after the emulation and the remote state are in place, because the default count
        // depends on both: 4 for the 4470 in remote, 16 for the same emulation in local.
        math()->setPowerCycleDefaults(false);
        EXPECT_EQ(math()->rollingAverageCount(), row.count);
        EXPECT_EQ(math()->blockAverageCount(), row.count);
        // Returns to local while this row's emulation object still exists, so the next row starts
        // from local.
        m_pManager->performRemoteChange(false, false);
    }
}
