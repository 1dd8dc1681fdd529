/*
 * Carries out a CONFigure command and answers its query. The constructor keeps numbers and
 * keywords as given; execute() picks a branch by function code, and the branch turns keywords into
 * numbers, writes them into the function's operation and ends in respond() or configureFunction(),
 * which settle what the request waits for. Settings are applied before the function is changed, so
 * that an error code handed to configureFunction() stops the change. The range has to be worked
 * out before the resolution, because a resolution keyword is scaled by m_computedRange. A value of
 * -1.0 stands for one that was not given.
 */
#include "RemoteFunctionConfigurationAction.h"

#include "FunctionManager.h"
#include "MathHelpers.h"
#include "primary/CounterOperation.h"
#include "primary/OhmsOperation.h"
#include "primary/PrimaryOperation.h"
#include "primary/PrtOperation.h"
#include "primary/RfPowerOperation.h"
#include "primary/ShuntOperation.h"
#include "primary/ThermocoupleOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "queue/QueryResponse.h"
#include "setup/Capabilities.h"

namespace Kestrune {
namespace {

// Any code other than two-wire ohms gives four-wire, so the caller has to test for an ohms code
// first.
OperationBase::TERMINAL_SENSING ohmsSensing(REMOTE_FUNCTION function)
{
    return function == REMOTE_FN_TWO_WIRE_OHMS ? OperationBase::TWO_WIRE : OperationBase::FOUR_WIRE;
}

// The preset a keyword names: "MIN", "MAX" or, for any other, the default.
double presetLimit(std::string const& keyword, double minimum, double maximum, double fallback)
{
    if (keyword == "MIN")
        return minimum;
    if (keyword == "MAX")
        return maximum;
    return fallback;
}

std::string nr3(double value)
{
    return QueryResponse::toNR3(value, 1);
}

// The CONFigure? text of the active function, without its quotes.
std::string configurationText(PrimaryOperation const& operation)
{
    const std::string name = operation.remoteFunctionName().toStdString();
    DevorizeRanges const* pRanges = operation.rangingTables();
    const FunctionManager::FUNCTION function = operation.functionAsEnumeration();
    // Without ranging tables there is no range or resolution to show: the counter gives its gate
    // time instead, other functions just their name.
    if (pRanges == nullptr) {
        if (function == FunctionManager::FN_COUNTER)
            return name + ' ' + nr3(static_cast<CounterOperation const&>(operation).gateTimeAsValue());
        return name;
    }
    const std::string resolution = nr3(pRanges->activeResolutionAsFactor());
    switch (function) {
    // No range is written for PRT, in line with setPrtFunction(), which applies a resolution
    // alone.
    case FunctionManager::FN_PRT:
        return name + ' ' + resolution;
    // The type character stands where other functions have their range, just as the command
    // delivers it in the range keyword. A type shown as K gives the name, a space, K, a comma and
    // the resolution.
    case FunctionManager::FN_THERMOCOUPLE: {
        const int type = static_cast<ThermocoupleOperation const&>(operation).thermocoupleTypeAsIndex();
        return name + ' ' + RemoteHelpers::mapThermocoupleTypeToCharacter(static_cast<unsigned char>(type)) + ','
            + resolution;
    }
    // The command sets no range or resolution for RF power, so the name stands alone even where
    // tables exist.
    case FunctionManager::FN_RF_POWER:
        return name;
    case FunctionManager::FN_DCI_SHUNT:
    case FunctionManager::FN_ACI_SHUNT: {
        // The reading is shown in the shunt's current, stepped by its own set.
        DevorizeRanges const* pDisplay = static_cast<ShuntOperation const&>(operation).primaryDisplayRanges();
        return name + ' ' + nr3(pRanges->rangeAsFactor()) + ',' + nr3(pDisplay->activeResolutionAsFactor());
    }
    default:
        return name + ' ' + nr3(pRanges->rangeAsFactor()) + ',' + resolution;
    }
}

} // namespace

// The computed pair stays at -1.0 until execute() derives it. The members filled here are not
// changed afterwards, so an action that runs again starts from the same request.
RemoteFunctionConfigurationAction::RemoteFunctionConfigurationAction(
    REMOTE_FUNCTION function, StringOrNumericParam const& param)
    : m_function(function)
    , m_range(param.range)
    , m_resolution(param.resolution)
    , m_rangeKeyword(param.rangeKeyword)
    , m_resolutionKeyword(param.resolutionKeyword)
{
}

RemoteHelpers::FunctionSetter RemoteFunctionConfigurationAction::mapToFunction(REMOTE_FUNCTION function)
{
    // The functions a configuration selects are those of the remote function
    // codes 0 to 17, ohms in normal mode, without the digitizer.
    switch (function) {
    case REMOTE_FN_TWO_WIRE_OHMS: return &FunctionManager::setTwoWireNormalOhms;
    case REMOTE_FN_FOUR_WIRE_OHMS: return &FunctionManager::setFourWireNormalOhms;
    case REMOTE_FN_DIGITIZE_VOLTAGE:
    case REMOTE_FN_DIGITIZE_CURRENT: return nullptr;
    default:
        // The comparison relies on the order of the enumeration: a new code placed between these
        // two ends goes to mapToPrimaryFunction() unless it gets a case of its own above.
        return function >= REMOTE_FN_DCV && function <= REMOTE_FN_RF_POWER ? RemoteHelpers::mapToPrimaryFunction(function)
                                                                            : nullptr;
    }
}

// Functions are grouped by what they accept: range and resolution, gate time, type and resolution,
// resolution alone, or nothing. Each branch passes its outcome to synchronize(), except when the
// function setter answers busy.
MRESULT RemoteFunctionConfigurationAction::execute()
{
    switch (m_function) {
    case REMOTE_FN_DCV:
    case REMOTE_FN_ACV:
    case REMOTE_FN_DCI:
    case REMOTE_FN_ACI:
    case REMOTE_FN_DCI_SHUNT:
    case REMOTE_FN_ACI_SHUNT:
    case REMOTE_FN_TWO_WIRE_OHMS:
    case REMOTE_FN_FOUR_WIRE_OHMS:
        return setRangeResolutionAndFunction(m_function);
    case REMOTE_FN_CAPACITANCE:
        return setCapacitanceFunction();
    case REMOTE_FN_FREQUENCY:
    case REMOTE_FN_PERIOD:
        return setCounterFunction(m_function);
    case REMOTE_FN_THERMOCOUPLE:
        return setThermocoupleFunction();
    case REMOTE_FN_TWO_WIRE_PRT:
    case REMOTE_FN_THREE_WIRE_PRT:
    case REMOTE_FN_FOUR_WIRE_PRT:
        return setPrtFunction(m_function);
    case REMOTE_FN_RF_POWER:
        return setFunction(REMOTE_FN_RF_POWER);
    default:
        return invalidFunction();
    }
}

// Completes the request at once, since nothing in the model was changed that could be waited for.
MRESULT RemoteFunctionConfigurationAction::invalidFunction()
{
    synchronize(PENDING_IMMEDIATE, MR_NOT_SUPPORTED);
    return MR_NOT_SUPPORTED;
}

MRESULT RemoteFunctionConfigurationAction::setRangeResolutionAndFunction(REMOTE_FUNCTION function)
{
    PrimaryOperation* pOperation = RemoteHelpers::mapToPrimaryOperation(function);
    // Ohms configures the sense group in use: the one the command names
    // takes over first, so that its own range and resolution are set.
    if (function == REMOTE_FN_TWO_WIRE_OHMS || function == REMOTE_FN_FOUR_WIRE_OHMS) {
        const MRESULT sensed = pOperation->setTerminalSense(ohmsSensing(function));
        // A refused sense goes to configureFunction() just to be reported: a negative code returns
        // there before any setter is called.
        if (sensed < 0)
            return configureFunction(sensed, function);
    }
    DevorizeRanges* pRanges = RemoteHelpers::mapToPrimaryRanges(function);
    // Taken before the settings are written; it decides at the end whether the request waits for a
    // range change or a function change.
    const bool isActive = RemoteHelpers::isActiveSetting(pRanges, pOperation, function);
    const MRESULT code = configureRangeAndResolution(pRanges, pOperation);
    // The active function sends its whole setting again even where the range
    // stays, and reports before that answer may still carry an older range:
    // the configuration is in place with the answer to its own request.
    return respond(isActive, isActive && code >= 0 ? MR_PENDING : code, function);
}

MRESULT RemoteFunctionConfigurationAction::setCapacitanceFunction()
{
    Capabilities const* pCapabilities = Capabilities::instance();
    // Capacitance needs a 6170A. Unknown capabilities are treated like a model without it.
    if (pCapabilities == nullptr || !pCapabilities->is6170A())
        return invalidFunction();
    return setRangeResolutionAndFunction(REMOTE_FN_CAPACITANCE);
}

MRESULT RemoteFunctionConfigurationAction::setCounterFunction(REMOTE_FUNCTION function)
{
    CounterOperation* pCounter = CounterOperation::instance();
    // Period is recognized by the counter not measuring frequency. If period is asked for while
    // frequency runs, the comparison is true == false, so the function change is made.
    const bool isActive = pCounter->isEnabled() && pCounter->isFrequencyCounter() == (function == REMOTE_FN_FREQUENCY);
    // A refused gate time is not reported: the counter keeps its own.
    configureCounterGateTime(pCounter);
    return respond(isActive, MR_OK, function);
}

MRESULT RemoteFunctionConfigurationAction::setThermocoupleFunction()
{
    ThermocoupleOperation* pThermocouple = ThermocoupleOperation::instance();
    const MRESULT code = configureThermocoupleTypeAndResolution(pThermocouple->rangingTables(), pThermocouple);
    return respond(pThermocouple->isEnabled(), code, REMOTE_FN_THERMOCOUPLE);
}

MRESULT RemoteFunctionConfigurationAction::setPrtFunction(REMOTE_FUNCTION function)
{
    PrtOperation* pPrt = PrtOperation::instance();
    // The distance from the first PRT code serves as the sense value: 0 for two-wire, then 1 and 2
    // if the codes are consecutive. The codes must keep the same order as the values of
    // terminalSense().
    const int sensing = function - REMOTE_FN_TWO_WIRE_PRT;
    const bool isActive = pPrt->isEnabled() && pPrt->terminalSense() == sensing;
    return respond(isActive, configureResolution(pPrt->rangingTables(), pPrt), function);
}

// Both settings are passed as not given. The function is selected even if it is already active, as
// respond() is bypassed.
MRESULT RemoteFunctionConfigurationAction::setFunction(REMOTE_FUNCTION function)
{
    PrimaryOperation* pOperation = RemoteHelpers::mapToPrimaryOperation(function);
    const MRESULT code = pOperation != nullptr ? pOperation->reconfigure(-1.0, -1.0) : MR_NOT_SUPPORTED;
    return configureFunction(code, function);
}

MRESULT RemoteFunctionConfigurationAction::configureRangeAndResolution(
    DevorizeRanges const* pRanges, PrimaryOperation* pOperation)
{
    if (pRanges == nullptr || pOperation == nullptr)
        return MR_NOT_SUPPORTED;
    // The range goes first, because the resolution step looks up its row from m_computedRange.
    setPresetRangeLimits(pRanges);
    setPresetResolutionLimits(pRanges);
    return pOperation->reconfigure(m_computedRange, m_computedResolution);
}

MRESULT RemoteFunctionConfigurationAction::configureResolution(
    DevorizeRanges const* pRanges, PrimaryOperation* pOperation)
{
    if (pRanges == nullptr)
        return MR_NOT_SUPPORTED;
    // m_computedRange is still -1.0 on this path, so a resolution keyword is scaled by the default
    // row.
    setPresetResolutionLimits(pRanges);
    return pOperation->reconfigure(-1.0, m_computedResolution);
}

MRESULT RemoteFunctionConfigurationAction::configureThermocoupleTypeAndResolution(
    DevorizeRanges const* pRanges, ThermocoupleOperation* pOperation)
{
    if (pRanges == nullptr)
        return MR_NOT_SUPPORTED;
    // The range keyword carries the type here. Its first character counts and the rest is ignored;
    // an empty keyword selects the default type.
    const uint8_t letter = m_rangeKeyword.empty() ? ThermocoupleOperation::defaultThermocoupleType()
                                                  : static_cast<uint8_t>(m_rangeKeyword.front());
    setPresetResolutionLimits(pRanges);
    return pOperation->reconfigureWithTcType(letter, m_computedResolution);
}

MRESULT RemoteFunctionConfigurationAction::configureCounterGateTime(CounterOperation* pOperation) const
{
    double gateTime = m_resolution;
    // Here a number wins over a keyword. With neither given, the empty keyword makes presetLimit()
    // return the default gate time.
    if (MathHelpers::approximatelyEqual(m_resolution, -1.0)) {
        gateTime = presetLimit(m_resolutionKeyword, CounterOperation::gateTimeMinimum(),
            CounterOperation::gateTimeMaximum(), CounterOperation::gateTimeDefault());
    }
    return pOperation->reconfigure(-1.0, gateTime);
}

void RemoteFunctionConfigurationAction::setPresetRangeLimits(DevorizeRanges const* pRanges)
{
    // A keyword wins over a number. Without a keyword the number passes unchanged, so a range that
    // was not given stays -1.0 for reconfigure().
    m_computedRange = m_rangeKeyword.empty()
        ? m_range
        : presetLimit(m_rangeKeyword, pRanges->minimumRangeAsFactor(), pRanges->maximumRangeAsFactor(),
            pRanges->defaultRangeAsFactor());
}

void RemoteFunctionConfigurationAction::setPresetResolutionLimits(DevorizeRanges const* pRanges)
{
    // Without a keyword the ranges are not consulted, and a resolution that was not given stays
    // -1.0.
    if (m_resolutionKeyword.empty()) {
        m_computedResolution = m_resolution;
        return;
    }
    // The step of the range being configured, not of the one in use: MIN
    // asks for the finest the new range has.
    const uint8_t digits = m_resolutionKeyword == "MIN" ? pRanges->highestResolutionAsDigits()
        : m_resolutionKeyword == "MAX"                  ? pRanges->lowestResolutionAsDigits()
                                                        : pRanges->defaultResolutionAsDigits();
    // Without a range the default row is used. Otherwise the factor of the row found scales the
    // step, not the number that was asked for.
    const uint8_t row = MathHelpers::approximatelyEqual(m_computedRange, -1.0)
        ? pRanges->defaultDevorizeIndex()
        : pRanges->findDevorizeIndex(m_computedRange);
    // The step is the row's range times ten to the power of minus the digits: a range of 10 gives
    // 0.00001 with 6 digits and 0.001 with 4. More digits mean a finer step, which is why MIN
    // takes the highest digit count.
    m_computedResolution = pRanges->rangeAsFactor(row) * MathHelpers::powerOfTen(static_cast<int8_t>(-int(digits)));
}

MRESULT RemoteFunctionConfigurationAction::respond(bool isActive, MRESULT code, REMOTE_FUNCTION function)
{
    if (!isActive)
        return configureFunction(code, function);
    // The code is handed on as it stands, whether it is an error, a success or MR_PENDING.
    synchronize(PENDING_RANGE_CHANGE, code);
    return code;
}

// The code is the outcome of the settings step. A negative one ends the request here; otherwise it
// is what the request reports once the setter has succeeded, so the setter's own success value is
// dropped.
MRESULT RemoteFunctionConfigurationAction::configureFunction(MRESULT code, REMOTE_FUNCTION function)
{
    if (code < 0) {
        synchronize(PENDING_IMMEDIATE, code);
        return code;
    }
    const RemoteHelpers::FunctionSetter setter = mapToFunction(function);
    FunctionManager* pFunctions = FunctionManager::instance();
    // The setter is a member pointer and needs the manager to be called on. If either is null, the
    // result is MR_NOT_SUPPORTED.
    const MRESULT result = setter != nullptr && pFunctions != nullptr ? (pFunctions->*setter)() : MR_NOT_SUPPORTED;
    // Function changes are locked: the action runs again from the start.
    if (result == MR_OPERATION_BUSY)
        return result;
    if (result < 0) {
        synchronize(PENDING_IMMEDIATE, result);
        return result;
    }
    synchronize(PENDING_FUNCTION_CHANGE, code);
    return code;
}

MRESULT RemoteFunctionConfigurationQueryAction::execute()
{
    FunctionManager const* pFunctions = FunctionManager::instance();
    PrimaryOperation const* pOperation = pFunctions != nullptr ? pFunctions->activePrimaryOperation() : nullptr;
    // With no manager or no active operation the text is empty, and the answer is just the two
    // quotes.
    const std::string text = pOperation != nullptr ? configurationText(*pOperation) : std::string();
    // The variant holds a std::string, not a QString, so the receiving side has to take out that
    // type.
    synchronize(PENDING_IMMEDIATE, QVariant::fromValue<std::string>('"' + text + '"'), MR_OK);
    return MR_OK;
}

} // namespace Kestrune
