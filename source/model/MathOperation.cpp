/*
 * Changes the math settings and announces each group of them by signal. The setters for the C, M,
 * Z, unit and averaging switches store their flag, then derive the overall switch through
 * isAnyParameterActivated() and setActivation(), which asks the function manager to resynchronise
 * the inguard when that switch flips. Factor values, switches and counts pass through the shared
 * helpers setFactor(), setActivationFlag() and setCount(), which keep quiet when nothing changes.
 * The paths that resynchronise or ask for the active function use m_pFunctionManager directly, so
 * it must be set before they run.
 */
#include "MathOperation.h"

#include "FormattedReading.h"
#include "MathHelpers.h"
#include "MeasurementStatus.h"
#include "QueuedType.h"
#include "primary/PrimaryOperation.h"

namespace Kestrune {

MathOperation::MathOperation()
    : SecondaryOperation(FunctionManager::SUB_FN_MATH)
{
    // The settings travel to the I/O thread in queued signals.
    registerQueuedType<MATH_AVERAGE_TYPE>("Kestrune::MathOperation::MATH_AVERAGE_TYPE");
    // The registered name is the qualified spelling used in the mathUnitsChanged() declaration,
    // because Qt can look up the type of a queued argument by that name.
    registerQueuedType<MATH_REFERENCE_TYPE>("Kestrune::MathOperation::MATH_REFERENCE_TYPE");
}

MathOperation::~MathOperation() = default;

MathOperation* MathOperation::instance()
{
    return fromManager<MathOperation>(FunctionManager::SUB_FN_MATH);
}

// Without a reading lastMeasurement() supplies the SCPI not-a-number value, which then meets the
// same check in setFactor() as a value entered by the user.
MRESULT MathOperation::setParameterCFromReading()
{
    return setParameterCValue(lastMeasurement());
}

MRESULT MathOperation::setParameterZFromReading()
{
    return setParameterZValue(lastMeasurement());
}

void MathOperation::initialize()
{
    setPowerCycleDefaults(false);
}

// The setters do the work, so listeners hear of each setting that really changes. The first
// setActivation(false) covers an overall switch that was turned on with no part active. Later flag
// changes derive it again from the flags still set, and it ends off because the last flag to drop
// leaves none.
void MathOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    SecondaryOperation::setPowerCycleDefaults(enableAutoRanging);
    setActivation(false);
    setAveragingActivation(false);
    setMathAverageType(ROLLING);
    setRollingAverageCount(DEFAULT_AVERAGE_COUNT);
    setBlockAverageCount(DEFAULT_AVERAGE_COUNT);
    setMathReference(DB_UNITY);
    setUnitActivation(false);
    setParameterCActivation(false);
    setParameterMActivation(false);
    setParameterZActivation(false);
    setParameterCValue(DEFAULT_PARAMETER_C_VALUE);
    setParameterMValue(DEFAULT_PARAMETER_M_VALUE);
    setParameterZValue(DEFAULT_PARAMETER_Z_VALUE);
    // The 4470A's command set averages four readings.
    if (PrimaryOperation::isIn4470Remote()) {
        // Must follow the general defaults, which have just set both counts to 16.
        setRollingAverageCount(EMULATION_4470_AVERAGE_COUNT);
        setBlockAverageCount(EMULATION_4470_AVERAGE_COUNT);
    }
}

double MathOperation::lastMeasurement() const
{
    PrimaryOperation const* pOperation =
        m_pFunctionManager != nullptr ? m_pFunctionManager->activePrimaryOperation() : nullptr;
    FormattedReading const* pReading = pOperation != nullptr ? pOperation->primaryReading() : nullptr;
    return pReading != nullptr ? pReading->measurement() : MeasurementStatus::scpiNan();
}

// Repeats the current state without a change, so that a view can catch up.
void MathOperation::updateUserInterface()
{
    emit mathActivationChanged(m_isActivated);
}

void MathOperation::emitScaling(bool isNormalized)
{
    // A factor that is switched off goes out as its neutral value while the stored one is kept.
    // With M = 2 and Z = 4 on and C = 3 off, the signal carries 2, 0 and 4, so a reading of 10
    // becomes (20 - 0) / 4 = 5.
    emit mathScalingChanged(m_isMActivated ? m_m : 1.0, m_isCActivated ? m_c : 0.0, m_isZActivated ? m_z : 1.0,
        isNormalized);
}

void MathOperation::emitAveraging()
{
    emit mathAveragingChanged(m_isAveragingActivated, m_averageType, m_blockAverageCount, m_rollingAverageCount);
}

