/*
 * Carries out the 3458A commands that touch several model settings, as actions whose execute()
 * looks the model objects up and applies the settings through whileAccepted(), which stops at the
 * first negative result. The outcome reaches the sender through synchronize(); the return value is
 * MR_OK except in the reset action, which returns its outcome as well. An action that cannot find
 * its objects reports MR_INV_PARAM or MR_SETTINGS_CONFLICT the same way. Settings made before a
 * refusal are not undone.
 */
#include "Remote3458Actions.h"

#include "FunctionManager.h"
#include "MathOperation.h"
#include "MeasurementIo.h"
#include "primary/ranges/DevorizeRanges.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/TriggerSetupOperation.h"

namespace Kestrune {
namespace {

// A non-null layer also proves that TriggerSetupOperation::instance() was non-null. The arm and
// trigger actions below rely on this when they use pSetup after testing only the layer.
TriggerSettings* layer(TriggerSettings::TRIGGER_LAYER which)
{
    TriggerSetupOperation* pTrigger = TriggerSetupOperation::instance();
    return pTrigger != nullptr ? pTrigger->layerSettings(which) : nullptr;
}

// Runs the steps in order while each returns 0 or more; the last result run.
template <typename... Steps>
MRESULT whileAccepted(Steps... steps)
{
    // The comma fold goes left to right and tests code again before each step: with the results 0
    // and -5, a third step is not called and -5 is returned.
    MRESULT code = MR_OK;
    ((code = code < 0 ? code : steps()), ...);
    return code;
}

constexpr double SWEEP_MIN_INTERVAL = 1e-8;
constexpr double SWEEP_MAX_INTERVAL = 6000.0;
constexpr unsigned SWEEP_MAX_COUNT = 16700000;

} // namespace

Remote3458SweepAction::Remote3458SweepAction(double interval, unsigned count)
    : m_interval(interval)
    , m_count(count)
{
}

Remote3458SweepAction::~Remote3458SweepAction() = default;

MRESULT Remote3458SweepAction::execute()
{
    TriggerSettings* pTrigger = layer(TriggerSettings::TRIGGER_EVENT_LAYER);
    TriggerSettings* pArm1 = layer(TriggerSettings::ARM_1_LAYER);
    TriggerSettings* pArm2 = layer(TriggerSettings::ARM_2_LAYER);
    MRESULT code = MR_INV_PARAM;
    if (pTrigger != nullptr && pArm1 != nullptr && pArm2 != nullptr) {
        // The range checks are steps of the chain, so an interval out of range ends it with the
        // three event sources already set and the timer and count untouched.
        code = whileAccepted([&] { return pArm2->setEventSource(TriggerSettings::EVENT_IMMEDIATE); },
                             [&] { return pArm1->setEventSource(TriggerSettings::EVENT_IMMEDIATE); },
                             [&] { return pTrigger->setEventSource(TriggerSettings::EVENT_TIMER); },
                             [&] {
                                 // Written as a negated in-range test so that a NaN interval, for
                                 // which both comparisons are false, is refused too.
                                 if (!(m_interval >= SWEEP_MIN_INTERVAL && m_interval <= SWEEP_MAX_INTERVAL))
                                     return MR_INV_PARAM;
                                 return pTrigger->setTimer(m_interval);
                             },
                             [&] {
                                 // Unsigned: a count of 0 wraps past the bound.
                                 if (m_count - 1u > SWEEP_MAX_COUNT - 1u)
                                     return MR_INV_PARAM;
                                 return pTrigger->setMeasurementCount(m_count);
                             });
        // The sender sees MR_INV_PARAM for a refusal, whichever step gave it.
        if (code < 0)
            code = MR_INV_PARAM;
    }
    synchronize(PENDING_OPERATION_COMPLETE, code);
    return MR_OK;
}

RemoteTArmEventSourceAction::RemoteTArmEventSourceAction(TriggerSettings::EVENT_SOURCE source, unsigned count,
                                                         bool single)
    : m_source(source)
    , m_count(count)
    , m_single(single)
{
}

RemoteTArmEventSourceAction::~RemoteTArmEventSourceAction() = default;

MRESULT RemoteTArmEventSourceAction::execute()
{
    TriggerSetupOperation* pSetup = TriggerSetupOperation::instance();
    TriggerSettings* pArm2 = layer(TriggerSettings::ARM_2_LAYER);
    MRESULT code = MR_INV_PARAM;
    if (pArm2 != nullptr) {
        // A single arm with count 3 gets one event per cycle and 3 cycles; any other arm keeps its
        // event count and gets 1 cycle. The source is set last, so a refused count or edge leaves
        // the old source in place.
        code = whileAccepted([&] { return m_single ? pArm2->setEventCount(1) : MR_OK; },
                             [&] { return pArm2->setMeasurementCount(m_single ? m_count : 1u); },
                             [&] {
                                 return m_source == TriggerSettings::EVENT_EXTERNAL
                                            ? pSetup->setTriggerExternalEdge(TriggerSetupOperation::TTL_NEGATIVE)
                                            : MR_OK;
                             },
                             [&] { return pArm2->setEventSource(m_source); });
        if (code < 0)
            code = MR_INV_PARAM;
    }
    synchronize(PENDING_OPERATION_COMPLETE, code);
    return MR_OK;
}

RemoteTriggerEventSourceAction::RemoteTriggerEventSourceAction(TriggerSettings::EVENT_SOURCE source)
    : m_source(source)
{
}

RemoteTriggerEventSourceAction::~RemoteTriggerEventSourceAction() = default;

MRESULT RemoteTriggerEventSourceAction::execute()
{
    TriggerSetupOperation* pSetup = TriggerSetupOperation::instance();
    TriggerSettings* pArm1 = layer(TriggerSettings::ARM_1_LAYER);
    MRESULT code = MR_INV_PARAM;
    if (pArm1 != nullptr)
        code = whileAccepted(
            [&] {
                // The edge goes before the source, so the layer does not start to listen for
                // external events with another edge. A refusal is reported with its own code here,
                // not turned into MR_INV_PARAM as in the arm action.
                return m_source == TriggerSettings::EVENT_EXTERNAL
                           ? pSetup->setTriggerExternalEdge(TriggerSetupOperation::TTL_NEGATIVE)
                           : MR_OK;
            },
            [&] { return pArm1->setEventSource(m_source); });
    synchronize(PENDING_OPERATION_COMPLETE, code);
    return MR_OK;
}

Remote3458ResetAction::Remote3458ResetAction() = default;

Remote3458ResetAction::~Remote3458ResetAction() = default;

MRESULT Remote3458ResetAction::execute()
{
    const MRESULT reset = FunctionManager::instance()->reset(true);
    // A busy reset is handed back before synchronize() is reached, so this run does not complete
    // the sender's request. Any other refusal completes it at once with its own code.
    if (reset == MR_OPERATION_BUSY)
        return reset;
    if (reset < 0) {
        synchronize(PENDING_IMMEDIATE, reset);
        return reset;
    }
    TriggerSetupOperation* pSetup = TriggerSetupOperation::instance();
    TriggerSettings* pTrigger = layer(TriggerSettings::TRIGGER_EVENT_LAYER);
    // Done outside the chain below, so a missing DC volts ranges object or a refused resolution
    // does not fail the reset.
    if (DevorizeRanges* pDcv = RemoteHelpers::mapToPrimaryRanges(REMOTE_FN_DCV))
        pDcv->setResolutionAsDigits(6);
    MRESULT code = MR_INV_PARAM;
    // Of the two timer values the second one, 1e-7, is the one that stays.
    if (pSetup != nullptr && pTrigger != nullptr)
        code = whileAccepted([&] { return pSetup->setCouplingMode(OperationBase::AC_COUPLING); },
                             [&] { return pTrigger->setTimer(1.0); },
                             [&] { return pTrigger->setEventSource(TriggerSettings::EVENT_TIMER); },
                             [&] { return pTrigger->setTimer(1e-7); });
    // The reset's own function change is what the sender waits for.
    synchronize(PENDING_FUNCTION_CHANGE, code < 0 ? code : reset);
    return code < 0 ? code : reset;
}

RemoteMathFunctionAction::RemoteMathFunctionAction(EM_3458_MATH_FUNCTIONS operation, double value)
    : m_operation(operation)
    , m_value(value)
{
}

RemoteMathFunctionAction::~RemoteMathFunctionAction() = default;

MRESULT RemoteMathFunctionAction::execute()
{
    MathOperation* pMath = MathOperation::instance();
    GlobalSetupOperation* pGlobal = GlobalSetupOperation::instance();
    MRESULT code = MR_OK;
    if (pMath == nullptr) {
        synchronize(PENDING_IMMEDIATE, MR_SETTINGS_CONFLICT);
        return MR_OK;
    }
    // In the cases that change parameters first, this is called only once they were all accepted,
    // so a refused setting does not switch math on.
    auto mathOn = [pMath] { pMath->setRemoteActivation(true); };
    switch (m_operation) {
    case MATH_OFF:
        // Takes back what the other cases switch on in the math operation: the C, Z and M
        // parameters, the reference and the unit. The limits of MATH_PFAIL are ended separately
        // below.
        code = whileAccepted([&] { return pMath->setParameterCActivation(false); },
                             [&] { return pMath->setParameterZActivation(false); },
                             [&] { return pMath->setParameterMActivation(false); },
                             [&] { return pMath->setMathReference(MathOperation::DB_UNITY); },
                             [&] { return pMath->setUnitActivation(false); });
        if (code >= 0)
            pMath->setRemoteActivation(false);
        // Limits go off even after a refusal above.
        if (pGlobal != nullptr && pGlobal->areLimitsEnabled())
            code = pGlobal->setLimitsEnabled(false);
        break;
    case MATH_CONT:
        // Switches math on and leaves the parameters as they are.
        mathOn();
        break;
    case MATH_STAT:
        mathOn();
        // Its registers count the readings taken under it, also after a
        // preset that stopped the statistics.
        if (MeasurementIo* pIo = MeasurementIo::ioManager(); pIo != nullptr && !pIo->isStatisticsEnabled())
            pIo->enableStatistics(true);
        break;
    case MATH_DB:
    case MATH_DBM:
        code = whileAccepted(
            [&] {
                return pMath->setMathReference(m_operation == MATH_DB ? MathOperation::DB_UNITY
                                                                      : MathOperation::DBM_50_OHM);
            },
            [&] { return pMath->setUnitActivation(true); });
        if (code >= 0)
            mathOn();
        break;
    case MATH_NULL:
        // The value is stored before C is switched on, so that activation does not start with an
        // old offset.
        code = whileAccepted([&] { return pMath->setParameterCValue(m_value); },
                             [&] { return pMath->setParameterCActivation(true); });
        if (code >= 0)
            mathOn();
        break;
    case MATH_PERC:
        // m_value is not used here or for MATH_SCALE. Both only switch parameters on;
        // RemoteStoreMathFunctionAction sets their values.
        code = whileAccepted([&] { return pMath->setParameterCActivation(true); },
                             [&] { return pMath->setParameterZActivation(true); },
                             [&] { return pMath->setParameterMActivation(true); },
                             [&] { return pMath->setMathReference(MathOperation::PERCENT); });
        if (code >= 0)
            mathOn();
        break;
    case MATH_PFAIL:
        // Limits belong to the global setup and not to the math operation, so the remote
        // activation of math stays as it is.
        code = pGlobal != nullptr ? pGlobal->setLimitsEnabled(true) : MR_SETTINGS_CONFLICT;
        break;
    case MATH_SCALE:
        code = whileAccepted([&] { return pMath->setParameterCActivation(true); },
                             [&] { return pMath->setParameterZActivation(true); });
        if (code >= 0)
            mathOn();
        break;
    default:
        break;
    }
    synchronize(PENDING_OPERATION_COMPLETE, code);
    return MR_OK;
}

RemoteStoreMathFunctionAction::RemoteStoreMathFunctionAction(EM_3458_SMATH_FUNCTIONS reg, double value)
    : m_register(reg)
    , m_value(value)
{
}

RemoteStoreMathFunctionAction::~RemoteStoreMathFunctionAction() = default;

MRESULT RemoteStoreMathFunctionAction::execute()
{
    MathOperation* pMath = MathOperation::instance();
    MRESULT code = MR_OK;
    // A percent value of 50 is stored as Z = 50, C = 5000 and M = 100, in that order. Registers
    // other than SMATH_OFFSET, SMATH_PERC and SMATH_SCALE leave code at MR_OK and change nothing.
    if (pMath == nullptr)
        code = MR_SETTINGS_CONFLICT;
    else if (m_register == SMATH_OFFSET)
        code = pMath->setParameterCValue(m_value);
    else if (m_register == SMATH_PERC)
        code = whileAccepted([&] { return pMath->setParameterZValue(m_value); },
                             [&] { return pMath->setParameterCValue(m_value * 100.0); },
                             [&] { return pMath->setParameterMValue(100.0); });
    else if (m_register == SMATH_SCALE)
        code = pMath->setParameterZValue(m_value);
    synchronize(PENDING_OPERATION_COMPLETE, code);
    return MR_OK;
}

} // namespace Kestrune
