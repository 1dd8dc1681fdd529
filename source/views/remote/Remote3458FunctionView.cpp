/*
 * Turns 3458A commands and queries into actions on the instrument's model. Setters wrap their
 * arguments in a lambda that set() or setOnLayer() runs inside an action, query() does the same
 * for getters, and settings made of several steps go as actions of their own. The view keeps what
 * the model does not hold in 3458A terms, such as the function name, the event indexes and the
 * math operations. Settings meant for the current function first pass through functionInForce(),
 * which catches up with the model after a reset. Negative results are refusals.
 */
#include "Remote3458FunctionView.h"

#include "FunctionManager.h"
#include "InputsOperation.h"
#include "IoManager.h"
#include "MeasurementStatus.h"
#include "Remote3458Actions.h"
#include "Remote3458Helpers.h"
#include "RemoteFunctionView.h"
#include "RemoteManager.h"
#include "RemoteModelCalls.h"
#include "RemoteRangeActions.h"
#include "RemoteTriggerView.h"
#include "primary/AcOperation.h"
#include "primary/AcquisitionSettings.h"
#include "primary/CounterOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/InputImpedanceSettings.h"
#include "primary/OhmsOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "queue/QueryResponse.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/RemotePorts.h"
#include "setup/TriggerOutput.h"
#include "setup/TriggerSetupOperation.h"


#include <cmath>
#include <mutex>

