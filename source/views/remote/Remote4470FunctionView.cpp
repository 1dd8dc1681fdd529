/*
 * Turns the commands of an emulated meter into settings and queries on the instrument's own model,
 * and keeps the little state that the emulation needs besides. An ohms command works in stages: a
 * clear method resets the presets, the preset methods fill them, and setActiveFunction() then
 * applies them together and selects the function. Most setters hand a lambda to set() and most
 * queries hand one to query(), with their arguments captured by value because the lambda runs as
 * an action. initialize() has to come before block and statistics calls, which otherwise find no
 * I/O manager and give their fallback answers. The trigger model decides how readings are fetched,
 * and block-average mode ties the trigger count to the averaging count.
 */
#include "Remote4470FunctionView.h"

#include "FunctionManager.h"
#include "InputsOperation.h"
#include "IoManager.h"
#include "MathHelpers.h"
#include "MathOperation.h"
#include "MeasurementStatus.h"
#include "Remote4470Helpers.h"
#include "RemoteActions.h"
#include "RemoteCalibrationActions.h"
#include "RemoteFunctionView.h"
#include "RemoteManager.h"
#include "RemoteMeasurement.h"
#include "RemoteModeActions.h"
#include "RemoteModelCalls.h"
#include "RemoteRangeActions.h"
#include "RemoteTriggerView.h"
#include "primary/AcOperation.h"
#include "primary/AcvOperation.h"
#include "primary/AdjustOperation.h"
#include "primary/OhmsOperation.h"
#include "primary/PrtOperation.h"
#include "queue/QueryResponse.h"
#include "setup/Capabilities.h"
#include "setup/DateAndTime.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/RemotePorts.h"
#include "setup/TriggerSetupOperation.h"
#include "uoutput.h"

#include <QDate>

#include <cmath>