// The caller judges validity because the rule differs by factor. A refused value leaves the factor
// and the listeners untouched, and one approximately equal to the stored value is dropped without
// a signal.
MRESULT MathOperation::setFactor(double& factor, double value, bool isValid)
{
    if (!isValid)
        return MR_OUTSIDE_LIMITS;
    if (MathHelpers::approximatelyEqual(factor, value))
        return MR_NO_CHANGE;
    factor = value;
    emitScaling(m_isZActivated || m_isMActivated);
    return MR_OK;
}

MRESULT MathOperation::setParameterCValue(double value)
{
    return setFactor(m_c, value, MeasurementStatus::isNotInfinite(value));
}

MRESULT MathOperation::setParameterMValue(double value)
{
    return setFactor(m_m, value, MeasurementStatus::isNotInfinite(value));
}

MRESULT MathOperation::setParameterZValue(double value)
{
    // Z is the divisor, so zero is refused here although C and M accept it.
    return setFactor(m_z, value, MeasurementStatus::isNotInfiniteOrZero(value));
}

MRESULT MathOperation::setActivationFlag(bool& flag, bool isActivated, bool isUnitNormalizing)
{
    if (flag != isActivated) {
        // The flag has to be stored before the next line, since isAnyParameterActivated() reads
        // it.
        flag = isActivated;
        setActivation(isAnyParameterActivated());
        // The C switch alone passes isUnitNormalizing as true: with the unit conversion on and M
        // and Z off, toggling C announces true.
        emitScaling(m_isZActivated || m_isMActivated || (isUnitNormalizing && m_isUnitActivated));
    }
    return MR_OK;
}

MRESULT MathOperation::setParameterCActivation(bool isActivated)
{
    return setActivationFlag(m_isCActivated, isActivated, true);
}

MRESULT MathOperation::setParameterMActivation(bool isActivated)
{
    return setActivationFlag(m_isMActivated, isActivated, false);
}

MRESULT MathOperation::setParameterZActivation(bool isActivated)
{
    return setActivationFlag(m_isZActivated, isActivated, false);
}

MRESULT MathOperation::setUnitActivation(bool isActivated)
{
    if (m_isUnitActivated != isActivated) {
        m_isUnitActivated = isActivated;
        setActivation(isAnyParameterActivated());
        emit mathUnitsChanged(m_isUnitActivated, m_reference);
    }
    return MR_OK;
}

MRESULT MathOperation::setMathReference(MATH_REFERENCE_TYPE reference)
{
    // The bounds rely on PERCENT and DB_UNITY being the lowest and highest values of the enum.
    if (reference < PERCENT || reference > DB_UNITY)
        return MR_INV_PARAM;
    if (m_reference != reference) {
        m_reference = reference;
        emit mathUnitsChanged(m_isUnitActivated, m_reference);
        emit mathOperationChanged();
    }
    return MR_OK;
}

MRESULT MathOperation::setAveragingActivation(bool isActivated)
{
    if (m_isAveragingActivated != isActivated) {
        m_isAveragingActivated = isActivated;
        setActivation(isAnyParameterActivated());
        emitAveraging();
    }
    return MR_NO_CHANGE;
}

bool MathOperation::resynchroniseIfActive()
{
    // Looks at the part switches and not at m_isActivated, so a part that is on counts even while
    // the overall switch is off.
    if (!isAnyParameterActivated())
        return false;
    emit m_pFunctionManager->resynchInguard();
    return true;
}

MRESULT MathOperation::setMathAverageType(MATH_AVERAGE_TYPE type)
{
    if (m_averageType == type)
        return MR_NO_CHANGE;
    // The new type is announced before the resynchronisation is requested; MR_PENDING tells the
    // caller that one was.
    m_averageType = type;
    emitAveraging();
    return resynchroniseIfActive() ? MR_PENDING : MR_OK;
}

MRESULT MathOperation::setCount(unsigned& count, unsigned value)
{
    if (count == value)
        return MR_NO_CHANGE;
    // Both limits are themselves allowed: 1 and 100000 pass, while 0 and 100001 leave the count as
    // it was.
    if (value < MINIMUM_AVERAGE_COUNT || value > MAXIMUM_AVERAGE_COUNT)
        return MR_OUTSIDE_LIMITS;
    count = value;
    emitAveraging();
    bool const isResynchronised = resynchroniseIfActive();
    emit mathOperationChanged();
    return isResynchronised ? MR_PENDING : MR_NO_CHANGE;
}

MRESULT MathOperation::setRollingAverageCount(unsigned count)
{
    return setCount(m_rollingAverageCount, count);
}

