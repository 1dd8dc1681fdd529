/*
 * Runs the frequency and period measurement. Settings are kept as members and carried to two
 * places: the rear BNC registers, written directly, and the inguard, reached by signals. Setters
 * pass a value to the hardware only while the function is enabled; one stored while disabled gets
 * there later through updateInGuardHardware() and updateDevOrizeHardware(). The frequency and
 * period range sets serve the display, while the voltage and current sets, picked by
 * rangingTables(), hold the range of the AC signal. The rear BNC path has no such set, so
 * rangingTables() is null there and callers have to allow for it.
 */
#include "primary/CounterOperation.h"

#include "DisplayNumbers.h"
#include "Errors.h"
#include "FormattedReading.h"
#include "FrontPanelControl.h"
#include "HardwareUpdate.h"
#include "MathHelpers.h"
#include "MathOperation.h"
#include "QueuedType.h"
#include "UiRangeHelpers.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"
#include "setup/Capabilities.h"
#include "setup/RemotePorts.h"

#include <array>
#include <cmath>

namespace Kestrune {

using Quarl::fgpio::FgpIoRearBncFrequencyCounter;

namespace {

// The rear BNC registers' idle state whenever the counter is not counting.
constexpr double IDLE_THRESHOLD_VOLTS = 5.0;

// The model's enums are translated by comparison, not by cast, so their numbers need not match the
// register's. Any value other than 50 ohm selects high impedance.
FgpIoRearBncFrequencyCounter::FC_IMPEDANCE registerImpedance(CounterOperation::COUNTER_ZIN zin)
{
    return zin == CounterOperation::ZIN_50_OHM ? FgpIoRearBncFrequencyCounter::FC_IMPEDANCE_50_OHM
                                               : FgpIoRearBncFrequencyCounter::FC_IMPEDANCE_HIGH;
}

// Any value other than DC_COUPLING gives AC, the same coupling that setGpioDefaults() leaves in
// the register.
FgpIoRearBncFrequencyCounter::FC_COUPLING registerCoupling(OperationBase::COUPLING coupling)
{
    return coupling == OperationBase::DC_COUPLING ? FgpIoRearBncFrequencyCounter::FC_COUPLING_DC
                                                  : FgpIoRearBncFrequencyCounter::FC_COUPLING_AC;
}

// BANDWIDTH_LIMIT_ON is 0 in the model, so the value must not be used as a truth value; the
// comparison keeps the sense right.
FgpIoRearBncFrequencyCounter::FC_BANDWIDTH_LIMIT registerBandwidthLimit(CounterOperation::FC_BANDWIDTH_LIMIT limit)
{
    return limit == CounterOperation::BANDWIDTH_LIMIT_ON ? FgpIoRearBncFrequencyCounter::FC_BANDWIDTH_LIMIT_ON
                                                         : FgpIoRearBncFrequencyCounter::FC_BANDWIDTH_LIMIT_OFF;
}

// Both ends are included: with a limit of 5.0, -5.0 and 5.0 pass and 5.1 fails. NaN is refused, so
// it cannot reach a register or the inguard.
bool isWithin(double value, double limit)
{
    return !std::isnan(value) && value >= -limit && value <= limit;
}

// Indexed directly by FREQUENCY_COUNTER_GATE_TIME, so the order must follow that enum: entry 3 is
// the text for GATE_100_MS.
constexpr std::array<INTERNATIONAL_STRING, 5> GATE_TIME_TEXTS
    = {STR_SK_S_100_MICRO, STR_SK_S_1_MILLI, STR_SK_S_10_MILLI, STR_SK_S_100_MILLI, STR_SK_S_1_SECOND};

} // namespace

// Each tenfold longer gate adds one digit: 100 µs gives 4, 100 ms gives 7 and 1 s gives 8. Both
// maps need an entry for every enumerator, because the at() lookups throw on a missing key.
CounterOperation::CounterOperation()
    : PrimaryOperation(FunctionManager::FN_COUNTER)
    , m_pFrequencyRanges(counterFrequencyRangeFactory())
    , m_pPeriodRanges(counterPeriodRangeFactory())
    , m_pVoltageRanges(counterVoltageRangeFactory())
    , m_pCurrentRanges(counterCurrentRangeFactory())
    , m_pFrequencyReading(FormattedReading::createPrimary(m_pFrequencyRanges.get()))
    , m_pPeriodReading(FormattedReading::createPrimary(m_pPeriodRanges.get()))
    , m_gateTimeSeconds{{GATE_100_US, 0.0001}, {GATE_1_MS, 0.001}, {GATE_10_MS, 0.01}, {GATE_100_MS, 0.1},
          {GATE_1_S, 1.0}}
    , m_gateTimeDigits{{GATE_100_US, 4}, {GATE_1_MS, 5}, {GATE_10_MS, 6}, {GATE_100_MS, 7}, {GATE_1_S, 8}}
{
    m_pFrequencyRanges->setInguardAutoRanging(true);
    m_pPeriodRanges->setInguardAutoRanging(true);
    // The I/O side receives these queued on its own thread.
    registerQueuedType<FC_INPUT_PATH>("Kestrune::CounterOperation::FC_INPUT_PATH");
    // Qt finds the argument types of queued signals by name, so the spelling without the namespace
    // is registered beside the full one.
    registerQueuedType<FC_INPUT_PATH>("CounterOperation::FC_INPUT_PATH");
    registerQueuedType<FC_BANDWIDTH_LIMIT>("Kestrune::CounterOperation::FC_BANDWIDTH_LIMIT");
    registerQueuedType<FC_BANDWIDTH_LIMIT>("CounterOperation::FC_BANDWIDTH_LIMIT");
    registerQueuedType<COUNTER_RANGE>("Kestrune::CounterOperation::COUNTER_RANGE");
    registerQueuedType<COUPLING>("Kestrune::OperationBase::COUPLING");
    registerQueuedType<NumericUnit::UNIT_TYPE>("Kestrune::NumericUnit::UNIT_TYPE");
    registerQueuedType<NumericUnit::UNIT_TYPE>("NumericUnit::UNIT_TYPE");
}

// Defined here, where the headers of DevorizeRanges and FormattedReading are included, so that the
// unique_ptr members delete complete types.
CounterOperation::~CounterOperation() = default;

CounterOperation* CounterOperation::instance()
{
    return fromManager<CounterOperation>(FunctionManager::FN_COUNTER);
}

void CounterOperation::initialize()
{
    PrimaryOperation::initialize();
    // The loop runs over the addresses of the unique_ptr members, since an initializer list would
    // have to copy the pointers themselves and they cannot be copied.
    for (auto const* pRanges : {&m_pFrequencyRanges, &m_pPeriodRanges, &m_pVoltageRanges, &m_pCurrentRanges})
        (*pRanges)->initialize(false);
    m_rearBnc.adjustPwmRate(0);
    // The registers start out idle, not with the stored settings; programRearBnc() writes those
    // when the hardware is updated for this function.
    setGpioDefaults();
    emit primaryUnitChanged(unitType());
}

// ---------------------------------------------------------------- readings and ranges

bool CounterOperation::isRangeLimited() const
{
    // Without a Capabilities instance the answer is false, and rangingTables() then leaves the
    // current set's limits alone.
    return Capabilities::m_pInstance != nullptr && Capabilities::m_pInstance->is6170A();
}

NumericUnit::UNIT_TYPE CounterOperation::unitType() const
{
    return m_type == FREQUENCY ? NumericUnit::HERTZ : NumericUnit::SECONDS;
}

QString CounterOperation::remoteFunctionName() const
{
    return m_type == FREQUENCY ? QStringLiteral("FREQ") : QStringLiteral("PER");
}

// The reading follows m_type at once, so after a type change each caller already gets the other
// reading and, through it, the other range set.
FormattedReading* CounterOperation::primaryReading() const
{
    return m_type == FREQUENCY ? m_pFrequencyReading.get() : m_pPeriodReading.get();
}

FormattedReading* CounterOperation::inactivePrimaryReading() const
{
    return m_type == FREQUENCY ? m_pPeriodReading.get() : m_pFrequencyReading.get();
}

// A value that arrives while another function is active is dropped. The range index is ignored and
// 0 is passed on.
void CounterOperation::performPrimaryReadingUpdate(double value, uint8_t)
{
    // The frequency and period sets range by themselves.
    if (isEnabled())
        primaryReading()->displayMeasurement(value, 0);
}

// Returns the range set of the AC signal being counted, or null on the rear BNC path. It is const
// but not free of effects: on the 6170A each call on the current path evaluates the set's limits
// again for the front or rear input, so the result fits the terminals selected at that moment.
DevorizeRanges* CounterOperation::rangingTables() const
{
    switch (m_inputPath) {
    case PATH_ACV_SIGNAL:
        return m_pVoltageRanges.get();
    case PATH_ACI_SIGNAL:
        if (isRangeLimited())
            m_pCurrentRanges->evaluateRangeLimits(isRearInputSelected(), FRONT_CURRENT_LIMIT, REAR_CURRENT_LIMIT);
        return m_pCurrentRanges.get();
    default:
        return nullptr;
    }
}

// The current path splits by terminals, because front and rear offer different lists on the 6170A.
// The voltage path has one kind for both.
CounterOperation::COUNTER_RANGE CounterOperation::rangeTypeFromInputPath() const
{
    switch (m_inputPath) {
    case PATH_REAR_BNC:
        return REAR_BNC_RANGES;
    case PATH_ACV_SIGNAL:
        return VOLTAGE_RANGES;
    case PATH_ACI_SIGNAL:
        return isRearInputSelected() ? REAR_CURRENT_RANGES : FRONT_CURRENT_RANGES;
    default:
        return NO_RANGE_KIND;
    }
}

QList<INTERNATIONAL_STRING> const& CounterOperation::inputPathRangeList(COUNTER_RANGE range)
{
    const bool is6170A = Capabilities::m_pInstance != nullptr && Capabilities::m_pInstance->is6170A();
    if (range == FRONT_CURRENT_RANGES && is6170A)
        return UiRangeHelpers::currentRangeList();
    // Off the 6170A the front terminals share the rear list. On the 6170A only the rear kind gets
    // here.
    if (range == FRONT_CURRENT_RANGES || range == REAR_CURRENT_RANGES)
        return UiRangeHelpers::currentRearRangeList();
    // Every other kind ends here, including REAR_BNC_RANGES and NO_RANGE_KIND, since a reference
    // has to be returned. updateRangeLists() does not announce this list on the rear BNC path.
    return UiRangeHelpers::counterVoltageRangeList();
}

QList<INTERNATIONAL_STRING> const& CounterOperation::rangeLabelsList() const
{
    return inputPathRangeList(rangeTypeFromInputPath());
}

// The argument is ignored: the index comes from the present path's set, and it is 0 on the rear
// BNC path.
int CounterOperation::inputPathRangeIndex(COUNTER_RANGE) const
{
    DevorizeRanges* pRanges = rangingTables();
    return pRanges != nullptr ? UiRangeHelpers::widgetListIndex(pRanges) : 0;
}

// The rear BNC check matters for a null argument: rangingTables() is null on that path too, and
// the comparison alone would call it active.
bool CounterOperation::isActiveRange(DevorizeRanges const* pRanges) const
{
    return isEnabled() && !isRearBnc() && pRanges == rangingTables();
}

// The index counts rows of the list from rangeLabelsList(). On the rear BNC path there is nothing
// to select and the call has no effect.
void CounterOperation::onRangeSelected(int index)
{
    DevorizeRanges* pRanges = rangingTables();
    if (pRanges == nullptr)
        return;
    selectListedRange(pRanges, index);
    updateRangeSoftKeys(pRanges);
}

// The flag is ignored: all four sets are initialized with false, whatever the caller asks for, and
// both readings are reset with them.
void CounterOperation::resetRangingDefaults(bool)
{
    for (auto const* pRanges : {&m_pFrequencyRanges, &m_pPeriodRanges, &m_pVoltageRanges, &m_pCurrentRanges})
        (*pRanges)->initialize(false);
    m_pFrequencyReading->reset(false);
    m_pPeriodReading->reset(false);
}

// The acknowledged index belongs to the AC signal's set. On the rear BNC path there is none, and
// the status is dropped.
void CounterOperation::inguardRangeChangeAcknowledged(InGuardMessage::HARDWARE_RANGE_STATUS const& status)
{
    // The display follows the frequency and period sets, which range by themselves.
    if (DevorizeRanges* pRanges = rangingTables())
        pRanges->setRangeFromInguardIndex(status.rangeIndex);
}

// Announces the AC signal's list, then makes the displayed frequency or period set the active one.
// updateInGuardHardware() points m_pActiveRanges at the AC set for its range request, so this has
// to run afterwards, as it does in setCounterInputPath().
void CounterOperation::updateRangeLists(DevorizeRanges* pRanges)
{
    if (!isRearBnc() && pRanges != nullptr) {
        const COUNTER_RANGE kind = rangeTypeFromInputPath();
        const int8_t index = UiRangeHelpers::widgetListIndex(pRanges);
        emit labelsListChanged(inputPathRangeList(kind), index);
        emit selectedRangeChanged(index);
        emit counterMenuChanged(kind);
    }
    DevorizeRanges* pDisplayed = primaryReading()->ranges();
    m_pActiveRanges = pDisplayed;
    handDisplayRangeToIoManager(pDisplayed);
    emit disableRangeSoftkey(isRearBnc());
}

// Only the set in use goes to the hardware. For any other set the index is just stored, and
// updateInGuardHardware() requests it once that path is applied.
void CounterOperation::updateManualRanges(DevorizeRanges* pRanges)
{
    const uint8_t index = inGuardIndexFromRanges(pRanges);
    if (isActiveRange(pRanges))
        updateMeasurementHardwareRange(index);
    else
        pRanges->setInguardIndex(index);
}

// ---------------------------------------------------------------- gate time and resolution

CounterOperation::FREQUENCY_COUNTER_GATE_TIME CounterOperation::gateTimeToEnum(double seconds)
{
    // Each limit is inclusive and values between two gates take the longer one: 0.005 s passes the
    // first two tests and becomes GATE_10_MS. Zero and negative values give the shortest gate,
    // anything above 0.1 s the longest. NaN fails every comparison and also ends at GATE_1_S.
    if (seconds <= 0.0001)
        return GATE_100_US;
    if (seconds <= 0.001)
        return GATE_1_MS;
    if (seconds <= 0.01)
        return GATE_10_MS;
    if (seconds <= 0.1)
        return GATE_100_MS;
    return GATE_1_S;
}

double CounterOperation::gateTimeSeconds(FREQUENCY_COUNTER_GATE_TIME gate) const
{
    return m_gateTimeSeconds.at(gate);
}

// Unlike gateTimeSeconds() this does not throw but falls back to 0.1 s, which suits
// updateInGuardHardware(), where no handler surrounds the lookup.
double CounterOperation::gateTimeAsValue() const
{
    const auto entry = m_gateTimeSeconds.find(m_gateTime);
    return entry != m_gateTimeSeconds.end() ? entry->second : GATE_TIME_DEFAULT;
}

void CounterOperation::applyGateTimeDigits(FREQUENCY_COUNTER_GATE_TIME gate)
{
    // The lookup comes first, so a missing gate time throws before either range set has been
    // touched.
    const uint8_t digits = m_gateTimeDigits.at(gate);
    DevorizeRanges* pRanges = primaryReading()->ranges();
    // When the displayed set refuses the digits, the other set is left alone as well and nothing
    // is announced.
    if (pRanges->setResolutionAsDigits(digits) < 0)
        return;
    // Frequency and period stay alike.
    inactivePrimaryReading()->ranges()->setResolutionAsDigits(digits);
    // While disabled, both sets take the digits but neither the page nor the inguard hears of it.
    if (!isEnabled())
        return;
    emit resolutionMenuItemChanged(pRanges->resolutionAsIndex());
    handDisplayRangeToIoManager(pRanges);
    emit m_pFunctionManager->resynchInguard();
}

// Turns the exception of a failed lookup into a result code. updateUserInterface() calls this with
// the stored gate time, which brings the digits up to date after a change made while disabled.
MRESULT CounterOperation::setResolutionOnGateTimeChanged(FREQUENCY_COUNTER_GATE_TIME gate)
{
    try {
        applyGateTimeDigits(gate);
    } catch (std::exception const& exception) {
        KESTRUNE_POST_EXCEPTION(exception);
        return MR_FAILED;
    }
    return MR_OK;
}

MRESULT CounterOperation::setGateTime(FREQUENCY_COUNTER_GATE_TIME gate)
{
    if (gate == m_gateTime)
        return MR_NO_CHANGE;
    if (gate > GATE_1_S)
        return MR_INV_PARAM;
    m_gateTime = gate;
    // While disabled the gate time is only stored: its seconds go out with
    // updateInGuardHardware(), its digits are set by updateUserInterface().
    if (!isEnabled())
        return MR_OK;
    try {
        applyGateTimeDigits(gate);
        // The bracket lives until the end of the try block, so it has closed before the new index
        // is announced below.
        HardwareUpdate bracket(m_pFunctionManager);
        emit counterGateTimeHardwareChanged(gateTimeSeconds(gate));
    } catch (std::exception const& exception) {
        // A lookup that failed changed nothing at the inguard: no caller may
        // take it for an unchanged setting.
        KESTRUNE_POST_EXCEPTION(exception);
        return MR_FAILED;
    }
    emit gateTimeIndexChanged(int8_t(gateTimeAsIndex()));
    return MR_PENDING;
}

void CounterOperation::onGateTimeSelected(int index)
{
    // The enum holds a uint8_t, so an index of -1 becomes 255 and setGateTime() refuses it, as it
    // does 5. The result is not passed on.
    setGateTime(FREQUENCY_COUNTER_GATE_TIME(index));
}

// Resynchronizes the inguard and shows the last reading again. The impedance and threshold setters
// call it after their register write, since those changes alter the signal being counted.
MRESULT CounterOperation::restartAquisition()
{
    if (!isEnabled())
        return MR_NO_CHANGE;
    emit m_pFunctionManager->resynchInguard();
    resolutionParametersChanged(primaryReading()->ranges());
    primaryReading()->redisplayMeasurement();
    return MR_PENDING;
}

// ---------------------------------------------------------------- setters

MRESULT CounterOperation::setCounterType(COUNTER_TYPE type)
{
    if (type == m_type)
        return MR_NO_CHANGE;
    if (type > PERIOD)
        return MR_INV_PARAM;
    m_type = type;
    // The unit is announced even while the function is disabled; the restart below happens only
    // when it is enabled.
    emit primaryUnitChanged(unitType());
    if (!isEnabled())
        return MR_OK;
    // The type swaps the reading, its range set and the unit together, so the measurement starts
    // anew instead of being patched.
    restart();
    return MR_PENDING;
}

void CounterOperation::onToggleCounterType(KeyIndexes const&)
{
    setCounterType(m_type == FREQUENCY ? PERIOD : FREQUENCY);
}

MRESULT CounterOperation::setCounterInputPath(FC_INPUT_PATH path)
{
    if (path == m_inputPath)
        return MR_NO_CHANGE;
    if (path > PATH_ACI_SIGNAL)
        return MR_INV_PARAM;
    m_inputPath = path;
    if (!isEnabled())
        return MR_OK;
    // The inguard's list and the page follow the path; the function stays,
    // so it is not announced anew, which would close the page's lists.
    {
        HardwareUpdate bracket(m_pFunctionManager);
        // This reads m_inputPath, so the member has to be set before the call.
        updateInGuardHardware();
    }
    updateDevOrizeHardware();
    updateInputPathUserInterface();
    return MR_PENDING;
}

MRESULT CounterOperation::setCoupling(COUPLING coupling)
{
    if (coupling == m_coupling)
        return MR_NO_CHANGE;
    if (coupling > DC_COUPLING)
        return MR_INV_PARAM;
    if (!isEnabled()) {
        // Stored without touching the register, which holds its idle state while the counter is
        // disabled. programRearBnc() writes the value later. The answer is MR_NO_CHANGE although
        // the member has changed.
        m_coupling = coupling;
        return MR_NO_CHANGE;
    }
    // Stored only once the register holds it: model and register agree.
    if (const MRESULT result = m_rearBnc.setCoupling(registerCoupling(coupling)); result < 0) {
        postError(result);
        return result;
    }
    m_coupling = coupling;
    HardwareUpdate bracket(m_pFunctionManager);
    emit counterSignalCouplingChanged(m_coupling);
    return MR_PENDING;
}

MRESULT CounterOperation::setCounterBandwidthLimit(FC_BANDWIDTH_LIMIT limit)
{
    if (limit == m_bandwidthLimit)
        return MR_NO_CHANGE;
    if (limit > BANDWIDTH_LIMIT_OFF)
        return MR_INV_PARAM;
    if (!isEnabled()) {
        m_bandwidthLimit = limit;
        return MR_NO_CHANGE;
    }
    // As with the coupling, a failed register write leaves the old limit in the member, so the
    // same request can be repeated without being taken for no change.
    if (const MRESULT result = m_rearBnc.setBandwidthLimit(registerBandwidthLimit(limit)); result < 0)
        return result;
    m_bandwidthLimit = limit;
    HardwareUpdate bracket(m_pFunctionManager);
    emit counterFilterChanged(m_bandwidthLimit);
    return MR_PENDING;
}

MRESULT CounterOperation::setCounterZin(COUNTER_ZIN zin)
{
    if (zin == m_zin)
        return MR_NO_CHANGE;
    if (zin > ZIN_HIGH)
        return MR_INV_PARAM;
    if (!isEnabled()) {
        m_zin = zin;
        return MR_NO_CHANGE;
    }
    if (const MRESULT result = m_rearBnc.setImpedance(registerImpedance(zin)); result < 0)
        return result;
    // The label is made from the argument, because m_zin still holds the previous impedance at
    // this point.
    emit counterZinValueChanged(convertToStringEnum(zin));
    const MRESULT result = restartAquisition();
    if (result >= 0)
        m_zin = zin;
    return result;
}

void CounterOperation::onToggleCounterZin(KeyIndexes const&)
{
    setCounterZin(m_zin == ZIN_50_OHM ? ZIN_HIGH : ZIN_50_OHM);
}

MRESULT CounterOperation::setRearBncThreshold(double volts)
{
    // There is no test for an unchanged value here: setting the same threshold again writes the
    // register and restarts the acquisition.
    if (!isWithin(volts, REAR_BNC_THRESHOLD_LIMIT))
        return MR_OUTSIDE_LIMITS;
    if (!isEnabled()) {
        m_rearBncThreshold = volts;
        return MR_NO_CHANGE;
    }
    MRESULT result = m_rearBnc.setThreshold(volts);
    if (result >= 0) {
        m_rearBncThreshold = volts;
        result = restartAquisition();
    }
    // Sent after a failed write too; m_rearBncThreshold then still holds the previous voltage.
    emit counterThresholdChanged();
    return result;
}

MRESULT CounterOperation::setAcvThreshold(double percent)
{
    if (!isWithin(percent, AC_THRESHOLD_LIMIT))
        return MR_OUTSIDE_LIMITS;
    // Stored before the enabled check in setPercentThreshold(), so a level set while disabled is
    // kept for the next update.
    m_acvThreshold = percent;
    return setPercentThreshold(percent);
}

MRESULT CounterOperation::setAciThreshold(double percent)
{
    if (!isWithin(percent, AC_THRESHOLD_LIMIT))
        return MR_OUTSIDE_LIMITS;
    m_aciThreshold = percent;
    return setPercentThreshold(percent);
}

// Either AC level goes to the inguard whatever the present path; the next
// update sends the path's own level again.
MRESULT CounterOperation::setPercentThreshold(double level)
{
    if (!isEnabled())
        return MR_OK;
    {
        // The inner scope closes the bracket before the page is told of the new level.
        HardwareUpdate bracket(m_pFunctionManager);
        emit counterTriggerLevelChanged(level);
    }
    emit counterThresholdChanged();
    return MR_PENDING;
}

// Any path other than AC current yields the AC volts level, the rear BNC included, so callers test
// isRearBnc() first.
double CounterOperation::pathTriggerLevel() const
{
    return m_inputPath == PATH_ACI_SIGNAL ? m_aciThreshold : m_acvThreshold;
}

QString CounterOperation::thresholdAsString() const
{
    if (isRearBnc())
        return DisplayNumbers::fixed(m_rearBncThreshold, 1) + QLatin1Char('V');
    // Percent levels are shown without decimals: 12.6 reads "13%".
    return QString::number(pathTriggerLevel(), 'f', 0) + QLatin1Char('%');
}

// ---------------------------------------------------------------- texts

QList<INTERNATIONAL_STRING> const& CounterOperation::gateTimeAsList()
{
    // Built once on the first call; the static keeps the returned reference valid for the life of
    // the program.
    static const QList<INTERNATIONAL_STRING> s_list(GATE_TIME_TEXTS.begin(), GATE_TIME_TEXTS.end());
    return s_list;
}

INTERNATIONAL_STRING CounterOperation::convertToStringEnum(COUNTER_TYPE type)
{
    return type == FREQUENCY ? STR_SK_FREQUENCY : STR_SK_PERIOD;
}

INTERNATIONAL_STRING CounterOperation::convertToStringEnum(COUNTER_ZIN zin)
{
    return zin == ZIN_50_OHM ? STR_SK_IMPEDANCE_50_OHM : STR_SK_IMPEDANCE_HIGH;
}

INTERNATIONAL_STRING CounterOperation::convertToStringEnum(FC_INPUT_PATH path)
{
    switch (path) {
    case PATH_REAR_BNC:
        return STR_REAR_BNC;
    case PATH_ACV_SIGNAL:
        return STR_ACV_SIGNAL;
    case PATH_ACI_SIGNAL:
        return STR_ACI_SIGNAL;
    default:
        return STR_NULL;
    }
}

INTERNATIONAL_STRING CounterOperation::convertToStringEnum(FC_BANDWIDTH_LIMIT limit)
{
    switch (limit) {
    case BANDWIDTH_LIMIT_ON:
        return STR_SK_ON;
    case BANDWIDTH_LIMIT_OFF:
        return STR_SK_OFF;
    default:
        return STR_NULL;
    }
}

INTERNATIONAL_STRING CounterOperation::convertToStringEnum(FREQUENCY_COUNTER_GATE_TIME gate)
{
    // The bounds test covers values cast from integers: 4 still finds the 1 s text, 5 gives
    // STR_NULL.
    return gate < GATE_TIME_TEXTS.size() ? GATE_TIME_TEXTS[gate] : STR_NULL;
}

void CounterOperation::refreshLanguageDependentText()
{
    emit counterParameterValueChanged(convertToStringEnum(m_type));
    // On the AC paths the impedance label is blanked with STR_NULL, and sending it here would
    // bring it back.
    if (isRearBnc())
        emit counterZinValueChanged(convertToStringEnum(m_zin));
}

// ---------------------------------------------------------------- life cycle

MRESULT CounterOperation::setGpioDefaults()
{
    // Puts the registers into the idle state without changing the stored settings. The two differ:
    // after a power cycle the members hold 0 V and 50 ohm, while idle means 5 V and high
    // impedance.
    m_rearBnc.setThreshold(IDLE_THRESHOLD_VOLTS);
    m_rearBnc.setImpedance(FgpIoRearBncFrequencyCounter::FC_IMPEDANCE_HIGH);
    m_rearBnc.setBandwidthLimit(FgpIoRearBncFrequencyCounter::FC_BANDWIDTH_LIMIT_OFF);
    return m_rearBnc.setCoupling(FgpIoRearBncFrequencyCounter::FC_COUPLING_AC);
}

MRESULT CounterOperation::programRearBnc()
{
    MRESULT result = m_rearBnc.setImpedance(registerImpedance(m_zin));
    if (result >= 0)
        result = m_rearBnc.setCoupling(registerCoupling(m_coupling));
    if (result >= 0)
        result = m_rearBnc.setBandwidthLimit(registerBandwidthLimit(m_bandwidthLimit));
    if (result >= 0)
        result = m_rearBnc.setThreshold(m_rearBncThreshold);
    return result;
}

// The registers are written for the AC paths as well, so they already match the members when the
// path returns to the rear BNC.
void CounterOperation::updateDevOrizeHardware()
{
    PrimaryOperation::updateDevOrizeHardware();
    if (const MRESULT result = programRearBnc(); result < 0)
        postError(result);
}

void CounterOperation::updateInGuardHardware()
{
    emit counterHardwareInputPathChanged(m_inputPath);
    emit counterGateTimeHardwareChanged(gateTimeAsValue());
    emit counterSignalCouplingChanged(m_coupling);
    emit counterFilterChanged(m_bandwidthLimit);
    // The terminals travel in this list, not in one of their own.
    if (m_pInputsOperation != nullptr)
        m_pInputsOperation->deferUpdates();
    // The rear BNC path ends here, with neither trigger level nor range request: rangingTables()
    // is null, and the request at the end would dereference it.
    if (isRearBnc()) {
        if (m_pInputsOperation != nullptr) {
            m_pInputsOperation->setTerminals(InputsOperation::TERMINALS_REAR_BNC);
            m_pInputsOperation->updateInGuardHardware();
        }
        return;
    }
    if (m_pInputsOperation != nullptr) {
        // First undoes TERMINALS_REAR_BNC, which an earlier rear BNC path may have set. AC current
        // then moves scan and extended inputs to the front terminals.
        m_pInputsOperation->setTerminalsToLastSetting();
        if (m_inputPath == PATH_ACI_SIGNAL && (m_pInputsOperation->isScan() || m_pInputsOperation->isExtended()))
            m_pInputsOperation->setTerminals(InputsOperation::TERMINALS_FRONT);
        m_pInputsOperation->updateInGuardHardware();
    }
    emit counterTriggerLevelChanged(pathTriggerLevel());
    // Fetched only after the terminals are settled, because on the 6170A the current set's limits
    // are evaluated for the selected input.
    m_pActiveRanges = rangingTables();
    emit inguardRangesChangeRequested(m_pActiveRanges->inguardIndex());
}

void CounterOperation::updateUserInterface()
{
    emit primaryOperationChanged(FunctionManager::FN_COUNTER);
    emit primaryUnitChanged(unitType());
    emit counterParameterValueChanged(convertToStringEnum(m_type));
    // Repeated on every refresh, since the gate time may have changed while the function was
    // disabled.
    setResolutionOnGateTimeChanged(m_gateTime);
    emit gateTimeIndexChanged(int8_t(gateTimeAsIndex()));
    updateInputPathUserInterface();
}

void CounterOperation::updateInputPathUserInterface()
{
    // Impedance applies to the rear BNC only: on an AC path the softkey is disabled and its label
    // emptied.
    emit disableZinSoftkey(!isRearBnc());
    emit counterZinValueChanged(isRearBnc() ? convertToStringEnum(m_zin) : STR_NULL);
    emit counterThresholdChanged();
    if (m_pInputsOperation != nullptr) {
        m_pInputsOperation->updateFrontPanelTerminals();
        m_pInputsOperation->updateUserInterface();
    }
    if (m_pMathOperation != nullptr && m_pMathOperation->isSupported())
        m_pMathOperation->updateUserInterface();
    // Passes null on the rear BNC path; updateRangeLists() then skips the lists but still sets the
    // displayed ranges and disables the range softkey.
    updateRangeLists(rangingTables());
    checkForUnitOverride();
}

// The type argument is not used. Front or rear is determined anew inside rangeTypeFromInputPath(),
// which changes the list on the current path.
void CounterOperation::updateTerminals(InputsOperation::INPUT_TYPE)
{
    updateRangeLists(rangingTables());
    updateUserInterface();
}

void CounterOperation::setEnabled()
{
    PrimaryOperation::setEnabled();
    emit disableRangeSoftkey(isRearBnc());
}

void CounterOperation::setDisabled()
{
    PrimaryOperation::setDisabled();
    // The stored settings survive this and return with the next updateDevOrizeHardware().
    setGpioDefaults();
}

uint8_t CounterOperation::terminalsToIlluminate(InputsOperation const* pInputs) const
{
    // pInputs must not be null on an AC path; on the rear BNC path it is not looked at. Inputs
    // that are neither front nor scan light nothing.
    if (isRearBnc() || !(pInputs->isFront() || pInputs->isScan()))
        return FrontPanelControl::TI_INPUT_RESET_ALL;
    // LO is lit for both signals and joined by one HI terminal: the voltage one for AC volts, the
    // current one for AC current.
    return FrontPanelControl::TI_INPUT_LO_TERMINAL
        | (m_inputPath == PATH_ACV_SIGNAL ? FrontPanelControl::TI_INPUT_HI_TERMINAL
                                          : FrontPanelControl::TI_CURRENT_HI_TERMINAL);
}

void CounterOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    PrimaryOperation::setPowerCycleDefaults(enableAutoRanging);
    // The members are assigned directly, bypassing the setters, so these lines emit no signals and
    // write no registers.
    m_type = FREQUENCY;
    m_zin = ZIN_50_OHM;
    m_coupling = AC_COUPLING;
    m_gateTime = GATE_100_MS;
    m_bandwidthLimit = BANDWIDTH_LIMIT_OFF;
    // The 3458A command set counts the AC volts signal.
    FunctionManager const* pManager = FunctionManager::m_pInstance;
    RemotePorts const* pPorts = RemotePorts::m_pInstance;
    const bool is3458Remote = pManager != nullptr && pManager->isInRemote() && pPorts != nullptr
        && pPorts->emulation() == RemotePorts::EMULATION_3458;
    m_inputPath = is3458Remote ? PATH_ACV_SIGNAL : PATH_REAR_BNC;
    m_rearBncThreshold = m_acvThreshold = m_aciThreshold = 0.0;
}

// The range argument is ignored and m_type stays as it is, so the same call serves both frequency
// and period.
MRESULT CounterOperation::reconfigure(double, double resolution)
{
    resetRangingDefaults(false);
    // The resolution arrives as a gate time in seconds.
    m_gateTime = MathHelpers::approximatelyEqual(resolution, -1.0) ? GATE_100_MS : gateTimeToEnum(resolution);
    m_coupling = AC_COUPLING;
    m_bandwidthLimit = BANDWIDTH_LIMIT_OFF;
    m_inputPath = PATH_REAR_BNC;
    m_zin = ZIN_50_OHM;
    m_rearBncThreshold = m_acvThreshold = m_aciThreshold = 0.0;
    // The trigger, math and the other settings a configuration starts from
    // return to their defaults as for every other function.
    m_pFunctionManager->resetNonPrimaryComponents(true);
    // Comes last, so that the restart picks up all the defaults set above. While disabled they are
    // only stored.
    if (isEnabled())
        restart();
    return MR_OK;
}

} // namespace Kestrune