namespace Kestrune {

namespace {

// Limits and math constants answer with eight digits after the point.
constexpr uint8_t VALUE_DIGITS = 8;
// A reading that is no number is answered as an overload of this size.
constexpr double OVERLOAD_LIMIT = 2e35;
constexpr double OVERLOAD_ANSWER = 4e37;
// Answered by the statistics queries while there is no I/O manager, and used as the spot frequency
// text, so that the client still receives a number it can parse.
const char NO_VALUE[] = "+1.99999999E+37";
// certifiedAdjustmentDate() writes and dueDateOf() parses with this one pattern, so both must keep
// using it. Upper-case MM is the month; lower-case mm would mean minutes in Qt.
const QString DATE_FORMAT = QStringLiteral("dd/MM/yyyy");
// The answer of the AC setters for a function without AC settings, and of zero() when it refuses.
constexpr short SETTINGS_CONFLICT = MR_SETTINGS_CONFLICT;

// Called only from inside the lambdas, as are global() and triggerLayer() below, so the instance
// is looked up when the action runs and not on the parser thread.
MathOperation* math()
{
    return MathOperation::instance();
}

GlobalSetupOperation* global()
{
    return GlobalSetupOperation::instance();
}

// The AC settings of the code's operation; null for a code without them.
AcSettings* acSettingsOf(REMOTE_FUNCTION function)
{
    // dynamic_cast passes a null pointer through as null, so a code that maps to no operation and
    // one that maps to a non-AC operation end in the same null answer.
    auto* pOperation = dynamic_cast<AcOperation*>(RemoteHelpers::mapToPrimaryOperation(function));
    return pOperation ? pOperation->acSettings() : nullptr;
}

TriggerSettings* triggerLayer()
{
    // Both delay setters write to this arm layer, whereas the reading counts go through
    // m_triggerView to its TRIGGER_LAYER.
    return TriggerSetupOperation::instance()->layerSettings(TriggerSettings::ARM_1_LAYER);
}

// The int8_t presets have three states: -1 is absent, while 0 is a real choice (off, or index 0)
// that must still be applied. Testing them as plain booleans would lose that difference.
bool isSet(int8_t preset)
{
    return preset != -1;
}

} // namespace

using namespace RemoteModelCalls;

// Only stores what it is given. The singletons are picked up later by initialize(), and the three
// referenced objects must outlive this view.
Remote4470FunctionView::Remote4470FunctionView(RemoteManager* pManager, RemoteFunctionView& functionView,
                                               RemoteTriggerView& triggerView, RemoteMeasurement& measurement)
    : m_pManager(pManager)
    , m_functionView(functionView)
    , m_triggerView(triggerView)
    , m_measurement(measurement)
{
}

// Nothing is deleted here: the pointers and references held by the view are borrowed.
Remote4470FunctionView::~Remote4470FunctionView() = default;

void Remote4470FunctionView::initialize()
{
    m_pFunctionManager = FunctionManager::m_pInstance;
    m_pIoManager = IoManager::m_pInstance;
    // Has to follow the assignment of m_pIoManager, because resetAll() leaves out the measurement
    // format and the reading block while that pointer is null.
    resetAll();
}

short Remote4470FunctionView::remoteReset()
{
    const short result = m_pManager->remoteReset();
    // Runs even if the native reset answered a negative code; the caller still gets the code of
    // the native reset.
    resetAll();
    return result;
}

void Remote4470FunctionView::resetAll()
{
    // The two remembered senses are reset before the clear methods below, which copy them into
    // m_presetSense. The order of those three also matters: the true ohms one leaves four-wire in
    // m_presetSense, and the high-voltage one, running last, brings it back to two-wire.
    m_normalOhmsSense = OperationBase::TWO_WIRE;
    m_hivOhmsSense = OperationBase::TWO_WIRE;
    m_triggerModel = 1;
    m_resolutionDigits = 7;
    clearPresetOhmsParameters();
    clearPresetTrueOhmsParameters();
    clearPresetHivOhmsParameters();
    m_blockAverageMode = false;
    if (m_pIoManager) {
        m_pIoManager->reconfigureMeasurements(1, RemotePorts::FORMAT_ASCII, false);
        resetBlock();
    }
}

void Remote4470FunctionView::clearPresetOhmsParameters()
{
    m_presetRange = -1.0;
    m_presetResolution = -1;
    m_presetAutoRange = -1;
    m_presetLowCurrent = -1;
    // The sense has no "not given" value. It starts from the last choice made for normal ohms, so
    // a command without a sense option keeps that choice.
    m_presetSense = m_normalOhmsSense;
}

void Remote4470FunctionView::clearPresetTrueOhmsParameters()
{
    clearPresetOhmsParameters();
    // Replaces the sense that the call above has just filled in. m_normalOhmsSense is left alone,
    // so the next normal ohms command finds its own earlier choice again.
    m_presetSense = OperationBase::FOUR_WIRE;
}

void Remote4470FunctionView::clearPresetHivOhmsParameters()
{
    clearPresetOhmsParameters();
    // High-voltage ohms remembers its sense apart from normal ohms, so a four-wire choice for one
    // does not carry over to the other.
    m_presetSense = m_hivOhmsSense;
}

void Remote4470FunctionView::presetOhmsParameterAutoRange(int8_t on)
{
    m_presetAutoRange = on;
}

void Remote4470FunctionView::presetOhmsParameterRange(double range)
{
    m_presetRange = range;
}

void Remote4470FunctionView::presetOhmsParameterResolution(int8_t index)
{
    m_presetResolution = index;
}

void Remote4470FunctionView::presetOhmsParameterLowCurrent(int8_t on)
{
    m_presetLowCurrent = on;
}

void Remote4470FunctionView::presetNormalOhmsParameterTwoWireSense()
{
    // Both fields are written: the preset serves the selection that follows, and the remembered
    // sense survives the next clearPresetOhmsParameters(). The high-voltage pair below does the
    // same with m_hivOhmsSense.
    m_normalOhmsSense = m_presetSense = OperationBase::TWO_WIRE;
}

void Remote4470FunctionView::presetNormalOhmsParameterFourWireSense()
{
    m_normalOhmsSense = m_presetSense = OperationBase::FOUR_WIRE;
}

void Remote4470FunctionView::presetHivOhmsParameterTwoWireSense()
{
    m_hivOhmsSense = m_presetSense = OperationBase::TWO_WIRE;
}

void Remote4470FunctionView::presetHivOhmsParameterFourWireSense()
{
    m_hivOhmsSense = m_presetSense = OperationBase::FOUR_WIRE;
}

// The three ohms codes use up the presets, so the clear method of the same ohms kind must run
// before the options are preset; otherwise the sense or range of an earlier command is applied
// again. Other codes ignore the presets.
short Remote4470FunctionView::setActiveFunction(REMOTE_FUNCTION function)
{
    switch (function) {
    case REMOTE_FN_NORMAL_OHMS:
        return setOhmsFunction(function, OhmsSenseGroup::NORMAL_OHMS);
    case REMOTE_FN_HIV_OHMS:
        return setOhmsFunction(function, OhmsSenseGroup::HIGH_VOLTAGE_OHMS);
    case REMOTE_FN_TRUE_OHMS:
        return setOhmsFunction(function, OhmsSenseGroup::TRUE_OHMS);
    default:
        return m_pManager->setPrimaryOperation(function);
    }
}

short Remote4470FunctionView::setOhmsFunction(REMOTE_FUNCTION function, OhmsSenseGroup::OHMS_MODE mode)
{
    const REMOTE_FUNCTION native =
        m_presetSense != OperationBase::TWO_WIRE ? REMOTE_FN_FOUR_WIRE_OHMS : REMOTE_FN_TWO_WIRE_OHMS;
    const OperationBase::TERMINAL_SENSING sense = m_presetSense;
    // The sense goes to the model before the resolution is set, because
    // convertEmulatedFunctionToNative() reads it back from OhmsOperation for normal and
    // high-voltage ohms. Set later, the digits would go to the function of the previous sense.
    m_pManager->checkAndWaitOnAction(new RemoteOhmsTerminalSenseModeAction(sense, mode));
    set([sense] { return OhmsOperation::instance()->setTerminalSense(sense); });

    short result = 0;
    // An auto-range choice takes precedence, even when it is off: with auto-range 0 and range 1000
    // both preset, auto-ranging is switched off and the range value is not looked at.
    if (isSet(m_presetAutoRange))
        setAutoRangingInguard(m_presetAutoRange == 1, native);
    else if (!MathHelpers::approximatelyEqual(m_presetRange, -1.0))
        result = setRange(function, m_presetRange);
    if (isSet(m_presetResolution))
        result = setResolutionAsDigits(function, static_cast<unsigned char>(m_presetResolution));
    // The drive is kept per sense, so it is set for the sense chosen above and the other sense
    // keeps its own.
    if (isSet(m_presetLowCurrent))
        setOhmsLowCurrentState(sense == OperationBase::FOUR_WIRE, m_presetLowCurrent == 1);
    // The function is selected last, once its settings are in place. A negative result here leaves
    // the active function as it was, but settings already applied stay applied.
    if (result >= 0)
        m_pManager->setPrimaryOperation(function);
    return result;
}

REMOTE_FUNCTION Remote4470FunctionView::convertEmulatedFunctionToNative(REMOTE_FUNCTION function) const
{
    switch (function) {
    case REMOTE_FN_TRUE_OHMS:
        return REMOTE_FN_FOUR_WIRE_OHMS;
    case REMOTE_FN_NORMAL_OHMS:
    case REMOTE_FN_HIV_OHMS: {
        // Asks the model and not m_presetSense, since the presets describe a selection still to
        // come. Normal and high-voltage ohms share the one sense of OhmsOperation, and everything
        // other than two-wire counts as four-wire.
        const auto sense = query<int>(m_pManager, [] { return int(OhmsOperation::instance()->terminalSense()); });
        return sense != OperationBase::TWO_WIRE ? REMOTE_FN_FOUR_WIRE_OHMS : REMOTE_FN_TWO_WIRE_OHMS;
    }
    case REMOTE_FN_PRT: {
        // Waits on the model as well. setPrtProbe() changes this sense, so the same PRT code can
        // convert to a different native function after a probe change.
        const auto sense = query<int>(m_pManager, [] { return int(PrtOperation::instance()->terminalSense()); });
        if (sense == OperationBase::TWO_WIRE)
            return REMOTE_FN_TWO_WIRE_PRT;
        return sense == OperationBase::THREE_WIRE ? REMOTE_FN_THREE_WIRE_PRT : REMOTE_FN_FOUR_WIRE_PRT;
    }
    default:
        return function;
    }
}

short Remote4470FunctionView::setResolutionAsDigits(REMOTE_FUNCTION function, unsigned char index)
{
    const int digits = RemoteHelpers::map4470IndexToResolution(index);
    // A negative table answer is already the error code to return, and the model is not touched.
    // The filter, probe and reference setters treat their tables the same way.
    if (digits < 0)
        return short(digits);
    const short result = m_pManager->checkAndWaitOnAction(
        new RemoteResolutionAsDigitsAction(convertEmulatedFunctionToNative(function), uint8_t(digits)));
    // Remembered only once the model has accepted it, so resolutionDigits() keeps the last
    // accepted value, or 7 after a reset.
    if (result >= 0)
        m_resolutionDigits = uint32_t(digits);
    return result;
}

short Remote4470FunctionView::setApertureAutoFastMode(REMOTE_FUNCTION function)
{
    // For normal ohms, high-voltage ohms and PRT codes this is two waits on the model: the
    // conversion queries the sense, then the action sets the mode.
    return m_pManager->checkAndWaitOnAction(
        new RemoteApertureModeAction(convertEmulatedFunctionToNative(function), AcquisitionSettings::AUTO_FAST));
}

short Remote4470FunctionView::setApertureAutoMode(REMOTE_FUNCTION function)
{
    return m_pManager->checkAndWaitOnAction(
        new RemoteApertureModeAction(convertEmulatedFunctionToNative(function), AcquisitionSettings::AUTO));
}

short Remote4470FunctionView::setAutoRangingInguard(bool on, REMOTE_FUNCTION function)
{
    return m_functionView.setAutoRangingInguard(on, convertEmulatedFunctionToNative(function));
}

short Remote4470FunctionView::setRange(REMOTE_FUNCTION function, double value)
{
    return m_functionView.setRange(function, value);
}

short Remote4470FunctionView::setAcRmsFilter(REMOTE_FUNCTION function, unsigned char index)
{
    const int filter = RemoteHelpers::map4470IndexToAcFilters(index);
    if (filter < 0)
        return short(filter);
    // The settings are looked up inside the lambda, not captured as a pointer, so the model's
    // objects are touched only while the action runs.
    return set([function, filter]() -> short {
        AcSettings* pSettings = acSettingsOf(function);
        return pSettings ? pSettings->setRmsFilter(AcSettings::RMS_FILTER(filter)) : SETTINGS_CONFLICT;
    });
}

short Remote4470FunctionView::setSecondaryReadingToFrequency(REMOTE_FUNCTION function)
{
    return set([function]() -> short {
        AcSettings* pSettings = acSettingsOf(function);
        return pSettings ? pSettings->setSecondaryType(AcSettings::SECONDARY_FREQUENCY) : SETTINGS_CONFLICT;
    });
}

short Remote4470FunctionView::setNarrowBandwidth(REMOTE_FUNCTION function)
{
    return setWideBandwidth(function);
}

short Remote4470FunctionView::setWideBandwidth(REMOTE_FUNCTION function)
{
    return set([function]() -> short {
        AcSettings* pSettings = acSettingsOf(function);
        return pSettings ? pSettings->setBandwidth(AcSettings::WIDEBAND) : SETTINGS_CONFLICT;
    });
}

short Remote4470FunctionView::setAcGateTime(unsigned char index, REMOTE_FUNCTION function)
{
    const double seconds = RemoteHelpers::map4470IndexToAcGateTime(index);
    // This table answers NaN for an unknown index. NaN compares false with every number, so a
    // "less than zero" test like the one for the integer tables would let it through.
    if (std::isnan(seconds))
        return MR_INV_PARAM;
    return set([function, seconds]() -> short {
        AcSettings* pSettings = acSettingsOf(function);
        return pSettings ? pSettings->setGateTimeFromValue(seconds) : SETTINGS_CONFLICT;
    });
}

short Remote4470FunctionView::setAcGateTime(unsigned char index)
{
    // An index outside the table is refused by both calls before they reach the model, so neither
    // function changes.
    setAcGateTime(index, REMOTE_FN_ACI);
    return setAcGateTime(index, REMOTE_FN_ACV);
}

short Remote4470FunctionView::setAcVoltageDcCouplingAndImpedance()
{
    // Coupling and impedance are a single value in the model, so choosing the coupling here also
    // fixes the impedance at 1 megaohm.
    return set([] { return AcvOperation::instance()->setImpedanceAndCoupling(OperationBase::DC_1_MEGAOHM); });
}

short Remote4470FunctionView::setAcVoltageAcCouplingAndImpedance()
{
    return set([] { return AcvOperation::instance()->setImpedanceAndCoupling(OperationBase::AC_1_MEGAOHM); });
}

short Remote4470FunctionView::setOhmsLowCurrentState(bool fourWire, bool on)
{
    const auto sense = fourWire ? OperationBase::FOUR_WIRE : OperationBase::TWO_WIRE;
    const auto drive = on ? OhmsSenseGroup::LOW_DRIVE : OhmsSenseGroup::NORMAL_DRIVE;
    return set([sense, drive] { return OhmsOperation::instance()->setCurrentDrive(sense, drive); });
}

short Remote4470FunctionView::setPrtTemperatureFormat(unsigned char index)
{
    // The index goes to the model unchecked and unmapped; the answer is whatever the model says
    // about it.
    return set([index] { return PrtOperation::instance()->setTemperatureUnit(index); });
}

short Remote4470FunctionView::setPrtProbe(unsigned char index)
{
    const int sense = RemoteHelpers::map4470PRTProbe(index);
    if (sense < 0)
        return short(sense);
    return set([sense] { return PrtOperation::instance()->setTerminalSense(OperationBase::TERMINAL_SENSING(sense)); });
}

short Remote4470FunctionView::enableLimits(bool on)
{
    return set([on] { return global()->setLimitsEnabled(on); });
}

short Remote4470FunctionView::setHighLimit(double value)
{
    return set([value] { return global()->setPrimaryUpperLimit(value); });
}

short Remote4470FunctionView::setLowLimit(double value)
{
    return set([value] { return global()->setPrimaryLowerLimit(value); });
}

std::string Remote4470FunctionView::highLimitAsString() const
{
    return QueryResponse::toNR3(query<double>(m_pManager, [] { return global()->primaryUpperLimit(); }), VALUE_DIGITS);
}

std::string Remote4470FunctionView::lowLimitAsString() const
{
    return QueryResponse::toNR3(query<double>(m_pManager, [] { return global()->primaryLowerLimit(); }), VALUE_DIGITS);
}

short Remote4470FunctionView::setMathMultiplicationStatus(bool on)
{
    // M serves the multiplication, C the subtraction and Z the division. The value setters and
    // text queries below use the same letters and must stay matched to these switches. Switching
    // one on or off does not write its constant.
    return set([on] { return math()->setParameterMActivation(on); });
}

short Remote4470FunctionView::setMathSubtractionStatus(bool on)
{
    return set([on] { return math()->setParameterCActivation(on); });
}

short Remote4470FunctionView::setMathDivisionStatus(bool on)
{
    return set([on] { return math()->setParameterZActivation(on); });
}

short Remote4470FunctionView::setMathDbUnitStatus(bool on)
{
    return set([on] { return math()->setUnitActivation(on); });
}

short Remote4470FunctionView::setMathMultiConstLastReading(double value)
{
    // Stores the value passed in and reads no measurement itself, so a caller that wants the last
    // reading as the constant has to fetch it first. The same holds for the two setters below.
    return set([value] { return math()->setParameterMValue(value); });
}

short Remote4470FunctionView::setMathSubConstLastReading(double value)
{
    return set([value] { return math()->setParameterCValue(value); });
}

short Remote4470FunctionView::setMathDivConstLastReading(double value)
{
    return set([value] { return math()->setParameterZValue(value); });
}

std::string Remote4470FunctionView::mathMultConstAsString() const
{
    return QueryResponse::toNR3(query<double>(m_pManager, [] { return math()->parameterMValue(); }), VALUE_DIGITS);
}

std::string Remote4470FunctionView::mathSubConstAsString() const
{
    return QueryResponse::toNR3(query<double>(m_pManager, [] { return math()->parameterCValue(); }), VALUE_DIGITS);
}

std::string Remote4470FunctionView::mathDivConstAsString() const
{
    return QueryResponse::toNR3(query<double>(m_pManager, [] { return math()->parameterZValue(); }), VALUE_DIGITS);
}

short Remote4470FunctionView::setMathDbReference(unsigned char index)
{
    const int reference = RemoteHelpers::map4470DbReference(index);
    if (reference < 0)
        return short(reference);
    return set([reference] { return math()->setMathReference(MathOperation::MATH_REFERENCE_TYPE(reference)); });
}

std::string Remote4470FunctionView::mathDbReferenceAsString() const
{
    // The model holds the reference as an enumerator; a second table turns it into the reference
    // value, so the client reads back a quantity and not the index it sent.
    const int reference = query<int>(m_pManager, [] { return int(math()->mathReference()); });
    return QueryResponse::toNR3(RemoteHelpers::map4470DbReferenceValues(reference), VALUE_DIGITS);
}

short Remote4470FunctionView::setMathBlockCount(unsigned count)
{
    // With a count of 10 in block-average mode, both the trigger count and the averaging count
    // become 10; in rolling mode only the averaging count changes. The result comes from the math
    // model alone.
    if (m_blockAverageMode)
        m_triggerView.setMeasurementCount(RemoteTriggerView::TRIGGER_LAYER, count);
    return set([count] { return math()->setBlockAverageCount(count); });
}

unsigned Remote4470FunctionView::mathBlockAverage() const
{
    return query<unsigned>(m_pManager, [] { return math()->blockAverageCount(); });
}

short Remote4470FunctionView::setMathAveragingState(bool on)
{
    // Switching averaging off puts the trigger count back to 1, so that a trigger no longer
    // gathers a whole block. With a block count of 10, on gives 10 and off gives 1.
    if (m_blockAverageMode)
        m_triggerView.setMeasurementCount(RemoteTriggerView::TRIGGER_LAYER, on ? mathBlockAverage() : 1);
    return set([on] { return math()->setAveragingActivation(on); });
}

short Remote4470FunctionView::setMathRollingAverage(int count)
{
    // The sign of the count is dropped: -20 and 20 both ask for an average of 20.
    const short result =
        m_pManager->checkAndWaitOnAction(new Remote4470RollingAverageAction(unsigned(std::abs(count))));
    // Cleared before setMathAveragingState(), which would otherwise raise the trigger count from 1
    // to the block count again.
    m_blockAverageMode = false;
    m_triggerView.setMeasurementCount(RemoteTriggerView::TRIGGER_LAYER, 1);
    setMathAveragingState(true);
    return result;
}

short Remote4470FunctionView::setMathBlockAverage()
{
    const short result = set([] { return math()->setMathAverageType(MathOperation::BLOCK); });
    // Set before the last call, so that setMathAveragingState() also treats this as block mode and
    // keeps the trigger count at the block count. The returned code is that of the average type.
    m_blockAverageMode = true;
    m_triggerView.setMeasurementCount(RemoteTriggerView::TRIGGER_LAYER, mathBlockAverage());
    setMathAveragingState(true);
    return result;
}

void Remote4470FunctionView::clearStatistics(unsigned char index)
{
    if (!m_pIoManager)
        return;
    if (index == 0)
        m_pIoManager->resetStatisticsMaximum();
    else if (index == 1)
        m_pIoManager->resetStatisticsMinimum();
    else
        m_pIoManager->resetStatisticsSpan();
}

std::string Remote4470FunctionView::statisticsMaxAsString() const
{
    if (!m_pIoManager)
        return NO_VALUE;
    return QueryResponse::toScientific(MeasurementStatus::to4470Double(m_pIoManager->getStatsSummary(false).maximum));
}

std::string Remote4470FunctionView::statisticsMinAsString() const
{
    if (!m_pIoManager)
        return NO_VALUE;
    return QueryResponse::toScientific(MeasurementStatus::to4470Double(m_pIoManager->getStatsSummary(false).minimum));
}

std::string Remote4470FunctionView::statisticsPkPkAsString() const
{
    if (!m_pIoManager)
        return NO_VALUE;
    // Both extremes are taken from one summary, so they belong together even if readings keep
    // arriving.
    const auto summary = m_pIoManager->getStatsSummary(false);
    return peakToPeakAsString(summary.maximum, summary.minimum);
}

std::string Remote4470FunctionView::peakToPeakAsString(double maximum, double minimum)
{
    // The difference is formed only when both values pass the check: 5.0 and 2.0 give 3.0.
    // Subtracting two infinities would give NaN.
    if (MeasurementStatus::isNotInfinite(maximum) && MeasurementStatus::isNotInfinite(minimum))
        return QueryResponse::toScientific(maximum - minimum);
    // If the minimum passes the check, the maximum is the special value; otherwise the minimum is
    // used, also when both are special.
    double special = MeasurementStatus::to4470Double(MeasurementStatus::isNotInfinite(minimum) ? maximum : minimum);
    // The sign is dropped, as a peak-to-peak value is not negative: -1e36 reaches the limit and is
    // answered as +4e37. A special value of smaller size is sent unchanged.
    if (std::fabs(special) >= OVERLOAD_LIMIT)
        special = OVERLOAD_ANSWER;
    return QueryResponse::toScientific(special);
}

short Remote4470FunctionView::setTriggerSource(unsigned char index)
{
    // Index 0 chooses model 1, any other index model 2. isInternallyTriggered() reads this field
    // and does not ask the model, so the fetch methods follow the new choice from here on.
    m_triggerModel = index != 0 ? 2 : 1;
    const auto model = TriggerSetupOperation::TRIGGER_MODEL(m_triggerModel);
    return set([model] { return TriggerSetupOperation::instance()->setTriggerModel(model); });
}

short Remote4470FunctionView::setTriggerDelay(double seconds)
{
    return set([seconds] { return triggerLayer()->setDelay(seconds); });
}

short Remote4470FunctionView::setDefaultTriggerDelay()
{
    return set([] { return triggerLayer()->setDelayType(TriggerSettings::DELAY_AUTO); });
}

short Remote4470FunctionView::zero(unsigned char mode)
{
    const bool refused = query<bool>(
        m_pManager,
        [] {
            // Zeroing is refused for PRT, for a scan and for true ohms. True ohms counts only
            // while ohms is the active function, so a true ohms setting left in the inactive ohms
            // operation does not block the zero of another function.
            const FunctionManager* pFunctions = FunctionManager::m_pInstance;
            return pFunctions->activePrimaryFunction() == FunctionManager::FN_PRT
                   || InputsOperation::instance()->isScan()
                   || (pFunctions->activePrimaryFunction() == FunctionManager::FN_OHMS
                       && OhmsOperation::instance()->isTrueOhms());
        },
        true);
    if (refused)
        return SETTINGS_CONFLICT;
    return m_pManager->checkAndWaitOnAction(new RemoteZeroAction(RemoteZeroAction::ZERO, mode));
}

short Remote4470FunctionView::spotFrequencyAsString(std::string& text)
{
    text = NO_VALUE;
    return m_pManager->checkAndWaitOnAction(new RemoteCheckAcActiveAction);
}

short Remote4470FunctionView::setBlock(unsigned count)
{
    // The && binds before the ?:, so a null I/O manager and a size that setBlockSize() refuses
    // both answer MR_OUTSIDE_LIMITS.
    return m_pIoManager && m_pIoManager->setBlockSize(count) ? 0 : short(MR_OUTSIDE_LIMITS);
}

void Remote4470FunctionView::resetBlock()
{
    if (m_pIoManager)
        m_pIoManager->setBlockSize(0);
}

unsigned Remote4470FunctionView::blockCount() const
{
    return m_pIoManager ? m_pIoManager->blockSize() : 0;
}

short Remote4470FunctionView::fetchBlockMeasurements(unsigned first, unsigned last)
{
    // The whole span is checked before anything is sent. Refusing first < 1 also keeps the
    // unsigned first - 1 below from wrapping round, and with a block size of 0 every request is
    // refused.
    if (!m_pIoManager || first < 1 || first > last || last > m_pIoManager->blockSize())
        return MR_OUTSIDE_LIMITS;
    std::string text;
    // Entries count from 1 for the client and from 0 in the I/O manager: first 2 and last 4 send
    // the indexes 1, 2 and 3.
    for (unsigned i = first - 1; i < last; ++i) {
        m_pIoManager->blockData(text, i);
        Uprintfast_comma(text.c_str());
    }
    return 0;
}

short Remote4470FunctionView::fetchMeasurement()
{
    std::string text;
    const short result = m_measurement.fetchPrimaryMeasurementFor4470(text, isInternallyTriggered());
    // Sent whatever the result code is, so the client also gets the text that goes with a failed
    // fetch. The secondary and group-trigger fetches do the same.
    Uprintfast_comma(text.c_str());
    return result;
}

short Remote4470FunctionView::fetchSecondaryMeasurement()
{
    std::string text;
    const short result = m_measurement.fetchSecondaryMeasurementFor4470(text, isInternallyTriggered());
    Uprintfast_comma(text.c_str());
    return result;
}

short Remote4470FunctionView::fetchGroupExecutedTriggerMeasurement()
{
    std::string text;
    // Under the internal trigger readings come by themselves, so one of them is fetched; under the
    // external trigger this call has to supply the trigger event itself.
    const auto trigger =
        isInternallyTriggered() ? RemoteTriggerAction::READING : RemoteTriggerAction::GROUP_EXECUTE_TRIGGER;
    const short result = m_measurement.fetchGroupExecuteMeasurementfor4470(text, trigger);
    Uprintfast_comma(text.c_str());
    return result;
}

short Remote4470FunctionView::executeGroupTrigger()
{
    return isInternallyTriggered() ? 0 : m_measurement.executeGroupTriggerFor4470();
}

std::string Remote4470FunctionView::certifiedAdjustmentDate() const
{
    // The date the instrument shows, in the 4470A's own form whatever the
    // display's date format; none where the instrument shows none.
    const QString certified = query<QString>(m_pManager, [] {
        AdjustOperation const* pAdjust = AdjustOperation::instance();
        DateAndTime const* pDateAndTime = DateAndTime::m_pInstance;
        const QDateTime date = QDateTime::fromTime_t(pAdjust->getCertifiedDateAndTime());
        // Whether the instrument shows a date is found by formatting the stored time as the
        // display does and comparing it with the text shown. If they differ, an empty text goes on
        // to dueDateOf(), which then counts from today.
        const bool isShown = pDateAndTime && date.isValid()
                             && pDateAndTime->formattedDate(date) == pAdjust->getCertifiedDateAsString();
        return isShown ? date.toString(DATE_FORMAT) : QString();
    });
    return dueDateOf(certified.toStdString());
}

std::string Remote4470FunctionView::dueDateOf(std::string const& certifiedDate)
{
    QDate date = QDate::fromString(QString::fromStdString(certifiedDate), DATE_FORMAT);
    if (!date.isValid())
        date = QDate::currentDate();
    // addYears() keeps to valid dates: 29 February becomes 28 February of the following year.
    return date.addYears(1).toString(DATE_FORMAT).toStdString();
}

std::string Remote4470FunctionView::identity() const
{
    const QString serialAndVersion = query<QString>(m_pManager, [] {
        Capabilities const* pCapabilities = Capabilities::m_pInstance;
        // The identity then ends after its second comma, with nothing for the serial number and
        // version.
        if (pCapabilities == nullptr)
            return QString();
        return pCapabilities->serialNumber() + QLatin1Char(',') + pCapabilities->devOrizeVersion();
    });
    return "Quarl,4470A," + serialAndVersion.toStdString();
}

// This member hides the function of the same name in RemoteModelCalls, so the call below must name
// the namespace in full. query() has no such member and is found through the using directive.
short Remote4470FunctionView::set(std::function<short()> setter)
{
    return RemoteModelCalls::set(m_pManager, std::move(setter));
}

} // namespace Kestrune