MRESULT MathOperation::setBlockAverageCount(unsigned count)
{
    return setCount(m_blockAverageCount, count);
}

MRESULT MathOperation::setAveragingCount(unsigned count)
{
    // Writes only the count of the current averaging type, so the other type keeps its own.
    return isRollingAverage() ? setRollingAverageCount(count) : setBlockAverageCount(count);
}

void MathOperation::setActivation(bool isActivated)
{
    if (m_isActivated != isActivated) {
        m_isActivated = isActivated;
        emit mathActivationChanged(m_isActivated);
        emit m_pFunctionManager->resynchInguard();
    }
    // Sent even when the overall switch stays put: turning Z on while C is already on changes a
    // part but not m_isActivated, and listeners still need to know.
    emit mathOperationChanged();
}

// Sets the overall switch directly, without looking at the parts or requesting a
// resynchronisation. While math is unavailable even a request to switch off is refused.
MRESULT MathOperation::setRemoteActivation(bool isActivated)
{
    if (!m_pFunctionManager->isMathAvailable())
        return MR_MATH_NOT_AVAILABLE;
    if (m_isActivated == isActivated)
        return MR_NO_CHANGE;
    m_isActivated = isActivated;
    emit mathOperationChanged();
    emit mathActivationChanged(m_isActivated);
    return MR_OK;
}

MRESULT MathOperation::resetFactors(bool isResynchronised)
{
    // The fields are written directly, so the whole reset goes out as one scaling signal instead
    // of one for each setter. The averaging switch, type and counts are left alone.
    m_isUnitActivated = false;
    m_isCActivated = false;
    m_isMActivated = false;
    m_isZActivated = false;
    m_reference = DB_UNITY;
    m_c = DEFAULT_PARAMETER_C_VALUE;
    m_m = DEFAULT_PARAMETER_M_VALUE;
    m_z = DEFAULT_PARAMETER_Z_VALUE;
    // The queue must drop the old factors too, or they would return with averaging.
    emitScaling(false);
    emit mathUnitsChanged(m_isUnitActivated, m_reference);
    // The other four flags were cleared above, so this can be true only through averaging.
    bool const isAveraging = isAnyParameterActivated();
    setActivation(false);
    MRESULT result = MR_OK;
    if (isResynchronised && isAveraging) {
        emit m_pFunctionManager->resynchInguard();
        result = MR_PENDING;
    }
    emit mathOperationChanged();
    return result;
}

MRESULT MathOperation::clearMeasurements(bool isResynchronised)
{
    // Nothing is erased in this object; the clearing is left to the resynchronisation, which is
    // requested only while some part is active.
    if (isResynchronised && isAnyParameterActivated()) {
        emit m_pFunctionManager->resynchInguard();
        return MR_PENDING;
    }
    return MR_OK;
}

unsigned MathOperation::averageCount() const
{
    return isRollingAverage() ? m_rollingAverageCount : m_blockAverageCount;
}

bool MathOperation::isAnyParameterActivated() const
{
    return m_isAveragingActivated || m_isCActivated || m_isMActivated || m_isZActivated || m_isUnitActivated;
}

bool MathOperation::isSupported() const
{
    // Functions not named here, including those added later, count as supporting math.
    switch (m_pFunctionManager->activePrimaryFunction()) {
    case FunctionManager::FN_DIGITIZE:
    case FunctionManager::FN_RF_POWER:
    case FunctionManager::FN_ADJUST:
    case FunctionManager::FN_SELF_TEST:
        return false;
    default:
        return true;
    }
}

INTERNATIONAL_STRING MathOperation::convertToStringEnum(MATH_REFERENCE_TYPE reference)
{
    // Indexed by the enum value, so the order must follow MATH_REFERENCE_TYPE: DBM_75_OHM is 2 and
    // picks STR_AVERAGE_SHORT_75OHM. The range check below keeps the index within the table.
    static constexpr INTERNATIONAL_STRING LABELS[] = {STR_PERCENTAGE, STR_AVERAGE_SHORT_50OHM,
        STR_AVERAGE_SHORT_75OHM, STR_AVERAGE_SHORT_600OHM, STR_AVERAGE_SHORT_UNITY};
    if (reference < PERCENT || reference > DB_UNITY)
        return STR_NULL;
    return LABELS[reference];
}

INTERNATIONAL_STRING MathOperation::convertToStringEnum(MATH_AVERAGE_TYPE type)
{
    return type == ROLLING ? STR_MATH_ROLLING_AVERAGE : STR_MATH_BLOCK_AVERAGE;
}

} // namespace Kestrune
