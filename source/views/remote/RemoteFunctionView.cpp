/*
 * Turns remote requests about a measurement function into actions, has the RemoteManager run them
 * and converts the outcome into a status code, a bool or response text. A setter first maps its
 * index to a choice and returns a negative code without building an action; otherwise it wraps the
 * change in an action and sends it through reported() or asserted(). A getter waits for a QVariant
 * through requested() or realOrNan() and formats it afterwards. The settings objects are looked up
 * from the function code before the action is built, and several getters answer with a fixed text
 * when there is none. initialize() has to run before functionName().
 */
#include "RemoteFunctionView.h"

#include "FormattedReading.h"
#include "FunctionManager.h"
#include "MeasurementStatus.h"
#include "RemoteManager.h"
#include "RemoteModeActions.h"
#include "RemoteRangeActions.h"
#include "primary/AcSettings.h"
#include "primary/AcquisitionSettings.h"
#include "primary/AcvOperation.h"
#include "primary/CapacitanceOperation.h"
#include "primary/DciShuntOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/InputImpedanceSettings.h"
#include "primary/OhmsOperation.h"
#include "primary/PrimaryOperation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "queue/QueryResponse.h"
#include "setup/Capabilities.h"

#include <functional>

namespace Kestrune {
namespace {

using Preset = RemotePresetRangeOrResolutionRequestAction::Preset;
using Getter = RemoteRangeOrResolutionResponseAction::Getter;

// A choice that its map does not hold arrives as a negative code.
bool isChoiceRefused(int value)
{
    return value < 0;
}

// Covers the case where there is no object to ask. It formats the same value that realOrNan()
// returns on failure, so both cases read alike for the same digit count.
std::string notANumber(uint8_t digits)
{
    return QueryResponse::toNR3(MeasurementStatus::scpiNan(), digits);
}

} // namespace

RemoteFunctionView::RemoteFunctionView(RemoteManager* pManager)
    : m_pManager(pManager)
{
}

RemoteFunctionView::~RemoteFunctionView() = default;

void RemoteFunctionView::initialize()
{
    // functionName() gives this pointer to its action, which is why the manager has to be fetched
    // before the first name query.
    m_pFunctionManager = Quarl::Singleton<FunctionManager>::instance();
}

bool RemoteFunctionView::isFunctionAvailable(REMOTE_FUNCTION function) const
{
    switch (function) {
    case REMOTE_FN_DCI_SHUNT:
    case REMOTE_FN_ACI_SHUNT:
    case REMOTE_FN_CAPACITANCE:
    case REMOTE_FN_RF_POWER: {
        // Without capabilities these four functions count as unavailable. Codes that are not
        // listed are answered with true, so a new function that depends on the model has to be
        // added to the cases above.
        Capabilities const* pCapabilities = Capabilities::m_pInstance;
        return pCapabilities != nullptr && pCapabilities->is6170A();
    }
    default:
        return true;
    }
}

std::string RemoteFunctionView::functionName() const
{
    // The request brings back the bare name; the double quotes belong to the response and are
    // added after it has arrived.
    const std::string name = requested<std::string>(
        getterAction<std::string>(m_pFunctionManager, std::mem_fn(&FunctionManager::remoteFunctionName)));
    return '"' + name + '"';
}

// Takes the reading straight from the model, without an action. The result is null where the code
// has no operation, so a caller has to test it.
FormattedReading* RemoteFunctionView::reading(REMOTE_FUNCTION function)
{
    // Ohms has a reading for each sense group. The code names the group, so the result does not
    // depend on which sense is in use.
    if (function == REMOTE_FN_TWO_WIRE_OHMS || function == REMOTE_FN_FOUR_WIRE_OHMS) {
        OhmsOperation* pOhms = OhmsOperation::instance();
        const auto sense = function == REMOTE_FN_TWO_WIRE_OHMS ? OperationBase::TWO_WIRE : OperationBase::FOUR_WIRE;
        return pOhms != nullptr ? pOhms->senseGroup(sense)->reading() : nullptr;
    }
    PrimaryOperation* pOperation = RemoteHelpers::mapToPrimaryOperation(function);
    return pOperation != nullptr ? pOperation->primaryReading() : nullptr;
}

// Ranges.

short RemoteFunctionView::setRange(REMOTE_FUNCTION function, double value)
{
    // The action gets the setter as a member pointer and calls it with the value, so one action
    // class serves both range and resolution. The function code tells it whose ranges are meant.
    return reported(new RemoteRangeOrResolutionRequestAction(&DevorizeRanges::setRangeFromValue, value, function));
}

short RemoteFunctionView::setMinimumRange(REMOTE_FUNCTION function)
{
    // A preset carries no number: the member function itself stands for the limit, which the
    // ranges of the function supply when the action runs.
    return asserted(new RemotePresetRangeOrResolutionRequestAction(&DevorizeRanges::setMinimumRange, function));
}

short RemoteFunctionView::setMaximumRange(REMOTE_FUNCTION function)
{
    return asserted(new RemotePresetRangeOrResolutionRequestAction(&DevorizeRanges::setMaximumRange, function));
}

short RemoteFunctionView::setDefaultRange(REMOTE_FUNCTION function)
{
    // The default range has an action class of its own, unlike the minimum and maximum, which name
    // a DevorizeRanges member.
    return asserted(new RemoteDefaultRangeRequestAction(function));
}

std::string RemoteFunctionView::rangeAsString(REMOTE_FUNCTION function)
{
    // rangeAsFactor() exists with and without a row argument, so the cast to Getter is needed to
    // say which form is meant. The other getters are passed without it.
    return realAsString(new RemoteRangeOrResolutionResponseAction(Getter(&DevorizeRanges::rangeAsFactor), function));
}

std::string RemoteFunctionView::minimumRangeAsString(REMOTE_FUNCTION function)
{
    // The limits go through the same response action as the range in use, so a request that fails
    // gives the same NaN text for either.
    return realAsString(new RemoteRangeOrResolutionResponseAction(&DevorizeRanges::minimumRangeAsFactor, function));
}

std::string RemoteFunctionView::maximumRangeAsString(REMOTE_FUNCTION function)
{
    return realAsString(new RemoteRangeOrResolutionResponseAction(&DevorizeRanges::maximumRangeAsFactor, function));
}

std::string RemoteFunctionView::defaultRangeAsString(REMOTE_FUNCTION function)
{
    return realAsString(new RemoteRangeOrResolutionResponseAction(&DevorizeRanges::defaultRangeAsFactor, function));
}

short RemoteFunctionView::setAutoRangingInguard(bool on, REMOTE_FUNCTION function)
{
    // The action takes the function first and the state second, the reverse of this method's own
    // parameters.
    return reported(new RemoteAutoRangingRequestAction(function, on));
}

bool RemoteFunctionView::isAutoRangingInguard(REMOTE_FUNCTION function)
{
    return requested<bool>(new RemoteAutoRangingResponseAction(function));
}

bool RemoteFunctionView::isAutoRangingInguard()
{
    // No function code is passed here, which leaves it to the action to settle whose auto-ranging
    // is asked for.
    return requested<bool>(new RemoteAutoRangingResponseAction());
}

// Resolution.

short RemoteFunctionView::setResolution(REMOTE_FUNCTION function, double value)
{
    // Same action as in setRange(); the member pointer alone makes it a resolution request.
    return reported(new RemoteRangeOrResolutionRequestAction(&DevorizeRanges::setResolutionFromValue, value, function));
}

short RemoteFunctionView::setDefaultResolution(REMOTE_FUNCTION function)
{
    return asserted(new RemotePresetRangeOrResolutionRequestAction(&DevorizeRanges::setDefaultResolution, function));
}

short RemoteFunctionView::setLowestResolution(REMOTE_FUNCTION function)
{
    // Lowest refers to the digits and not to the step: the fewest digits give the largest step.
    // This is the resolution that MAX selects in a CONFigure command.
    return asserted(new RemotePresetRangeOrResolutionRequestAction(&DevorizeRanges::setLowestResolution, function));
}

short RemoteFunctionView::setHighestResolution(REMOTE_FUNCTION function)
{
    // The most digits and so the smallest step, which corresponds to MIN in a CONFigure command.
    return asserted(new RemotePresetRangeOrResolutionRequestAction(&DevorizeRanges::setHighestResolution, function));
}

double RemoteFunctionView::resolution(REMOTE_FUNCTION function)
{
    // On failure this returns scpiNan() and no status code, so a caller that calculates with the
    // result has to test for that value.
    return realOrNan(new RemoteRangeOrResolutionResponseAction(&DevorizeRanges::activeResolutionAsFactor, function));
}

std::string RemoteFunctionView::resolutionAsString(REMOTE_FUNCTION function)
{
    // Built on resolution(), so the number and its text come from the same request and fail in the
    // same way.
    return QueryResponse::toNR3(resolution(function), 1);
}

std::string RemoteFunctionView::defaultResolutionAsString(REMOTE_FUNCTION function)
{
    return realAsString(new RemoteRangeOrResolutionResponseAction(&DevorizeRanges::defaultResolutionAsFactor, function));
}

std::string RemoteFunctionView::lowestResolutionAsString(REMOTE_FUNCTION function)
{
    return realAsString(new RemoteRangeOrResolutionResponseAction(&DevorizeRanges::lowestResolutionAsFactor, function));
}

std::string RemoteFunctionView::highestResolutionAsString(REMOTE_FUNCTION function)
{
    return realAsString(new RemoteRangeOrResolutionResponseAction(&DevorizeRanges::highestResolutionAsFactor, function));
}

// Integration time.

short RemoteFunctionView::setApertureMode(REMOTE_FUNCTION function, unsigned char index)
{
    const int mode = RemoteHelpers::mapIndexToApertureMode(index);
    // The refusal has to leave before the cast below, which would otherwise make an enumeration
    // value out of an error code. The setters that take an index all follow this pattern.
    if (isChoiceRefused(mode))
        return short(mode);
    return reported(new RemoteApertureModeAction(function, AcquisitionSettings::APERTURE_MODE(mode)));
}

std::string RemoteFunctionView::apertureModeAsString(REMOTE_FUNCTION function) const
{
    AcquisitionSettings* pSettings = acquisitionSettings(function);
    // Tested before the request is built: a function without acquisition settings gets the invalid
    // mnemonic, and nothing is sent.
    if (pSettings == nullptr)
        return RemoteHelpers::inValidProgramMnemonicString();
    // The mode travels as an int inside the variant and is turned into its mnemonic after the
    // wait.
    return RemoteHelpers::apertureModeToString(
        requested<int>(getterAction<int>(pSettings, [](AcquisitionSettings* p) { return p->apertureMode(); })));
}

short RemoteFunctionView::setAperture(REMOTE_FUNCTION function, double seconds)
{
    // The seconds are captured by value, so the action owns its copy and does not depend on this
    // call's parameter.
    return setAcquisitionValue(function, [seconds](AcquisitionSettings* p) { return p->setApertureTime(seconds); });
}

short RemoteFunctionView::setMinimumAperture(REMOTE_FUNCTION function)
{
    // The limit is not read here and sent back as a number; the settings apply their own when the
    // action runs.
    return setAcquisitionValue(function, [](AcquisitionSettings* p) { return p->setMinimumApertureTime(); });
}

short RemoteFunctionView::setMaximumAperture(REMOTE_FUNCTION function)
{
    return setAcquisitionValue(function, [](AcquisitionSettings* p) { return p->setMaximumApertureTime(); });
}

short RemoteFunctionView::setDefaultAperture(REMOTE_FUNCTION function)
{
    return setAcquisitionValue(function, [](AcquisitionSettings* p) { return p->setDefaultApertureTime(); });
}

short RemoteFunctionView::setNplc(REMOTE_FUNCTION function, double cycles)
{
    // NPLC and aperture time are set on the same AcquisitionSettings object and take the same
    // path, so they differ here just in the setter called.
    return setAcquisitionValue(function, [cycles](AcquisitionSettings* p) { return p->setNplc(cycles); });
}

short RemoteFunctionView::setMinimumNplc(REMOTE_FUNCTION function)
{
    return setAcquisitionValue(function, [](AcquisitionSettings* p) { return p->setMinimumNplc(); });
}

short RemoteFunctionView::setMaximumNplc(REMOTE_FUNCTION function)
{
    return setAcquisitionValue(function, [](AcquisitionSettings* p) { return p->setMaximumNplc(); });
}

short RemoteFunctionView::setDefaultNplc(REMOTE_FUNCTION function)
{
    return setAcquisitionValue(function, [](AcquisitionSettings* p) { return p->setDefaultNplc(); });
}

std::string RemoteFunctionView::apertureAsString(REMOTE_FUNCTION function) const
{
    // Aperture times are formatted with 6 as the digit count and NPLC values with 2. The count
    // also applies to the NaN text, so the four aperture queries should keep the same one.
    return acquisitionValueAsString(function, 6, &AcquisitionSettings::apertureTime);
}

std::string RemoteFunctionView::minimumApertureAsString(REMOTE_FUNCTION function) const
{
    return acquisitionValueAsString(function, 6, &AcquisitionSettings::minimumApertureTime);
}

std::string RemoteFunctionView::maximumApertureAsString(REMOTE_FUNCTION function) const
{
    return acquisitionValueAsString(function, 6, &AcquisitionSettings::maximumApertureTime);
}

std::string RemoteFunctionView::defaultApertureAsString(REMOTE_FUNCTION function) const
{
    return acquisitionValueAsString(function, 6, &AcquisitionSettings::defaultApertureTime);
}

std::string RemoteFunctionView::nplcAsString(REMOTE_FUNCTION function) const
{
    // The getter is handed over as a member pointer and called inside the action, so the value is
    // the one in force when the action runs.
    return acquisitionValueAsString(function, 2, &AcquisitionSettings::nplc);
}

std::string RemoteFunctionView::minimumNplcAsString(REMOTE_FUNCTION function) const
{
    return acquisitionValueAsString(function, 2, &AcquisitionSettings::minimumNplc);
}

std::string RemoteFunctionView::maximumNplcAsString(REMOTE_FUNCTION function) const
{
    return acquisitionValueAsString(function, 2, &AcquisitionSettings::maximumNplc);
}

std::string RemoteFunctionView::defaultNplcAsString(REMOTE_FUNCTION function) const
{
    return acquisitionValueAsString(function, 2, &AcquisitionSettings::defaultNplc);
}

// Input impedance and coupling.

short RemoteFunctionView::setInputImpedance(REMOTE_FUNCTION function, unsigned char index)
{
    const int zIn = RemoteHelpers::mapIndexToZin(index);
    // A refused index returns before the function code is looked at, so the index error comes
    // first if both are unsuitable.
    if (isChoiceRefused(zIn))
        return short(zIn);
    // The lambda casts back to INPUT_Z, which relies on mapIndexToZin() returning the
    // enumeration's own values.
    return reported(setterAction(impedanceSettings(function), [zIn](InputImpedanceSettings* p) {
        return p->setZin(InputImpedanceSettings::INPUT_Z(zIn), true);
    }));
}

std::string RemoteFunctionView::inputImpedanceAsString(REMOTE_FUNCTION function) const
{
    InputImpedanceSettings* pSettings = impedanceSettings(function);
    // Null stands for two cases, a code without an operation and an operation without impedance
    // settings. Both give the invalid mnemonic.
    if (pSettings == nullptr)
        return RemoteHelpers::inValidProgramMnemonicString();
    return RemoteHelpers::mapZinToString(
        requested<int>(getterAction<int>(pSettings, [](InputImpedanceSettings* p) { return p->zIn(); })));
}

short RemoteFunctionView::setAcvInputImpedanceAndCoupling(unsigned char index)
{
    // One index selects impedance and coupling together, so a caller who wants to change one of
    // them has to name the combination that keeps the other.
    const int value = RemoteHelpers::mapIndexToAcvImpedanceAndCoupling(index);
    if (isChoiceRefused(value))
        return short(value);
    return asserted(setterAction(AcvOperation::instance(), [value](AcvOperation* p) {
        return p->setImpedanceAndCoupling(OperationBase::IMPEDANCE_AND_COUPLING(value));
    }));
}

std::string RemoteFunctionView::acvInputImpedanceAndCouplingAsString() const
{
    // The combined value is read in one request, so impedance and coupling in the text belong to
    // the same moment.
    return RemoteHelpers::mapAcvImpedanceAndCouplingToString(requested<int>(
        getterAction<int>(AcvOperation::instance(), [](AcvOperation* p) { return p->impedanceAndCoupling(); })));
}

// Ohms.

short RemoteFunctionView::setTwoWireOhmsMode(unsigned char index)
{
    // Two-wire and four-wire use separate maps, so an index must not be carried over from one
    // method to the other.
    const int mode = RemoteHelpers::mapIndexToTwoWireOhmsMode(index);
    if (isChoiceRefused(mode))
        return short(mode);
    return asserted(new RemoteOhmsModeAction(OperationBase::TWO_WIRE, OhmsSenseGroup::OHMS_MODE(mode)));
}

short RemoteFunctionView::setFourWireOhmsMode(unsigned char index)
{
    const int mode = RemoteHelpers::mapIndexToFourWireOhmsMode(index);
    if (isChoiceRefused(mode))
        return short(mode);
    // The sense goes into the action with the mode, so this call names the group it is for and
    // does not rely on the sense in use.
    return asserted(new RemoteOhmsModeAction(OperationBase::FOUR_WIRE, OhmsSenseGroup::OHMS_MODE(mode)));
}

OhmsSenseGroup::OHMS_MODE RemoteFunctionView::ohmsMode(OperationBase::TERMINAL_SENSING sense) const
{
    // The sense is captured by value, so one request form serves both groups. The enumeration
    // travels as an int and is restored here for the name maps.
    return OhmsSenseGroup::OHMS_MODE(requested<int>(
        getterAction<int>(OhmsOperation::instance(), [sense](OhmsOperation* p) { return p->mode(sense); })));
}

std::string RemoteFunctionView::twoWireOhmsModeAsString() const
{
    return RemoteHelpers::mapTwoWireOhmsModeToString(ohmsMode(OperationBase::TWO_WIRE));
}

std::string RemoteFunctionView::fourWireOhmsModeAsString() const
{
    // Needs the four-wire map, the counterpart of the one that setFourWireOhmsMode() uses for its
    // index.
    return RemoteHelpers::mapFourWireOhmsModeToString(ohmsMode(OperationBase::FOUR_WIRE));
}

short RemoteFunctionView::setOhmsFilterState(bool on)
{
    // The state becomes an enumeration value before the lambda is built, so the action carries the
    // finished choice.
    const auto filter = on ? OhmsOperation::FILTER_ON : OhmsOperation::FILTER_OFF;
    return asserted(setterAction(OhmsOperation::instance(), [filter](OhmsOperation* p) { return p->setFilter(filter); }));
}

bool RemoteFunctionView::isOhmsFilterEnabled() const
{
    // The comparison is made inside the action, so the variant holds a plain bool. A filter value
    // other than FILTER_ON reads as off.
    return requested<bool>(getterAction<bool>(
        OhmsOperation::instance(), [](OhmsOperation* p) { return p->filter() == OhmsOperation::FILTER_ON; }));
}

short RemoteFunctionView::setTwoWireOhmsLowCurrentState(bool on)
{
    // The shared helper holds the check for high-voltage ohms, so this may return
    // LOW_CURRENT_REFUSED_IN_HIV without sending anything.
    return setLowCurrentState(OperationBase::TWO_WIRE, on);
}

short RemoteFunctionView::setFourWireOhmsLowCurrentState(bool on)
{
    return setLowCurrentState(OperationBase::FOUR_WIRE, on);
}

bool RemoteFunctionView::isTwoWireOhmsLowCurrentEnabled() const
{
    // The drive is asked for the two-wire group by name, whichever sense the ohms function is
    // using.
    return requested<bool>(getterAction<bool>(OhmsOperation::instance(), [](OhmsOperation* p) {
        return p->currentDrive(OperationBase::TWO_WIRE) == OhmsSenseGroup::LOW_DRIVE;
    }));
}

bool RemoteFunctionView::isFourWireOhmsLowCurrentEnabled() const
{
    return requested<bool>(getterAction<bool>(OhmsOperation::instance(), [](OhmsOperation* p) {
        return p->currentDrive(OperationBase::FOUR_WIRE) == OhmsSenseGroup::LOW_DRIVE;
    }));
}

// Capacitance and digitizer.

short RemoteFunctionView::setCapacitanceLowCurrentState(bool on)
{
    // Capacitance has no sense groups, so the state is passed on as a plain bool with no group to
    // name.
    return asserted(setterAction(CapacitanceOperation::instance(),
                                 [on](CapacitanceOperation* p) { return p->setLowCurrentDrive(on); }));
}

bool RemoteFunctionView::isCapacitanceLowCurrentEnabled() const
{
    return requested<bool>(getterAction<bool>(CapacitanceOperation::instance(),
                                              [](CapacitanceOperation* p) { return p->isLowCurrentDrive(); }));
}

short RemoteFunctionView::setDigitizingFilter(unsigned char index)
{
    const int filter = RemoteHelpers::mapIndexToLowPassFilter(index);
    // With a refused index no action is built, and the digitizer keeps the filter it has.
    if (isChoiceRefused(filter))
        return short(filter);
    return asserted(setterAction(DigitizeOperation::instance(), [filter](DigitizeOperation* p) {
        return p->setLowPassFilter(DigitizeOperation::LOW_PASS_FILTER(filter));
    }));
}

std::string RemoteFunctionView::digitizingFilterAsString() const
{
    return RemoteHelpers::mapLowPassFilterToString(requested<int>(
        getterAction<int>(DigitizeOperation::instance(), [](DigitizeOperation* p) { return p->lowPassFilter(); })));
}

short RemoteFunctionView::setDigitizingCurrentCoupling(unsigned char index)
{
    // The current input has a coupling map and an enumeration of its own; the values are not
    // interchangeable with those of the voltage input.
    const int coupling = RemoteHelpers::mapIndexToDigitizeCouplingAmps(index);
    if (isChoiceRefused(coupling))
        return short(coupling);
    return asserted(setterAction(DigitizeOperation::instance(), [coupling](DigitizeOperation* p) {
        return p->setCouplingZinAmps(DigitizeOperation::DIGITIZE_AMPS_Z_AND_COUPLING(coupling));
    }));
}

std::string RemoteFunctionView::digitizingCurrentCouplingAsString() const
{
    return RemoteHelpers::mapDigitizeCouplingAmpsToString(requested<int>(
        getterAction<int>(DigitizeOperation::instance(), [](DigitizeOperation* p) { return p->couplingZinAmps(); })));
}

short RemoteFunctionView::setDigitizingVoltageCoupling(unsigned char index)
{
    // The voltage input shares the map and the enumeration with setAcvInputImpedanceAndCoupling(),
    // so an index means the same in both, and a change to the map affects both.
    const int coupling = RemoteHelpers::mapIndexToAcvImpedanceAndCoupling(index);
    if (isChoiceRefused(coupling))
        return short(coupling);
    return asserted(setterAction(DigitizeOperation::instance(), [coupling](DigitizeOperation* p) {
        return p->setCouplingZinVolts(OperationBase::IMPEDANCE_AND_COUPLING(coupling));
    }));
}

std::string RemoteFunctionView::digitizingVoltageCouplingAsString() const
{
    // Uses the ACV names as well, which keeps the text in step with the map the setter reads.
    return RemoteHelpers::mapAcvImpedanceAndCouplingToString(requested<int>(
        getterAction<int>(DigitizeOperation::instance(), [](DigitizeOperation* p) { return p->couplingZinVolts(); })));
}

// AC settings.

short RemoteFunctionView::setAcBandwidth(REMOTE_FUNCTION function, unsigned char index)
{
    const int bandwidth = RemoteHelpers::mapIndexToAcBandwidth(index);
    if (isChoiceRefused(bandwidth))
        return short(bandwidth);
    // acSettings() is evaluated here and not inside the lambda, so the action receives the
    // settings object and needs no function code.
    return asserted(setterAction(acSettings(function), [bandwidth](AcSettings* p) {
        return p->setBandwidth(AcSettings::AC_BANDWIDTH(bandwidth));
    }));
}

std::string RemoteFunctionView::acBandwidthAsString(REMOTE_FUNCTION function) const
{
    // Null also for an operation whose settings are of another class, so asking a function without
    // AC settings ends in the invalid mnemonic.
    AcSettings* pSettings = acSettings(function);
    if (pSettings == nullptr)
        return RemoteHelpers::inValidProgramMnemonicString();
    return RemoteHelpers::mapAcBandwidthToString(
        requested<int>(getterAction<int>(pSettings, [](AcSettings* p) { return p->bandwidth(); })));
}

short RemoteFunctionView::setAcCoupling(REMOTE_FUNCTION function, unsigned char index)
{
    // The signal path and the frequency counter share this index map, but each has its own setter:
    // setSignalCoupling() here, setFrequencyCoupling() in setAcCounterCoupling().
    const int coupling = RemoteHelpers::mapIndexToCoupling(index);
    if (isChoiceRefused(coupling))
        return short(coupling);
    return asserted(setterAction(acSettings(function), [coupling](AcSettings* p) {
        return p->setSignalCoupling(OperationBase::COUPLING(coupling), true);
    }));
}

std::string RemoteFunctionView::acCouplingAsString(REMOTE_FUNCTION function) const
{
    AcSettings* pSettings = acSettings(function);
    if (pSettings == nullptr)
        return RemoteHelpers::inValidProgramMnemonicString();
    // What comes back is a bool, true for AC coupled, and the name map is given that bool, whereas
    // the setter works with a COUPLING value.
    return RemoteHelpers::mapCouplingToString(
        requested<bool>(getterAction<bool>(pSettings, [](AcSettings* p) { return p->isSignalAcCoupled(); })));
}

short RemoteFunctionView::setAcCounterCoupling(REMOTE_FUNCTION function, unsigned char index)
{
    const int coupling = RemoteHelpers::mapIndexToCoupling(index);
    if (isChoiceRefused(coupling))
        return short(coupling);
    return asserted(setterAction(acSettings(function), [coupling](AcSettings* p) {
        return p->setFrequencyCoupling(OperationBase::COUPLING(coupling));
    }));
}

std::string RemoteFunctionView::acCounterCouplingAsString(REMOTE_FUNCTION function) const
{
    AcSettings* pSettings = acSettings(function);
    if (pSettings == nullptr)
        return RemoteHelpers::inValidProgramMnemonicString();
    // Asks for the counter's coupling and not the signal's; the two are read through separate
    // getters and may differ.
    return RemoteHelpers::mapCouplingToString(
        requested<bool>(getterAction<bool>(pSettings, [](AcSettings* p) { return p->isFrequencyAcCoupled(); })));
}

// The state comes before the function here, as in setAcCounterFrequencyLimit() and
// setAutoRangingInguard(), while the setters that take an index or a number start with the
// function.
short RemoteFunctionView::setAcAutoGateTime(bool on, REMOTE_FUNCTION function)
{
    return reported(setterAction(acSettings(function), [on](AcSettings* p) { return p->setAutoGateTime(on); }));
}

bool RemoteFunctionView::isAcAutoGateTimeEnabled(REMOTE_FUNCTION function)
{
    return requested<bool>(
        getterAction<bool>(acSettings(function), [](AcSettings* p) { return p->isAutoGateTimeEnabled(); }));
}

short RemoteFunctionView::setAcCounterFrequencyLimit(bool on, REMOTE_FUNCTION function)
{
    // On means that the limit applies, so true selects BANDWIDTH_LIMIT_ON and not a wider
    // bandwidth.
    const auto limit = on ? AcSettings::BANDWIDTH_LIMIT_ON : AcSettings::BANDWIDTH_LIMIT_OFF;
    return reported(
        setterAction(acSettings(function), [limit](AcSettings* p) { return p->setFrequencyBandwidthLimit(limit); }));
}

bool RemoteFunctionView::isAcCounterFrequencyLimitEnabled(REMOTE_FUNCTION function)
{
    return requested<bool>(getterAction<bool>(acSettings(function),
                                              [](AcSettings* p) { return p->isFrequencyBandwidthLimitEnabled(); }));
}

short RemoteFunctionView::setRmsFilter(REMOTE_FUNCTION function, double hertz)
{
    // The frequency is passed on as given; the settings work out the filter from it, so no list of
    // filters is kept here.
    return asserted(setterAction(acSettings(function), [hertz](AcSettings* p) { return p->setRmsFilterFromValue(hertz); }));
}

short RemoteFunctionView::setMinimumRmsFilter(REMOTE_FUNCTION function)
{
    // The three filter presets pass no frequency, because the settings know their own limits and
    // default.
    return asserted(setterAction(acSettings(function), [](AcSettings* p) { return p->setRmsFilterMinimum(); }));
}

short RemoteFunctionView::setMaximumRmsFilter(REMOTE_FUNCTION function)
{
    return asserted(setterAction(acSettings(function), [](AcSettings* p) { return p->setRmsFilterMaximum(); }));
}

short RemoteFunctionView::setDefaultRmsFilter(REMOTE_FUNCTION function)
{
    return asserted(setterAction(acSettings(function), [](AcSettings* p) { return p->setRmsFilterDefault(); }));
}

std::string RemoteFunctionView::rmsFilterAsString(REMOTE_FUNCTION function) const
{
    // std::mem_fn makes the member getter callable with the settings pointer, as the lambdas
    // elsewhere do. A result that is not a number is written as NaN.
    return realAsString(getterAction<double>(acSettings(function), std::mem_fn(&AcSettings::rmsFilterAsValue)));
}

std::string RemoteFunctionView::minimumRmsFilterAsString(REMOTE_FUNCTION function) const
{
    // The limit is asked of the settings of this function and not taken from a constant here, so
    // it stays right if functions differ.
    return realAsString(getterAction<double>(acSettings(function), std::mem_fn(&AcSettings::rmsFilterMinimum)));
}

std::string RemoteFunctionView::maximumRmsFilterAsString(REMOTE_FUNCTION function) const
{
    return realAsString(getterAction<double>(acSettings(function), std::mem_fn(&AcSettings::rmsFilterMaximum)));
}

std::string RemoteFunctionView::defaultRmsFilterAsString(REMOTE_FUNCTION function) const
{
    return realAsString(getterAction<double>(acSettings(function), std::mem_fn(&AcSettings::rmsFilterDefault)));
}

short RemoteFunctionView::setAcGateTime(REMOTE_FUNCTION function, double seconds)
{
    // This is the gate time within the AC settings. The one that a CONFigure command sets for
    // frequency or period belongs to CounterOperation and is not touched here.
    return asserted(setterAction(acSettings(function), [seconds](AcSettings* p) { return p->setGateTimeFromValue(seconds); }));
}

short RemoteFunctionView::setMinimumAcGateTime(REMOTE_FUNCTION function)
{
    return asserted(setterAction(acSettings(function), [](AcSettings* p) { return p->setGateTimeMinimum(); }));
}

short RemoteFunctionView::setMaximumAcGateTime(REMOTE_FUNCTION function)
{
    return asserted(setterAction(acSettings(function), [](AcSettings* p) { return p->setGateTimeMaximum(); }));
}

short RemoteFunctionView::setDefaultAcGateTime(REMOTE_FUNCTION function)
{
    return asserted(setterAction(acSettings(function), [](AcSettings* p) { return p->setGateTimeDefault(); }));
}

std::string RemoteFunctionView::acGateTimeAsString(REMOTE_FUNCTION function) const
{
    // rmsFilterAsValue() and gateTimeAsValue() return the value itself, so the text is a number
    // and not the name or index of a choice.
    return realAsString(getterAction<double>(acSettings(function), std::mem_fn(&AcSettings::gateTimeAsValue)));
}

std::string RemoteFunctionView::minimumAcGateTimeAsString(REMOTE_FUNCTION function) const
{
    return realAsString(getterAction<double>(acSettings(function), std::mem_fn(&AcSettings::gateTimeMinimum)));
}

std::string RemoteFunctionView::maximumAcGateTimeAsString(REMOTE_FUNCTION function) const
{
    return realAsString(getterAction<double>(acSettings(function), std::mem_fn(&AcSettings::gateTimeMaximum)));
}

std::string RemoteFunctionView::defaultAcGateTimeAsString(REMOTE_FUNCTION function) const
{
    return realAsString(getterAction<double>(acSettings(function), std::mem_fn(&AcSettings::gateTimeDefault)));
}

short RemoteFunctionView::setAcSecondaryFunction(REMOTE_FUNCTION function, unsigned char index)
{
    // The map here is for AC functions. setDcShuntSecondaryFunction() has a different one,
    // although both end in a SECONDARY_TYPE.
    const int type = RemoteHelpers::mapIndexToSecondaryMeasurementType(index);
    if (isChoiceRefused(type))
        return short(type);
    return asserted(setterAction(acSettings(function), [type](AcSettings* p) {
        return p->setSecondaryType(AcSettings::SECONDARY_TYPE(type));
    }));
}

std::string RemoteFunctionView::acSecondaryFunctionAsString(REMOTE_FUNCTION function) const
{
    AcSettings* pSettings = acSettings(function);
    if (pSettings == nullptr)
        return RemoteHelpers::inValidProgramMnemonicString();
    return RemoteHelpers::mapSecondaryMeasurementTypeToString(
        requested<int>(getterAction<int>(pSettings, [](AcSettings* p) { return p->secondaryType(); })));
}

short RemoteFunctionView::setAcSecondaryPeakToPeakMethod(REMOTE_FUNCTION function, unsigned char index)
{
    const int method = RemoteHelpers::mapIndexToSecondaryPeaktoPeakMethodType(index);
    if (isChoiceRefused(method))
        return short(method);
    // The method is stored through a setter of its own, so choosing it does not select
    // peak-to-peak as the secondary reading; that is done by setAcSecondaryFunction().
    return asserted(setterAction(acSettings(function), [method](AcSettings* p) {
        return p->setPeakToPeakMethod(AcSettings::PEAK_TO_PEAK_METHOD(method));
    }));
}

std::string RemoteFunctionView::acSecondaryPeakToPeakMethodAsString(REMOTE_FUNCTION function) const
{
    AcSettings* pSettings = acSettings(function);
    if (pSettings == nullptr)
        return RemoteHelpers::inValidProgramMnemonicString();
    // Answers with the chosen method whatever the secondary reading is, as the secondary type is
    // not consulted.
    return RemoteHelpers::mapSecondaryPeaktoPeakMethodToString(
        requested<int>(getterAction<int>(pSettings, [](AcSettings* p) { return p->peakToPeakMethod(); })));
}

// Secondary reading of the DC shunt current function.

short RemoteFunctionView::setDcShuntSecondaryFunction(unsigned char index)
{
    // The DC map yields values of the AC enumeration, which is why the cast below names AcSettings
    // although the operation is a DC one.
    const int type = RemoteHelpers::mapIndexToDcSecondaryMeasurementType(index);
    if (isChoiceRefused(type))
        return short(type);
    return asserted(setterAction(DciShuntOperation::instance(), [type](DciShuntOperation* p) {
        return p->setSecondaryType(AcSettings::SECONDARY_TYPE(type));
    }));
}

std::string RemoteFunctionView::dcShuntSecondaryFunctionAsString() const
{
    DciShuntOperation* pShunt = DciShuntOperation::instance();
    if (pShunt == nullptr)
        return RemoteHelpers::inValidProgramMnemonicString();
    // The query reads an index, while the setter stores a SECONDARY_TYPE. The DC name map expects
    // that index, so secondaryType() values must not be passed to it.
    return RemoteHelpers::mapDcSecondaryMeasurementTypeToString(requested<unsigned char>(
        getterAction<unsigned char>(pShunt, [](DciShuntOperation* p) { return p->secondReadingAsIndex(); })));
}

// Hand-off forms.

short RemoteFunctionView::reported(CMD_ACTION_PTR pAction) const
{
    // Waits for the action and returns the manager's code, which the caller passes on as the
    // outcome of the command.
    return m_pManager->checkAndWaitOnAction(pAction);
}

// Uses the manager's other way of sending, which asserts completion. Both forms return a short, so
// a setter can be moved from one to the other without changing its signature.
short RemoteFunctionView::asserted(CMD_ACTION_PTR pAction) const
{
    return m_pManager->sendActionAndAssertComplete(pAction);
}

// The usual form for a single number, with 1 as the digit count. Values that need more digits go
// through acquisitionValueAsString().
std::string RemoteFunctionView::realAsString(CMD_ACTION_PTR pAction) const
{
    return QueryResponse::toNR3(realOrNan(pAction), 1);
}

// Returns the raw variant, in which an error and a value are still to be told apart; realOrNan()
// does that for numbers.
QVariant RemoteFunctionView::request(CMD_ACTION_PTR pAction) const
{
    return m_pManager->requestActionAndWait(pAction);
}

double RemoteFunctionView::realOrNan(CMD_ACTION_PTR pAction) const
{
    const QVariant result = request(pAction);
    if (RemoteManager::isResultAnError(result) || !result.canConvert<double>())
        return MeasurementStatus::scpiNan();
    return result.toDouble();
}

AcquisitionSettings* RemoteFunctionView::acquisitionSettings(REMOTE_FUNCTION function)
{
    PrimaryOperation* pOperation = RemoteHelpers::mapToPrimaryOperation(function);
    // Null passes through from either step, so a caller cannot tell an unknown function from one
    // without acquisition settings.
    return pOperation != nullptr ? pOperation->acquisitionSettings() : nullptr;
}

InputImpedanceSettings* RemoteFunctionView::impedanceSettings(REMOTE_FUNCTION function)
{
    PrimaryOperation* pOperation = RemoteHelpers::mapToPrimaryOperation(function);
    return pOperation != nullptr ? pOperation->impedanceSettings() : nullptr;
}

AcSettings* RemoteFunctionView::acSettings(REMOTE_FUNCTION function)
{
    PrimaryOperation* pOperation = RemoteHelpers::mapToPrimaryOperation(function);
    // settings() is not specific to AC, so the cast checks the real class and gives null for the
    // settings of another kind of function. It also gives null when settings() returns null.
    return pOperation != nullptr ? qobject_cast<AcSettings*>(pOperation->settings()) : nullptr;
}

std::string RemoteFunctionView::acquisitionValueAsString(REMOTE_FUNCTION function, int digits,
                                                         double (AcquisitionSettings::*getter)() const) const
{
    AcquisitionSettings* pSettings = acquisitionSettings(function);
    // The digit count is used for the NaN text too, so the response has the same form whether or
    // not the function has these settings.
    if (pSettings == nullptr)
        return notANumber(uint8_t(digits));
    // The member pointer is captured by value and applied to the object that the action passes in.
    // A failed request comes back as scpiNan() and is formatted like any other value.
    const double value
        = realOrNan(getterAction<double>(pSettings, [getter](AcquisitionSettings* p) { return (p->*getter)(); }));
    return QueryResponse::toNR3(value, uint8_t(digits));
}

short RemoteFunctionView::setAcquisitionValue(REMOTE_FUNCTION function,
                                              std::function<short(AcquisitionSettings*)> setter)
{
    // The shared end of the aperture and NPLC setters. The setter is moved into the action, as it
    // is not used again here.
    return reported(setterAction(acquisitionSettings(function), std::move(setter)));
}

// High-voltage ohms drives its own current: asking for low current there is
// a parameter the mode cannot take.
short RemoteFunctionView::setLowCurrentState(OperationBase::TERMINAL_SENSING sense, bool on)
{
    OhmsOperation* pOhms = OhmsOperation::instance();
    // The mode is read directly and before an action is built, so a refusal is immediate and
    // leaves the drive as it was. Only the group named by sense is tested; the other one may be in
    // high-voltage mode.
    if (pOhms != nullptr && pOhms->mode(sense) == OhmsSenseGroup::HIGH_VOLTAGE_OHMS)
        return LOW_CURRENT_REFUSED_IN_HIV;
    // Off selects the normal drive explicitly, so switching low current off also goes to the model
    // as a setting.
    const auto drive = on ? OhmsSenseGroup::LOW_DRIVE : OhmsSenseGroup::NORMAL_DRIVE;
    return reported(setterAction(pOhms, [sense, drive](OhmsOperation* p) { return p->setCurrentDrive(sense, drive); }));
}

} // namespace Kestrune
