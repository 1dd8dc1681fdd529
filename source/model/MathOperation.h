/*
 * Holds five part switches (C, M, Z, unit and averaging), the values that go with them, and one
 * overall switch, m_isActivated. Changing a part derives the overall switch anew, whereas
 * setActivation() and setRemoteActivation() set it outright, so the two levels can differ. The
 * scaling, averaging and units signals each carry their complete group of settings, so a receiver
 * on another thread need not call back into this object.
 */
#pragma once

#include "MResult.h"
#include "OwnedView.h"
#include "SecondaryOperation.h"

#include <cstdint>
#include <memory>

namespace Kestrune {

class MathReferenceAdapter;
class MathSetupAdapter;

// The user's math settings: the (M x - C) / Z scaling with a switch for each
// factor, a percent or decibel conversion and block or rolling averaging.
// Each change is announced for the measurement queue, which applies it to the
// readings on the I/O thread.
class MathOperation : public SecondaryOperation
{
    Q_OBJECT
public:
    // Keep the values contiguous from 0: the range checks use the first and last names, and the
    // label table is indexed by value.
    enum MATH_REFERENCE_TYPE {
        PERCENT = 0,
        DBM_50_OHM = 1,
        DBM_75_OHM = 2,
        DBM_600_OHM = 3,
        DB_UNITY = 4,
    };
    Q_ENUM(MATH_REFERENCE_TYPE)

    enum MATH_AVERAGE_TYPE {
        BLOCK = 0,
        ROLLING = 1,
    };
    Q_ENUM(MATH_AVERAGE_TYPE)

    static constexpr double DEFAULT_PARAMETER_C_VALUE = 0.0;
    // With the default factors scaling changes nothing: (1 x - 0) / 1 = x.
    static constexpr double DEFAULT_PARAMETER_M_VALUE = 1.0;
    static constexpr double DEFAULT_PARAMETER_Z_VALUE = 1.0;
    static constexpr unsigned DEFAULT_AVERAGE_COUNT = 16;
    static constexpr unsigned EMULATION_4470_AVERAGE_COUNT = 4;
    static constexpr unsigned MINIMUM_AVERAGE_COUNT = 1;
    static constexpr unsigned MAXIMUM_AVERAGE_COUNT = 100000;
    // Returned by setRemoteActivation() before anything is stored.
    static constexpr MRESULT MR_MATH_NOT_AVAILABLE = -31746;

    MathOperation();
    ~MathOperation() override;

    static MathOperation* instance();

    void initialize() override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    void updateUserInterface() override;

    MRESULT setParameterCValue(double value);
    MRESULT setParameterMValue(double value);
    MRESULT setParameterZValue(double value);
    MRESULT setParameterCActivation(bool isActivated);
    MRESULT setParameterMActivation(bool isActivated);
    MRESULT setParameterZActivation(bool isActivated);
    MRESULT setUnitActivation(bool isActivated);
    MRESULT setMathReference(MATH_REFERENCE_TYPE reference);
    MRESULT setAveragingActivation(bool isActivated);
    MRESULT setMathAverageType(MATH_AVERAGE_TYPE type);
    MRESULT setRollingAverageCount(unsigned count);
    MRESULT setBlockAverageCount(unsigned count);
    MRESULT setAveragingCount(unsigned count);
    void setActivation(bool isActivated);
    MRESULT setRemoteActivation(bool isActivated);
    // The last primary reading of the active function becomes C or Z.
    MRESULT setParameterCFromReading();
    MRESULT setParameterZFromReading();
    // isResynchronised asks for a resynchronisation if averaging is still on after the reset, and
    // the result is then MR_PENDING. With false the result is MR_OK.
    MRESULT resetFactors(bool isResynchronised);
    MRESULT clearMeasurements(bool isResynchronised);