namespace Kestrune {
namespace {

using View = Remote3458FunctionView;

// The model objects below are looked up on the GUI thread, inside the action.
AcquisitionSettings* acquisitionOf(REMOTE_FUNCTION function)
{
    // Null both for a function that maps to no operation and for one without acquisition settings.
    // onModel() turns that into a refusal, the queries into NaN.
    PrimaryOperation* pOperation = RemoteHelpers::mapToPrimaryOperation(function);
    return pOperation != nullptr ? pOperation->acquisitionSettings() : nullptr;
}

// The dynamic_cast also gives null when the function maps to an operation that is not an
// AcOperation, so a DC function ends in a refusal.
AcSettings* acSettingsOf(REMOTE_FUNCTION function)
{
    auto* pOperation = dynamic_cast<AcOperation*>(RemoteHelpers::mapToPrimaryOperation(function));
    return pOperation != nullptr ? pOperation->acSettings() : nullptr;
}

TriggerSettings* layerOf(int layer)
{
    // The view counts its layers from 0 to 2; the helper translates that index into the model's
    // own enumeration.
    TriggerSetupOperation* pTrigger = TriggerSetupOperation::instance();
    return pTrigger != nullptr ? pTrigger->layerSettings(TriggerSettings::TRIGGER_LAYER(
                                     Remote3458Helpers::mapIndexToTriggerLayer(uint8_t(layer))))
                               : nullptr;
}

// An object the action needs and may not find: the setter runs on it, or the
// request is refused.
template <class Model>
short onModel(Model* pModel, std::function<short(Model*)> const& setter)
{
    // The setter is called only with a non-null object, so the lambdas passed here do not test it
    // again.
    return pModel != nullptr ? setter(pModel) : short(MR_SETTINGS_CONFLICT);
}

// These indexes also fix the order of the stored[] array in set3458EventSource(), so the two must
// change together.
constexpr int SAMPLE_LAYER = 0;
constexpr int TRIGGER_LAYER = 1;
constexpr int ARM_LAYER = 2;

// Event indexes: the 3458A event numbers minus one.
constexpr uint8_t EVENT_AUTO = 0;
constexpr uint8_t EVENT_SGL = 2;
constexpr uint8_t EVENT_HOLD = 3;
constexpr uint8_t EVENT_TIMER = 5;
constexpr uint8_t EVENT_LEVEL = 6;

constexpr double OFFSET_COMPENSATION_LIMIT = 20000.0;
constexpr double EXTENDED_BANDWIDTH_ABOVE = 2000000.0;
constexpr double DIGITIZE_SAMPLE_INTERVAL = 0.00002;

// What the instrument does not emulate.
constexpr short OPERATION_UNAVAILABLE = -31746;

const char* const QUERY_FORMAT_WORDS[] = {"NUM", "NORM", "ALPHA"};

// Each FUNC? name and the instrument function it measures with; the first
// name of a function is the one reported for it when it was chosen by other
// means than a 3458A command.
const struct {
    View::REMOTE_FUNCTION_LIST name;
    REMOTE_FUNCTION function;
} FUNCTION_NAMES[] = {
    {View::FN_DCV, REMOTE_FN_DCV},          {View::FN_ACV, REMOTE_FN_ACV},
    {View::FN_ACDCV, REMOTE_FN_ACV},        {View::FN_OHM, REMOTE_FN_TWO_WIRE_OHMS},
    {View::FN_OHMF, REMOTE_FN_FOUR_WIRE_OHMS}, {View::FN_DCI, REMOTE_FN_DCI},
    {View::FN_ACI, REMOTE_FN_ACI},          {View::FN_ACDCI, REMOTE_FN_ACI},
    {View::FN_FREQ, REMOTE_FN_FREQUENCY},   {View::FN_PER, REMOTE_FN_PERIOD},
    {View::FN_DSAC, REMOTE_FN_DCV},         {View::FN_DSDC, REMOTE_FN_DCV},
    {View::FN_SSAC, REMOTE_FN_DCV},         {View::FN_SSDC, REMOTE_FN_DCV},
};

REMOTE_FUNCTION functionOfName(View::REMOTE_FUNCTION_LIST name)
{
    // Several names can lead to one function: FN_DSDC and FN_SSAC both give REMOTE_FN_DCV. A name
    // that is not in the table, such as FN_OFF, gives REMOTE_FN_NONE.
    for (const auto& entry : FUNCTION_NAMES)
        if (entry.name == name)
            return entry.function;
    return REMOTE_FN_NONE;
}

// OFF for a function the 3458A has no name for.
View::REMOTE_FUNCTION_LIST nameOfFunction(REMOTE_FUNCTION function)
{
    // The result depends on the order of the table: REMOTE_FN_DCV stands there five times and
    // FN_DCV wins as the first, just as FN_ACI wins over FN_ACDCI.
    for (const auto& entry : FUNCTION_NAMES)
        if (entry.function == function)
            return entry.name;
    return View::FN_OFF;
}

// While no function is active (during a reset).
constexpr int NO_MEASURED_FUNCTION = -2;

// The measured function as the 3458A functions tell them apart;
// REMOTE_FN_NONE for one the 3458A lacks. GUI thread.
int measuredFunction()
{
    // The two special answers must stay apart: NO_MEASURED_FUNCTION makes followFunctionInForce()
    // leave everything as it is and ask again later, while REMOTE_FN_NONE makes it report FN_OFF.
    FunctionManager const* pFunctions = FunctionManager::m_pInstance;
    if (pFunctions == nullptr)
        return NO_MEASURED_FUNCTION;
    switch (pFunctions->activePrimaryFunction()) {
    case FunctionManager::FN_DCV:
        return REMOTE_FN_DCV;
    case FunctionManager::FN_ACV:
        return REMOTE_FN_ACV;
    case FunctionManager::FN_DCI:
        return REMOTE_FN_DCI;
    case FunctionManager::FN_ACI:
        return REMOTE_FN_ACI;
    case FunctionManager::FN_OHMS: {
        OhmsOperation const* pOhms = OhmsOperation::instance();
        // Two-wire is also the answer when the ohms operation is missing; frequency is likewise
        // the answer for a missing counter below.
        const bool fourWire = pOhms != nullptr && pOhms->terminalSense() == OperationBase::FOUR_WIRE;
        return fourWire ? REMOTE_FN_FOUR_WIRE_OHMS : REMOTE_FN_TWO_WIRE_OHMS;
    }
    case FunctionManager::FN_COUNTER: {
        CounterOperation const* pCounter = CounterOperation::instance();
        const bool period = pCounter != nullptr && pCounter->counterType() == CounterOperation::PERIOD;
        return period ? REMOTE_FN_PERIOD : REMOTE_FN_FREQUENCY;
    }
    case FunctionManager::FN_NONE:
        return NO_MEASURED_FUNCTION;
    default:
        return REMOTE_FN_NONE;
    }
}

} // namespace

Remote3458FunctionView::Remote3458FunctionView(RemoteManager* pManager)
    : m_pManager(pManager)
{
}

Remote3458FunctionView::~Remote3458FunctionView() = default;

void Remote3458FunctionView::initialize()
{
    m_pFunctionManager = FunctionManager::m_pInstance;
}

short Remote3458FunctionView::set(std::function<short()> setter) const
{
    return RemoteModelCalls::set(m_pManager, std::move(setter));
}

short Remote3458FunctionView::setOnLayer(int layer, std::function<short(TriggerSettings*)> setter) const
{
    // Layer and setter are captured by value because they are used inside the action. A missing
    // layer is refused with MR_SETTINGS_CONFLICT by onModel().
    return set([layer, setter] { return onModel<TriggerSettings>(layerOf(layer), setter); });
}

template <typename T>
T Remote3458FunctionView::query(std::function<T()> getter, T fallback) const
{
    return RemoteModelCalls::query<T>(m_pManager, std::move(getter), fallback);
}

double Remote3458FunctionView::layerValue(int layer, double (*getter)(TriggerSettings const*)) const
{
    // A missing layer reads as 0.0. The getter is a plain function pointer, so the lambdas handed
    // to this method cannot capture anything.
    return query<double>([layer, getter] {
        TriggerSettings const* pSettings = layerOf(layer);
        return pSettings != nullptr ? getter(pSettings) : 0.0;
    });
}

bool Remote3458FunctionView::isCounterActive() const
{
    const REMOTE_FUNCTION function = functionInForce();
    return function == REMOTE_FN_FREQUENCY || function == REMOTE_FN_PERIOD;
}

bool Remote3458FunctionView::isVoltageSource() const
{
    // Tests the source chosen for the counter, not the active function. setCounterRange() and
    // setCounterInputPath() take a false answer as current.
    return m_frequencySource == FN_ACV || m_frequencySource == FN_ACDCV;
}

short Remote3458FunctionView::remoteReset()
{
    m_pManager->onAbortMeasurement();
    // onModelReset() does not touch these three members, so a reset that reaches only that method
    // keeps the offset compensation, frequency source and query format.
    m_offsetCompensation = false;
    m_frequencySource = FN_ACV;
    m_queryFormat = QUERY_NORM;
    if (RemotePortsView* pPorts = RemoteManager::portConfiguration())
        pPorts->setGpibEol(2);
    // The view's own state is renewed after this whatever the result, also when the reset was
    // refused; the caller learns of a refusal from the return value.
    const short result = m_pManager->checkAndWaitOnAction(new Remote3458ResetAction);
    // Sets all three event indexes to EVENT_AUTO, so the timer index has to be stored after this
    // call. Stored earlier, it would be overwritten and the sample event reported as AUTO.
    onModelReset();
    // The reset action leaves the sample timer on.
    m_sampleEventIndex = EVENT_TIMER;
    return result;
}

void Remote3458FunctionView::onModelReset()
{
    // Nothing is asked of the model here, as it may have no active function at this moment. The
    // flag makes the next functionInForce() or followFunctionInForce() ask.
    m_isFunctionToFollow = true;
    m_armEventIndex = EVENT_AUTO;
    m_triggerEventIndex = EVENT_AUTO;
    m_sampleEventIndex = EVENT_AUTO;
    m_mathOperationA = RemoteMathFunctionAction::MATH_OFF;
    m_mathOperationB = RemoteMathFunctionAction::MATH_OFF;
}

// Function, range and resolution.

// After a reset the model measures a function of its own, under that
// function's own name (DC volts, not DSDC); otherwise the view follows only
// a function that measures otherwise than its name says.
void Remote3458FunctionView::followFunctionInForce() const
{
    // The exchange reads and clears the flag in one step, so of two callers arriving together only
    // one treats the function as fresh from a reset. Clearing it before the query matters too: a
    // reset that comes during the query sets the flag again and is followed by the next call.
    const bool isAfterReset = m_isFunctionToFollow.exchange(false);
    const int measured = query<int>(measuredFunction, NO_MEASURED_FUNCTION);
    if (measured == NO_MEASURED_FUNCTION) {
        // The question is put off: the flag returns to true if this call had taken it, and stays
        // true if another reset has set it meanwhile. Name and function keep their former values.
        m_isFunctionToFollow = m_isFunctionToFollow || isAfterReset;
        return;
    }
    // With the name FN_DSDC and DC volts measured, both sides are REMOTE_FN_DCV and the name
    // stays. If the model has moved to AC volts they differ, and the name becomes FN_ACV. Right
    // after a reset the comparison does not count, so FN_DSDC gives way to FN_DCV.
    if (!isAfterReset && measured == functionOfName(m_functionName))
        return;
    // A function the 3458A lacks is reported as FN_OFF, while m_activeFunction keeps the last one
    // that had a counterpart, so settings still have a function to go to.
    m_functionName = nameOfFunction(REMOTE_FUNCTION(measured));
    if (measured != REMOTE_FN_NONE)
        m_activeFunction = REMOTE_FUNCTION(measured);
}

// The settings that follow a reset go to the function the model measures,
// not to the one chosen here before it.
REMOTE_FUNCTION Remote3458FunctionView::functionInForce() const
{
    // Without a pending reset the stored function is used and the model is not asked.
    // activeFunction() and remoteFunctionName() ask on each call, so they also notice a function
    // changed by other means.
    if (m_isFunctionToFollow)
        followFunctionInForce();
    return m_activeFunction;
}

REMOTE_FUNCTION Remote3458FunctionView::activeFunction()
{
    followFunctionInForce();
    return m_activeFunction;
}

Remote3458FunctionView::REMOTE_FUNCTION_LIST Remote3458FunctionView::remoteFunctionName()
{
    followFunctionInForce();
    return m_functionName;
}

short Remote3458FunctionView::setActiveFunction(REMOTE_FUNCTION function)
{
    m_activeFunction = function;
    return m_pManager->setPrimaryOperation(function);
}

short Remote3458FunctionView::setRange(REMOTE_FUNCTION function, double range)
{
    RemoteFunctionView* pNative = RemoteManager::functionConfiguration();
    if (pNative == nullptr)
        return MR_SETTINGS_CONFLICT;
    // The ohms mode is decided by the range about to be set, before it is set: with compensation
    // on, 10000 selects mode 1 and 100000 selects mode 0, as the limit is 20000. The returned
    // result is that of the range alone.
    if (function == REMOTE_FN_FOUR_WIRE_OHMS)
        pNative->setFourWireOhmsMode(m_offsetCompensation && range <= OFFSET_COMPENSATION_LIMIT ? 1 : 0);
    return pNative->setRange(function, range);
}

short Remote3458FunctionView::setFourWireOhmsMode()
{
    RemoteFunctionView* pNative = RemoteManager::functionConfiguration();
    if (pNative == nullptr)
        return MR_SETTINGS_CONFLICT;
    // Decides by the range now in force, where setRange() goes by the new one. With compensation
    // off the && stops early and no range query is made.
    return pNative->setFourWireOhmsMode(m_offsetCompensation && currentRange() <= OFFSET_COMPENSATION_LIMIT ? 1 : 0);
}

double Remote3458FunctionView::currentRange()
{
    using Getter = RemoteRangeOrResolutionResponseAction::Getter;
    const auto range = static_cast<Getter>(&DevorizeRanges::rangeAsFactor);
    return m_pManager->waitForReal(new RemoteRangeOrResolutionResponseAction(range, activeFunction()));
}

short Remote3458FunctionView::setResolutionAsFactor(REMOTE_FUNCTION function, double percent)
{
    return m_pManager->checkAndWaitOnAction(new Remote3458ResPercentageAction(function, percent));
}

short Remote3458FunctionView::setResolution(double value)
{
    // For frequency and period the value sets the counter's gate time; the other functions take it
    // as a resolution of their ranges object.
    if (isCounterActive())
        return set([value] {
            return onModel<CounterOperation>(CounterOperation::instance(),
                                             [value](CounterOperation* pCounter) { return pCounter->setGateTimeFromValue(value); });
        });
    return m_pManager->checkAndWaitOnAction(
        new RemoteRangeOrResolutionRequestAction(&DevorizeRanges::setResolutionFromValue, value, functionInForce()));
}

short Remote3458FunctionView::setResolutionAsDigits(uint8_t digits)
{
    return m_pManager->checkAndWaitOnAction(new RemoteResolutionAsDigitsAction(functionInForce(), digits));
}

unsigned Remote3458FunctionView::resolutionAsDigits() const
{
    const QVariant digits = m_pManager->requestActionAndWait(new RemoteResolutionDigitsQueryAction(functionInForce()));
    // The answer is a QVariant that need not hold a digit count, so its type is tested first.
    // Anything but an unsigned char counts as 0 digits.
    return digits.userType() == qMetaTypeId<unsigned char>() ? digits.value<unsigned char>() : 0u;
}

short Remote3458FunctionView::setNplc(double cycles)
{
    // Taken before the lambda is built: functionInForce() may itself send a query to the GUI
    // thread and wait for it, which must not happen inside an action running on that thread. The
    // other function-dependent setters and getters keep the same order.
    const REMOTE_FUNCTION function = functionInForce();
    return set([function, cycles] {
        return onModel<AcquisitionSettings>(acquisitionOf(function),
                                            [cycles](AcquisitionSettings* pSettings) { return pSettings->setNplc(cycles); });
    });
}

double Remote3458FunctionView::nplc() const
{
    const REMOTE_FUNCTION function = functionInForce();
    return query<double>(
        [function] {
            AcquisitionSettings const* pSettings = acquisitionOf(function);
            return pSettings != nullptr ? pSettings->nplc() : MeasurementStatus::scpiNan();
        },
        MeasurementStatus::scpiNan());
}

short Remote3458FunctionView::set3458ApertureValue(double seconds)
{
    const REMOTE_FUNCTION function = functionInForce();
    return set([function, seconds] {
        return onModel<AcquisitionSettings>(acquisitionOf(function), [seconds](AcquisitionSettings* pSettings) {
            return pSettings->setApertureTime(seconds);
        });
    });
}

short Remote3458FunctionView::set3458DefaultAperture()
{
    const REMOTE_FUNCTION function = functionInForce();
    return set([function] {
        return onModel<AcquisitionSettings>(acquisitionOf(function),
                                            [](AcquisitionSettings* pSettings) { return pSettings->setDefaultApertureTime(); });
    });
}

double Remote3458FunctionView::apertureValue() const
{
    const REMOTE_FUNCTION function = functionInForce();
    return query<double>(
        [function] {
            AcquisitionSettings const* pSettings = acquisitionOf(function);
            return pSettings != nullptr ? pSettings->apertureTime() : MeasurementStatus::scpiNan();
        },
        MeasurementStatus::scpiNan());
}

// Counter, AC and input.

double Remote3458FunctionView::counterRange() const
{
    // Derived from the chosen source alone, without asking the model: 1000.0 for the voltage
    // sources, 1.0 for the current sources and 0.0 for any other.
    if (isVoltageSource())
        return 1000.0;
    return m_frequencySource == FN_ACI || m_frequencySource == FN_ACDCI ? 1.0 : 0.0;
}

short Remote3458FunctionView::setCounterRange(double range)
{
    // A source that is not a voltage source is taken as current, also one for which counterRange()
    // answers 0.0.
    const REMOTE_FUNCTION input = isVoltageSource() ? REMOTE_FN_COUNTER_ACV : REMOTE_FN_COUNTER_ACI;
    return m_pManager->checkAndWaitOnAction(new RemoteCounterRangeAction(input, range));
}

short Remote3458FunctionView::setCounterGateTimer(double resolution)
{
    return set([resolution] {
        return onModel<CounterOperation>(CounterOperation::instance(), [resolution](CounterOperation* pCounter) {
            // A finer resolution gives a larger value: 0.001 passes 0.1 to the counter and 0.00001
            // passes 10. The resolution is the divisor and must not be 0.
            return pCounter->setGateTimeFromValue(0.0001 / resolution);
        });
    });
}

short Remote3458FunctionView::setCounterInputPath()
{
    const auto path = isVoltageSource() ? CounterOperation::PATH_ACV_SIGNAL : CounterOperation::PATH_ACI_SIGNAL;
    return set([path] {
        return onModel<CounterOperation>(CounterOperation::instance(),
                                         [path](CounterOperation* pCounter) { return pCounter->setCounterInputPath(path); });
    });
}

short Remote3458FunctionView::setCounterCoupling()
{
    // Only the AC+DC sources couple DC; any other source counts AC coupled.
    const bool isDc = m_frequencySource == FN_ACDCV || m_frequencySource == FN_ACDCI;
    const auto coupling = isDc ? OperationBase::DC_COUPLING : OperationBase::AC_COUPLING;
    return set([coupling] {
        return onModel<CounterOperation>(CounterOperation::instance(),
                                         [coupling](CounterOperation* pCounter) { return pCounter->setCoupling(coupling); });
    });
}

short Remote3458FunctionView::setFrequencySource(uint8_t source)
{
    m_frequencySource = REMOTE_FUNCTION_LIST(source);
    // While another function is active the source is only remembered and the model is left alone.
    if (isCounterActive())
        return setCounterInputPath();
    return MR_OK;
}

unsigned Remote3458FunctionView::frequencySourceNumericIndex() const
{
    // A stored value other than the three listed is reported as FN_ACV, so the query returns one
    // of the four source numbers whatever was stored.
    switch (m_frequencySource) {
    case FN_ACDCV:
    case FN_ACI:
    case FN_ACDCI:
        return m_frequencySource;
    default:
        return FN_ACV;
    }
}

short Remote3458FunctionView::setAcvCoupling(uint8_t index)
{
    const int coupling = RemoteHelpers::mapIndexToCoupling(index);
    // A negative mapping result is itself the refusal code and is returned without starting an
    // action. The other setters that map an index follow the same pattern.
    if (coupling < 0)
        return short(coupling);
    return set([coupling] {
        return onModel<AcSettings>(acSettingsOf(REMOTE_FN_ACV), [coupling](AcSettings* pSettings) {
            return pSettings->setSignalCoupling(OperationBase::COUPLING(coupling), true);
        });
    });
}

short Remote3458FunctionView::set3458AcBandwidth(double high)
{
    // The limit is exclusive: for voltage 2000000 still gives WIDEBAND and 2000001 gives
    // EXTENDED_HF, while AC current stays at WIDEBAND. A function other than AC current counts as
    // AC volts, so under DC volts this changes the AC volts settings.
    const bool isCurrent = functionInForce() == REMOTE_FN_ACI;
    const auto bandwidth =
        !isCurrent && high > EXTENDED_BANDWIDTH_ABOVE ? AcSettings::EXTENDED_HF : AcSettings::WIDEBAND;
    const REMOTE_FUNCTION function = isCurrent ? REMOTE_FN_ACI : REMOTE_FN_ACV;
    return set([function, bandwidth] {
        return onModel<AcSettings>(acSettingsOf(function),
                                   [bandwidth](AcSettings* pSettings) { return pSettings->setBandwidth(bandwidth); });
    });
}

short Remote3458FunctionView::set3458DefaultACBandwidth()
{
    const REMOTE_FUNCTION function = functionInForce() == REMOTE_FN_ACI ? REMOTE_FN_ACI : REMOTE_FN_ACV;
    return set([function] {
        return onModel<AcSettings>(acSettingsOf(function),
                                   [](AcSettings* pSettings) { return pSettings->setBandwidth(AcSettings::WIDEBAND); });
    });
}

bool Remote3458FunctionView::isBandwidthWide() const
{
    const REMOTE_FUNCTION function = functionInForce() == REMOTE_FN_ACI ? REMOTE_FN_ACI : REMOTE_FN_ACV;
    return query<bool>(
        [function] {
            // Missing settings count as wide, in line with the fallback and with the default
            // bandwidth.
            AcSettings const* pSettings = acSettingsOf(function);
            return pSettings == nullptr || pSettings->bandwidth() == AcSettings::WIDEBAND;
        },
        true);
}

short Remote3458FunctionView::setFixedInputImpedance(uint8_t index)
{
    const int zIn = Remote3458Helpers::mapIndexToInputImpedance(index);
    if (zIn < 0)
        return short(zIn);
    return set([zIn] {
        // The setting goes to DC volts, whichever function is active.
        PrimaryOperation* pDcv = RemoteHelpers::mapToPrimaryOperation(REMOTE_FN_DCV);
        return onModel<InputImpedanceSettings>(pDcv != nullptr ? pDcv->impedanceSettings() : nullptr,
                                               [zIn](InputImpedanceSettings* pSettings) {
                                                   return pSettings->setZin(InputImpedanceSettings::INPUT_Z(zIn), true);
                                               });
    });
}

bool Remote3458FunctionView::inputImpedance() const
{
    return query<bool>([] {
        PrimaryOperation* pDcv = RemoteHelpers::mapToPrimaryOperation(REMOTE_FN_DCV);
        InputImpedanceSettings const* pSettings = pDcv != nullptr ? pDcv->impedanceSettings() : nullptr;
        // True for an impedance setting other than the one with the value 0; false when DC volts
        // has no impedance settings to ask.
        return pSettings != nullptr && pSettings->zIn() != 0;
    });
}

short Remote3458FunctionView::setOffsetCompensation(bool on)
{
    m_offsetCompensation = on;
    RemoteFunctionView* pNative = RemoteManager::functionConfiguration();
    const REMOTE_FUNCTION function = functionInForce();
    // Two-wire ohms gets mode 0 also when compensation is switched on. Four-wire ohms works its
    // mode out from the flag just stored and the present range. For another function only the flag
    // is kept, and setRange() uses it once it is called for four-wire ohms. The results of the
    // mode calls are dropped, so the answer is MR_OK.
    if (pNative != nullptr && function == REMOTE_FN_TWO_WIRE_OHMS)
        pNative->setTwoWireOhmsMode(0);
    else if (function == REMOTE_FN_FOUR_WIRE_OHMS)
        setFourWireOhmsMode();
    return MR_OK;
}

short Remote3458FunctionView::setInputTerminals(uint8_t index)
{
    const int terminals = Remote3458Helpers::mapIndexToTerminals(index);
    if (terminals < 0)
        return short(terminals);
    return set([terminals] {
        return onModel<InputsOperation>(InputsOperation::instance(), [terminals](InputsOperation* pInputs) {
            return pInputs->setTerminals(InputsOperation::INPUT_TYPE(terminals));
        });
    });
}

bool Remote3458FunctionView::isTerminalScan() const
{
    return query<bool>([] {
        InputsOperation const* pInputs = InputsOperation::instance();
        return pInputs != nullptr && pInputs->isScan();
    });
}

short Remote3458FunctionView::isTerminalSetTo(uint8_t index) const
{
    // Changes nothing: index 1 (front) or 2 (rear) is accepted if the terminals already stand
    // there, and any other index is refused without asking the model.
    if (index != 1 && index != 2)
        return MR_SETTINGS_CONFLICT;
    return inputTerminalAsIndex() == index ? short(MR_OK) : short(MR_SETTINGS_CONFLICT);
}

unsigned Remote3458FunctionView::inputTerminalAsIndex() const
{
    // 0 stands for a missing operation and for terminals that are neither front nor rear, so
    // isTerminalSetTo() cannot match it.
    return query<unsigned>([] {
        InputsOperation const* pInputs = InputsOperation::instance();
        if (pInputs == nullptr)
            return 0u;
        if (pInputs->terminals() == InputsOperation::TERMINALS_FRONT)
            return 1u;
        return pInputs->terminals() == InputsOperation::TERMINALS_REAR ? 2u : 0u;
    });
}

short Remote3458FunctionView::setLineFrequency(double hertz)
{
    // Within half a hertz of 50 means 50 Hz, so 49.6 and 50.4 qualify. Any other value, 50.5 and
    // 400 included, selects 60 Hz.
    const auto frequency = std::fabs(hertz - 50.0) < 0.5 ? GlobalSetupOperation::LINE_FREQUENCY_50HZ
                                                          : GlobalSetupOperation::LINE_FREQUENCY_60HZ;
    return set([frequency] {
        return onModel<GlobalSetupOperation>(GlobalSetupOperation::instance(), [frequency](GlobalSetupOperation* pGlobal) {
            return pGlobal->setLineFrequency(frequency);
        });
    });
}

short Remote3458FunctionView::setLineFrequencyAuto()
{
    return set([] {
        return onModel<GlobalSetupOperation>(GlobalSetupOperation::instance(), [](GlobalSetupOperation* pGlobal) {
            return pGlobal->setLineFrequency(GlobalSetupOperation::LINE_FREQUENCY_AUTO);
        });
    });
}

short Remote3458FunctionView::setVDigitizeAcCoupled()
{
    return set([] {
        return onModel<DigitizeOperation>(DigitizeOperation::instance(), [](DigitizeOperation* pDigitize) {
            return pDigitize->setCouplingZinVolts(OperationBase::IMPEDANCE_AND_COUPLING(4));
        });
    });
}

short Remote3458FunctionView::setVDigitizeDcCoupled()
{
    return set([] {
        return onModel<DigitizeOperation>(DigitizeOperation::instance(), [](DigitizeOperation* pDigitize) {
            return pDigitize->setCouplingZinVolts(OperationBase::DC_AUTO_IMPEDANCE);
        });
    });
}

// Trigger and output.

short Remote3458FunctionView::setTriggerEventSource(uint8_t index)
{
    // A single trigger is a held layer plus one software event: the layer is set to EVENT_HOLD
    // unless it is recorded as held already, then one event is sent to arm layer 1. The index is
    // stored as EVENT_HOLD, so the query after a single trigger reports the hold and not SGL.
    if (index == EVENT_SGL) {
        short result = MR_OK;
        if (m_triggerEventIndex != EVENT_HOLD)
            result = m_pManager->checkAndWaitOnAction(new RemoteTriggerEventSourceAction(TriggerSettings::EVENT_HOLD));
        m_triggerEventIndex = EVENT_HOLD;
        if (RemoteTriggerView* pTrigger = RemoteManager::triggerConfiguration())
            pTrigger->softTriggerImmediate(RemoteTriggerView::ARM_LAYER_1);
        return result;
    }
    const auto source = TriggerSettings::EVENT_SOURCE(Remote3458Helpers::mapIndexToEventSource(index));
    const short result = m_pManager->checkAndWaitOnAction(new RemoteTriggerEventSourceAction(source));
    m_triggerEventIndex = index;
    return result;
}

std::string Remote3458FunctionView::triggerEventAsString() const
{
    return Remote3458Helpers::mapEventSourceToString(m_triggerEventIndex);
}

short Remote3458FunctionView::setTriggerArmEventSource(uint8_t index, unsigned count, bool single)
{
    const auto source = TriggerSettings::EVENT_SOURCE(Remote3458Helpers::mapIndexToEventSource(index));
    // For a single arm with count 3 the action programs 3 arm cycles of one event each, and the
    // loop below sends 3 software events. The two numbers must agree, or cycles would be left
    // waiting for an event.
    const short result = m_pManager->checkAndWaitOnAction(new RemoteTArmEventSourceAction(source, count, single));
    m_armEventIndex = index;
    // A single arm holds afterwards: each of its arm cycles is one event, as
    // TRIG SGL gives its layer.
    if (single && result >= 0)
        if (RemoteTriggerView* pTrigger = RemoteManager::triggerConfiguration())
            for (unsigned cycle = 0; cycle < count; ++cycle)
                pTrigger->softTriggerImmediate(RemoteTriggerView::ARM_LAYER_2);
    return result;
}

std::string Remote3458FunctionView::triggerArmEventAsString() const
{
    return Remote3458Helpers::mapEventSourceToString(m_armEventIndex);
}

short Remote3458FunctionView::setSampleEventSource(uint8_t index)
{
    return set3458EventSource(SAMPLE_LAYER, index);
}

std::string Remote3458FunctionView::sampleEventSourceAsString() const
{
    return Remote3458Helpers::mapEventSourceToString(m_sampleEventIndex);
}

short Remote3458FunctionView::set3458EventSource(uint8_t layer, uint8_t source)
{
    const auto eventSource = TriggerSettings::EVENT_SOURCE(Remote3458Helpers::mapIndexToEventSource(source));
    // Sets the event source alone, without the external edge that the arm and trigger actions set
    // beforehand; setExternalEdge() is the separate call for that.
    const short result =
        setOnLayer(layer, [eventSource](TriggerSettings* pSettings) { return pSettings->setEventSource(eventSource); });
    // The layer's event as TARM?, TRIG? and NRDGS? report it.
    std::atomic<uint8_t>* stored[] = {&m_sampleEventIndex, &m_triggerEventIndex, &m_armEventIndex};
    // The array follows the order of SAMPLE_LAYER, TRIGGER_LAYER and ARM_LAYER, and the bound
    // keeps a larger layer number from indexing past its end.
    if (layer < 3)
        *stored[layer] = source;
    return result;
}

short Remote3458FunctionView::setTriggerDelay(double seconds)
{
    return setOnLayer(ARM_LAYER, [seconds](TriggerSettings* pSettings) { return pSettings->setDelay(seconds); });
}

short Remote3458FunctionView::setTriggerArmDelay(double seconds)
{
    return setOnLayer(TRIGGER_LAYER, [seconds](TriggerSettings* pSettings) { return pSettings->setDelay(seconds); });
}

short Remote3458FunctionView::setTriggerSampleDelay(double seconds)
{
    return setOnLayer(SAMPLE_LAYER, [seconds](TriggerSettings* pSettings) { return pSettings->setDelay(seconds); });
}

// The layer setTriggerDelay sets, so that DELAY? reports what DELAY set.
double Remote3458FunctionView::triggerDelay() const
{
    return layerValue(ARM_LAYER, [](TriggerSettings const* pSettings) { return pSettings->delay(); });
}

short Remote3458FunctionView::setSampleTriggerTimer(double seconds)
{
    return setOnLayer(SAMPLE_LAYER, [seconds](TriggerSettings* pSettings) { return pSettings->setTimer(seconds); });
}

double Remote3458FunctionView::sampleTriggerTimerInterval() const
{
    return layerValue(SAMPLE_LAYER, [](TriggerSettings const* pSettings) { return pSettings->timer(); });
}

unsigned Remote3458FunctionView::triggerCount() const
{
    // layerValue() carries doubles, so the count travels as one and is cast back; a double holds
    // any 32-bit count exactly.
    return unsigned(
        layerValue(SAMPLE_LAYER, [](TriggerSettings const* pSettings) { return double(pSettings->measurementCount()); }));
}

bool Remote3458FunctionView::isTriggerHeld() const
{
    // The three layers are read within one action and one held layer is enough for true. The model
    // is asked here, not the stored event indexes.
    return query<bool>([] {
        for (const int layer : {SAMPLE_LAYER, TRIGGER_LAYER, ARM_LAYER}) {
            TriggerSettings const* pSettings = layerOf(layer);
            if (pSettings != nullptr && pSettings->eventSource() == TriggerSettings::EVENT_HOLD)
                return true;
        }
        return false;
    });
}

short Remote3458FunctionView::setTriggerHoldOffValue(double seconds)
{
    // The value goes in before the switch to manual, so the manual hold-off does not begin with an
    // old value. If the value is refused, the mode stays as it was.
    const short result =
        setOnLayer(SAMPLE_LAYER, [seconds](TriggerSettings* pSettings) { return pSettings->setTriggerEventHoldoff(seconds); });
    if (result < 0)
        return result;
    return setOnLayer(SAMPLE_LAYER, [](TriggerSettings* pSettings) {
        return pSettings->setTriggerAutoHoldoff(TriggerSettings::HOLDOFF_MANUAL);
    });
}

short Remote3458FunctionView::setSweepTriggerParameters(double interval, unsigned count)
{
    return m_pManager->checkAndWaitOnAction(new Remote3458SweepAction(interval, count));
}

short Remote3458FunctionView::setExternalEdge()
{
    // The edge belongs to the trigger setup as a whole and not to one layer, so this is the same
    // setting that the external-source actions change.
    return set([] {
        return onModel<TriggerSetupOperation>(TriggerSetupOperation::instance(), [](TriggerSetupOperation* pSetup) {
            return pSetup->setTriggerExternalEdge(TriggerSetupOperation::TTL_NEGATIVE);
        });
    });
}

short Remote3458FunctionView::setLevelFilter(uint8_t index)
{
    const int filter = Remote3458Helpers::mapIndexToFilter(index);
    if (filter < 0)
        return short(filter);
    return set([filter] {
        return onModel<TriggerSetupOperation>(TriggerSetupOperation::instance(), [filter](TriggerSetupOperation* pSetup) {
            return pSetup->setFilterSetting(TriggerSetupOperation::FILTER_SETTINGS(filter));
        });
    });
}

bool Remote3458FunctionView::levelFilter() const
{
    return query<bool>([] {
        TriggerSetupOperation const* pSetup = TriggerSetupOperation::instance();
        return pSetup != nullptr && pSetup->filterSetting() == TriggerSetupOperation::FILTER_ON;
    });
}

double Remote3458FunctionView::signalLevel() const
{
    return query<double>([] {
        TriggerSetupOperation const* pSetup = TriggerSetupOperation::instance();
        return pSetup != nullptr ? double(pSetup->signalLevel()) : 0.0;
    });
}

unsigned Remote3458FunctionView::couplingIndex() const
{
    return query<bool>([] {
               TriggerSetupOperation const* pSetup = TriggerSetupOperation::instance();
               return pSetup != nullptr && pSetup->isCouplingAc();
           })
               ? 2u
               : 1u;
}

short Remote3458FunctionView::setDigitizeTriggerArmEventSource()
{
    // The three digitize event methods cover one layer each: this one holds the arm layer, the
    // next makes the trigger layer wait for the signal level, and the last times the samples.
    return set3458EventSource(ARM_LAYER, EVENT_HOLD);
}

short Remote3458FunctionView::setDigitizeTriggerEventSource()
{
    // The level is set to 0.0 before the layer begins to wait for it, so that the former level
    // cannot trigger. A refused level leaves the event source unchanged.
    const short result = set([] {
        return onModel<TriggerSetupOperation>(TriggerSetupOperation::instance(),
                                              [](TriggerSetupOperation* pSetup) { return pSetup->setSignalLevel(0.0); });
    });
    if (result < 0)
        return result;
    return set3458EventSource(TRIGGER_LAYER, EVENT_LEVEL);
}

short Remote3458FunctionView::setDigitizeSampleEventSource()
{
    const short result = set3458EventSource(SAMPLE_LAYER, EVENT_TIMER);
    if (result < 0)
        return result;
    // An interval of 0.00002 s is 20 microseconds, or 50000 samples a second.
    return setOnLayer(SAMPLE_LAYER, [](TriggerSettings* pSettings) { return pSettings->setTimer(DIGITIZE_SAMPLE_INTERVAL); });
}

short Remote3458FunctionView::setTriggerOutput(uint8_t index)
{
    const int output = Remote3458Helpers::mapIndexToTriggerOutput(index);
    if (output < 0)
        return short(output);
    // An index that maps to no output has returned above, so the previous index stays in place for
    // it.
    m_externalOutputIndex = index;
    return set([output] {
        return onModel<TriggerOutput>(TriggerOutput::m_pInstance, [output](TriggerOutput* pOutput) {
            return pOutput->setTriggerOutput(TriggerOutput::TRIGGER_OUTPUT(output));
        });
    });
}

short Remote3458FunctionView::setPolarity(uint8_t index)
{
    const int polarity = Remote3458Helpers::mapIndexToPolarity(index);
    if (polarity < 0)
        return short(polarity);
    return set([polarity] {
        return onModel<TriggerOutput>(TriggerOutput::m_pInstance, [polarity](TriggerOutput* pOutput) {
            return pOutput->setPolarity(TriggerOutput::POLARITY(polarity));
        });
    });
}

unsigned Remote3458FunctionView::polarityIndex() const
{
    TriggerOutput const* pOutput = TriggerOutput::m_pInstance;
    return pOutput != nullptr && pOutput->polarity() == TriggerOutput::POSITIVE ? 1u : 0u;
}

short Remote3458FunctionView::setMessageEndType(uint8_t type)
{
    m_messageEndType = type;
    if (RemotePortsView* pPorts = RemoteManager::portConfiguration())
        pPorts->setGpibEoi(type);
    return MR_OK;
}

// Formats, math and what the instrument cannot do.

std::string Remote3458FunctionView::queryFormatAsString() const
{
    return QUERY_FORMAT_WORDS[m_queryFormat <= QUERY_ALPHA ? m_queryFormat : QUERY_NORM];
}

short Remote3458FunctionView::setDataFormat(uint8_t index)
{
    const int format = Remote3458Helpers::mapIndexToDataFormat(index);
    if (format < 0)
        return short(format);
    // The data format is set directly and not through an action, so m_viewMutex guards it;
    // dataFormatIndex() takes the same mutex to read it.
    std::lock_guard<std::mutex> locker(m_viewMutex);
    if (RemotePorts* pPorts = RemotePorts::m_pInstance)
        pPorts->setDataFormat(RemotePorts::DATA_FORMAT(format));
    return MR_OK;
}

uint8_t Remote3458FunctionView::dataFormatIndex() const
{
    std::lock_guard<std::mutex> locker(m_viewMutex);
    // Without a ports object the format counts as ASCII, and a format for which the mapping gives
    // a negative result is reported as index 0.
    RemotePorts const* pPorts = RemotePorts::m_pInstance;
    const int index = Remote3458Helpers::mapDataFormatToIndex(pPorts != nullptr ? pPorts->dataFormat()
                                                                                : RemotePorts::FORMAT_ASCII);
    return uint8_t(index < 0 ? 0 : index);
}

unsigned Remote3458FunctionView::dataFormatAsNumericIndex() const
{
    return unsigned(Remote3458Helpers::mapDataFormatToQueryIndex(dataFormatIndex()));
}

std::string Remote3458FunctionView::dataFormatAsString() const
{
    return Remote3458Helpers::mapDataFormatToString(dataFormatIndex());
}

short Remote3458FunctionView::setMathFirstOperation(uint8_t operation, double value)
{
    // The first operation takes the place of every one before it: what they
    // set (a null's offset) ends first, as MATH OFF ends it.
    m_mathOperationA = RemoteMathFunctionAction::MATH_OFF;
    m_mathOperationB = RemoteMathFunctionAction::MATH_OFF;
    // After a null with 5.0, a new first operation of dB would still find parameter C active; this
    // action switches it off. The second action is started only if this one was accepted.
    const short ended =
        m_pManager->checkAndWaitOnAction(new RemoteMathFunctionAction(RemoteMathFunctionAction::MATH_OFF, 0.0));
    if (ended < 0 || operation == RemoteMathFunctionAction::MATH_OFF)
        return ended;
    // Recorded only now, so that after a refused end or a plain MATH OFF both operations read as
    // MATH_OFF.
    m_mathOperationA = operation;
    return m_pManager->checkAndWaitOnAction(
        new RemoteMathFunctionAction(RemoteMathFunctionAction::EM_3458_MATH_FUNCTIONS(operation), value));
}

short Remote3458FunctionView::setMathSecondOperation(uint8_t operation, double value)
{
    // Nothing is ended beforehand, so this adds to the first operation: a null followed by a
    // second operation of dB keeps C active beside the dB reference.
    m_mathOperationB = operation;
    return m_pManager->checkAndWaitOnAction(
        new RemoteMathFunctionAction(RemoteMathFunctionAction::EM_3458_MATH_FUNCTIONS(operation), value));
}

std::string Remote3458FunctionView::mathOperationAAsString() const
{
    return Remote3458Helpers::mapMathFunctionToString(m_mathOperationA);
}

std::string Remote3458FunctionView::mathOperationBAsString() const
{
    return Remote3458Helpers::mapMathFunctionToString(m_mathOperationB);
}

unsigned Remote3458FunctionView::mathOperationAAsQueryIndex() const
{
    return unsigned(Remote3458Helpers::mapMathFunctionToQueryIndex(m_mathOperationA));
}

unsigned Remote3458FunctionView::mathOperationBAsQueryIndex() const
{
    return unsigned(Remote3458Helpers::mapMathFunctionToQueryIndex(m_mathOperationB));
}

short Remote3458FunctionView::storeMathParameters(uint8_t reg, double value)
{
    // Stores values only. Whether they take part in the readings is decided by the math
    // operations, which switch the parameters on.
    return m_pManager->checkAndWaitOnAction(
        new RemoteStoreMathFunctionAction(RemoteStoreMathFunctionAction::EM_3458_SMATH_FUNCTIONS(reg), value));
}

std::string Remote3458FunctionView::statisticAsString(double value) const
{
    // A statistic is written with the resolution digits of the function in force, so each of these
    // strings also costs a query to the model.
    return QueryResponse::toNR3(MeasurementStatus::to3458Double(value), uint8_t(resolutionAsDigits()));
}

std::string Remote3458FunctionView::statisticsMeanAsString() const
{
    IoManager const* pIo = IoManager::m_pInstance;
    return statisticAsString(pIo != nullptr ? pIo->getStatsSummary(false).mean : 0.0);
}

std::string Remote3458FunctionView::statsNumberSamplesAsString() const
{
    IoManager const* pIo = IoManager::m_pInstance;
    // The count takes the same path as the mean and the deviation, so it comes out in NR3 notation
    // and not as a plain integer.
    return statisticAsString(pIo != nullptr ? double(pIo->getStatsSummary(false).count) : 0.0);
}

std::string Remote3458FunctionView::statsStdDeviationAsString() const
{
    IoManager const* pIo = IoManager::m_pInstance;
    return statisticAsString(pIo != nullptr ? pIo->getStatsSummary(false).standardDeviation : 0.0);
}

short Remote3458FunctionView::readingMemoryState(uint8_t mode) const
{
    return mode == 0 ? short(MR_OK) : short(OPERATION_UNAVAILABLE);
}

short Remote3458FunctionView::performCalibration() const
{
    // This method and those after it answer with the same fixed refusal. They ignore their
    // arguments and touch neither the view nor the model.
    return OPERATION_UNAVAILABLE;
}

short Remote3458FunctionView::callSubprogram(std::string const&) const
{
    return OPERATION_UNAVAILABLE;
}

short Remote3458FunctionView::calibrationString(std::string const&) const
{
    return OPERATION_UNAVAILABLE;
}

short Remote3458FunctionView::compressSubprogram(std::string const&) const
{
    return OPERATION_UNAVAILABLE;
}

short Remote3458FunctionView::continueSubprogram(std::string const&) const
{
    return OPERATION_UNAVAILABLE;
}

short Remote3458FunctionView::diagnostics() const
{
    return OPERATION_UNAVAILABLE;
}

short Remote3458FunctionView::memoryMath(uint8_t) const
{
    return OPERATION_UNAVAILABLE;
}

short Remote3458FunctionView::recallMath() const
{
    return OPERATION_UNAVAILABLE;
}

} // namespace Kestrune