    // The overall switch. It can be on with no part active after setRemoteActivation(true);
    // isAnyParameterActivated() answers for the parts.
    bool isActivated() const { return m_isActivated; }
    bool isParameterCActivated() const { return m_isCActivated; }
    // The stored value whether or not C is switched on; mathScalingChanged() carries the one in
    // effect.
    double parameterCValue() const { return m_c; }
    bool isParameterMActivated() const { return m_isMActivated; }
    double parameterMValue() const { return m_m; }
    bool isParameterZActivated() const { return m_isZActivated; }
    double parameterZValue() const { return m_z; }
    bool isParameterUnitActivated() const { return m_isUnitActivated; }
    MATH_REFERENCE_TYPE mathReference() const { return m_reference; }
    int mathReferenceAsIndex() const { return m_reference; }
    bool isAveragingActivated() const { return m_isAveragingActivated; }
    MATH_AVERAGE_TYPE mathAverageType() const { return m_averageType; }
    bool isRollingAverage() const { return m_averageType == ROLLING; }
    unsigned rollingAverageCount() const { return m_rollingAverageCount; }
    unsigned blockAverageCount() const { return m_blockAverageCount; }
    // The count belonging to the current averaging type: with ROLLING selected, a block count of
    // 50 and a rolling count of 16, it gives 16.
    unsigned averageCount() const;
    bool isAnyParameterActivated() const;
    bool isSupported() const;
    // The active function's reading shown now; 9.91e37 without one.
    double lastMeasurement() const;

    // The math list and the unit's reference list, created on first use and owned.
    MathSetupAdapter* mathSetupModel();
    MathReferenceAdapter* mathReferenceModel();

    static INTERNATIONAL_STRING convertToStringEnum(MATH_REFERENCE_TYPE reference);
    static INTERNATIONAL_STRING convertToStringEnum(MATH_AVERAGE_TYPE type);

signals:
    void mathOperationChanged();
    void mathActivationChanged(bool isActive);
    // Three doubles in the order M, C, Z, so a receiver that swaps them still compiles. A factor
    // that is off arrives as 1, 0 or 1.
    void mathScalingChanged(double m, double c, double z, bool isNormalized);
    // Both counts travel, block before rolling, whichever type is selected. They share one type,
    // so their order needs the same care.
    void mathAveragingChanged(bool isAveraging, Kestrune::MathOperation::MATH_AVERAGE_TYPE averagingType,
        quint32 blockAveragingSize, quint32 rollingAverageSize);
    void mathUnitsChanged(bool isUsingUnits, Kestrune::MathOperation::MATH_REFERENCE_TYPE unitsType);

private:
    // The reference must be m_c, m_m or m_z, since the helper announces those three after storing.
    MRESULT setFactor(double& factor, double value, bool isValid);
    MRESULT setActivationFlag(bool& flag, bool isActivated, bool isUnitNormalizing);
    // The reference selects the rolling or the block count, which share their limits.
    MRESULT setCount(unsigned& count, unsigned value);
    // Resynchronises the inguard when any math part is active; true when it did.
    bool resynchroniseIfActive();
    void emitScaling(bool isNormalized);
    void emitAveraging();

    // Follows the part switches when one of them changes, but is not recomputed on reading.
    bool m_isActivated = false;
    bool m_isCActivated = false;
    bool m_isMActivated = false;
    bool m_isZActivated = false;
    double m_c = DEFAULT_PARAMETER_C_VALUE;
    double m_m = DEFAULT_PARAMETER_M_VALUE;
    double m_z = DEFAULT_PARAMETER_Z_VALUE;
    bool m_isAveragingActivated = false;
    MATH_AVERAGE_TYPE m_averageType = ROLLING;
    // Each averaging type remembers its own count, so switching type and back restores the earlier
    // one.
    unsigned m_rollingAverageCount = DEFAULT_AVERAGE_COUNT;
    unsigned m_blockAverageCount = DEFAULT_AVERAGE_COUNT;
    bool m_isUnitActivated = false;
    MATH_REFERENCE_TYPE m_reference = DB_UNITY;
    OwnedView<MathSetupAdapter> m_pMathSetupModel;
    OwnedView<MathReferenceAdapter> m_pMathReferenceModel;
};

} // namespace Kestrune
