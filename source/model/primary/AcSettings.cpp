/*
 * Holds the AC measurement settings, checks requested changes and announces accepted ones by
 * signal. A setter stores the value first; while the owning operation is enabled it then emits,
 * with hardware signals sent inside a HardwareUpdate bracket. Otherwise the value waits until
 * updateHardware and updateUserInterface send the state. The RMS filter, the gate time and the
 * digits of a frequency reading are tied together: with the automatic gate time, both length and
 * digits come from the filter. The tables here are indexed or keyed by enum values, so enums and
 * tables must change together.
 */
#include "primary/AcSettings.h"

#include "Errors.h"
#include "HardwareUpdate.h"
#include "MeasurementIo.h"
#include "MathHelpers.h"
#include "MeasurementStatus.h"
#include "QueuedType.h"
#include "primary/PrimaryOperation.h"

#include <array>
#include <stdexcept>

namespace Kestrune {

namespace {

// Corner of each RMS filter in Hz, in value order.
constexpr std::array<double, 6> RMS_FILTER_CORNERS = {0.1, 1.0, 10.0, 40.0, 100.0, 1000.0};

// Indexed by RMS_FILTER, so the order must match both the enum and RMS_FILTER_CORNERS.
// rmsFilterAsList also offers these texts as a list, whose row number onRmsFilterSelected takes
// back as the filter.
constexpr std::array<INTERNATIONAL_STRING, 6> RMS_FILTER_TEXTS
    = {STR_SK_HZ_0_1, STR_SK_HZ_1, STR_SK_HZ_10, STR_SK_HZ_40, STR_SK_HZ_100, STR_SK_HZ_1K};

// Indexed by SECONDARY_TYPE. The last two rows lie past SECONDARY_NEGATIVE_PEAK, where
// secondaryReadingAsList stops, but convertToStringEnum still finds them.
constexpr std::array<INTERNATIONAL_STRING, 9> SECONDARY_TYPE_TEXTS = {STR_SK_OFF, STR_SK_FREQUENCY,
    STR_SK_PERIOD, STR_SK_PEAK_TO_PEAK, STR_SK_CREST_FACTOR, STR_SK_POSITIVE_PEAK, STR_SK_NEGATIVE_PEAK,
    STR_SK_VOLTAGE, STR_SK_POWER_UNCERTAINTY};

constexpr std::array<INTERNATIONAL_STRING, 5> GATE_TIME_TEXTS
    = {STR_SK_AUTO, STR_SK_S_1_MILLI, STR_SK_S_10_MILLI, STR_SK_S_100_MILLI, STR_SK_S_1_SECOND};

constexpr std::array<INTERNATIONAL_STRING, 5> PEAK_METHOD_TEXTS = {STR_SK_PEAK_METHOD_MEASURED,
    STR_SINE_WAVE_CALCULATION, STR_SQUARE_WAVE_CALCULATION, STR_TRIANGLE_WAVE_CALCULATION,
    STR_PEAK_METHOD_TRUNCATED_SINE};

template <std::size_t N>
INTERNATIONAL_STRING textOf(std::array<INTERNATIONAL_STRING, N> const& texts, unsigned value)
{
    // The value is unsigned, so one upper test covers everything outside the table: filter 6 with
    // six rows gives STR_NULL.
    return value < N ? texts[value] : STR_NULL;
}

} // namespace

// Auto has no row among the fixed gate times because its length depends on the filter. Each filter
// needs a row in the automatic table, since setAutoGateTime and gateTimeFromEnum look it up with
// at(), which throws when the key is absent. The two halves of a row must name the same length,
// such as 0.1 s and GATE_100_MS for 10 Hz.
AcSettings::AcSettings(PrimaryOperation* pOwner)
    : Settings(pOwner)
    , m_fixedGateTimes{{GATE_1_MS, 0.001}, {GATE_10_MS, 0.01}, {GATE_100_MS, 0.1}, {GATE_1_S, 1.0}}
    , m_automaticGateTimes{{FILTER_0_1_HZ, {1.0, GATE_1_S}}, {FILTER_1_HZ, {1.0, GATE_1_S}},
          {FILTER_10_HZ, {0.1, GATE_100_MS}}, {FILTER_40_HZ, {0.1, GATE_100_MS}},
          {FILTER_100_HZ, {0.01, GATE_10_MS}}, {FILTER_1_KHZ, {0.01, GATE_10_MS}}}
{
    // The I/O side receives the hardware signals queued on its own thread.
    registerQueuedType<SECONDARY_TYPE>("Kestrune::AcSettings::SECONDARY_TYPE");
    registerQueuedType<PEAK_TO_PEAK_METHOD>("Kestrune::AcSettings::PEAK_TO_PEAK_METHOD");
    registerQueuedType<AC_BANDWIDTH>("Kestrune::AcSettings::AC_BANDWIDTH");
    registerQueuedType<FREQUENCY_BANDWIDTH_LIMIT>("Kestrune::AcSettings::FREQUENCY_BANDWIDTH_LIMIT");
    registerQueuedType<RMS_FILTER>("Kestrune::AcSettings::RMS_FILTER");
    registerQueuedType<FREQUENCY_MONITOR_GATE_TIME>("Kestrune::AcSettings::FREQUENCY_MONITOR_GATE_TIME");
    registerQueuedType<OperationBase::COUPLING>("Kestrune::OperationBase::COUPLING");
}

// A null owner counts as inactive, so the setters then store the value and emit nothing.
bool AcSettings::isOwnerActive() const
{
    return m_pOwner != nullptr && m_pOwner->isEnabled();
}

// Writes the members directly and emits nothing; updateUserInterface and updateHardware have to
// follow before listeners learn the values.
void AcSettings::setPowerCycleDefaults()
{
    // The peak-to-peak method is kept over resets.
    m_secondaryType = SECONDARY_FREQUENCY;
    m_bandwidth = WIDEBAND;
    m_signalCoupling = OperationBase::AC_COUPLING;
    m_frequencyCoupling = OperationBase::AC_COUPLING;
    m_frequencyBandwidthLimit = BANDWIDTH_LIMIT_OFF;
    m_rmsFilter = FILTER_40_HZ;
    m_gateTime = GATE_AUTO;
    // Replaces the Auto set just above: in this remote mode the gate time starts fixed at 10 ms,
    // which gives 6 digits whatever the filter.
    if (PrimaryOperation::isIn4470Remote())
        m_gateTime = GATE_10_MS;
}

// Repeats the display state without testing for a change or an active owner. Visibility comes from
// the virtual isSecondaryReadingEnabled, so a derived class can decide it.
void AcSettings::updateUserInterface()
{
    emit secondaryReadingVisible(isSecondaryReadingEnabled());
    emit secondaryReadingTypeChanged(m_secondaryType, m_peakToPeakMethod);
    emit bandwidthIndexChanged(bandwidthAsIndex());
    emit rmsFilterIndexChanged(rmsFilterAsIndex());
    emit counterGateTimeSettingChanged();
}

// Sends the settings whether changed or not, and opens no bracket of its own. This is how values
// stored while the owner was inactive get out.
void AcSettings::updateHardware()
{
    emit rmsFilterHardwareChanged(m_rmsFilter);
    emit signalCouplingChanged(m_signalCoupling);
    emit bandwidthChanged(m_bandwidth);
    emit frequencyCouplingChanged(m_frequencyCoupling);
    // The signal carries seconds, so Auto is resolved here: 0.1 s with the 40 Hz filter.
    emit counterGateTimeHardwareChanged(gateTimeAsValue());
    emit frequencyBandwidthLimitChanged(m_frequencyBandwidthLimit);
}

bool AcSettings::isSecondaryReadingEnabled() const
{
    return m_secondaryType != SECONDARY_OFF;
}

QList<INTERNATIONAL_STRING> const& AcSettings::secondaryReadingAsList() const
{
    // The shunt-only types are not offered here.
    static const QList<INTERNATIONAL_STRING> s_list = [] {
        QList<INTERNATIONAL_STRING> list;
        // Counting in enum order makes the list index equal to the type's value: index 3 is
        // SECONDARY_PEAK_TO_PEAK.
        for (unsigned type = SECONDARY_OFF; type <= SECONDARY_NEGATIVE_PEAK; ++type)
            list.append(SECONDARY_TYPE_TEXTS[type]);
        return list;
    }();
    return s_list;
}

double AcSettings::rmsFilterAsValue() const
{
    // A filter outside the table reads as the 40 Hz default instead of indexing past the array.
    return m_rmsFilter < RMS_FILTER_CORNERS.size() ? RMS_FILTER_CORNERS[m_rmsFilter] : rmsFilterDefault();
}

double AcSettings::rmsFilterMinimum() const
{
    return RMS_FILTER_CORNERS[FILTER_0_1_HZ];
}

double AcSettings::rmsFilterMaximum() const
{
    return RMS_FILTER_CORNERS[FILTER_1_KHZ];
}

double AcSettings::rmsFilterDefault() const
{
    return RMS_FILTER_CORNERS[FILTER_40_HZ];
}

double AcSettings::gateTimeMinimum() const
{
    return m_fixedGateTimes.at(GATE_1_MS);
}

double AcSettings::gateTimeMaximum() const
{
    return m_fixedGateTimes.at(GATE_1_S);
}

// The numeric default is the fixed 100 ms, whereas a power cycle outside the 4470 remote mode
// selects Auto; with the 40 Hz filter both last 0.1 s.
double AcSettings::gateTimeDefault() const
{
    return m_fixedGateTimes.at(GATE_100_MS);
}

void AcSettings::connectHardwareRelays(MeasurementIo* pIo)
{
    // With no link function installed, no relay is wired and the call does nothing.
    if (auto link = MeasurementIoLinks::installed().acSettings)
        link(this, pIo);
}

uint8_t AcSettings::frequencyDigits() const
{
    static const std::map<FREQUENCY_MONITOR_GATE_TIME, uint8_t> GATE_TIME_DIGITS{
        {GATE_AUTO, 5}, {GATE_1_MS, 5}, {GATE_10_MS, 6}, {GATE_100_MS, 7}, {GATE_1_S, 8}};
    static const std::map<RMS_FILTER, uint8_t> RMS_FILTER_DIGITS{{FILTER_0_1_HZ, 8}, {FILTER_1_HZ, 8},
        {FILTER_10_HZ, 7}, {FILTER_40_HZ, 6}, {FILTER_100_HZ, 6}, {FILTER_1_KHZ, 5}};
    // A fixed 100 ms gate gives 7 digits. Auto asks the filter instead: 40 Hz gives 6 and 10 Hz
    // gives 7, although the automatic gate lasts 0.1 s for both.
    return isAutoGateTimeEnabled() ? RMS_FILTER_DIGITS.at(m_rmsFilter) : GATE_TIME_DIGITS.at(m_gateTime);
}

double AcSettings::gateTimeFromEnum(FREQUENCY_MONITOR_GATE_TIME gate) const
{
    try {
        // Auto is handled before the fixed table, which has no row for it. With the 100 Hz filter
        // it gives 0.01 s.
        if (gate == GATE_AUTO)
            return m_automaticGateTimes.at(m_rmsFilter).first;
        return m_fixedGateTimes.at(gate);
    } catch (std::out_of_range const& exception) {
        KESTRUNE_POST_EXCEPTION(exception);
        return MeasurementStatus::scpiNan();
    }
}

// The maximum must be the highest legal enumerator, as only the upper end is tested. The result
// tells how far the change got: MR_NO_CHANGE and MR_INV_PARAM leave the stored value alone, MR_OK
// means stored only, and MR_PENDING means it was also sent.
template <class Value, class Signal>
MRESULT AcSettings::storeAndSend(Value& stored, Value value, Value maximum, Signal signal)
{
    // The unchanged test comes first.
    if (value == stored)
        return MR_NO_CHANGE;
    if (value > maximum)
        return MR_INV_PARAM;
    stored = value;
    if (!isOwnerActive())
        return MR_OK;
    // The bracket object has to live across the emit; it ends when the function returns.
    HardwareUpdate bracket(m_pFunctionManager);
    emit(this->*signal)(value);
    return MR_PENDING;
}

// Emits no hardware signal itself, so an accepted change gives MR_OK and not MR_PENDING, and no
// bracket is opened.
MRESULT AcSettings::setSecondaryType(SECONDARY_TYPE type)
{
    // Unchanged is not reported as such: the pick list only re-selects.
    if (type == m_secondaryType)
        return MR_OK;
    if (type > SECONDARY_POWER_UNCERTAINTY)
        return MR_INV_PARAM;
    m_secondaryType = type;
    if (isOwnerActive()) {
        emit secondaryReadingTypeChanged(m_secondaryType, m_peakToPeakMethod);
        emit secondaryReadingVisible(m_secondaryType != SECONDARY_OFF);
    }
    return MR_OK;
}

MRESULT AcSettings::setBandwidth(AC_BANDWIDTH bandwidth)
{
    const MRESULT result = storeAndSend(m_bandwidth, bandwidth, EXTENDED_HF, &AcSettings::bandwidthChanged);
    // Only a change that was sent moves the display index; one stored while the owner is inactive
    // shows up with the next updateUserInterface.
    if (result == MR_PENDING)
        emit bandwidthIndexChanged(bandwidthAsIndex());
    return result;
}

MRESULT AcSettings::setSignalCoupling(OperationBase::COUPLING coupling, bool notify)
{
    // Both tests are made here because the silent path below writes the member without
    // storeAndSend. An unchanged value also returns before the frequency coupling is touched.
    if (coupling == m_signalCoupling)
        return MR_NO_CHANGE;
    if (coupling > OperationBase::DC_COUPLING)
        return MR_INV_PARAM;
    MRESULT result = MR_OK;
    if (notify)
        result = storeAndSend(m_signalCoupling, coupling, OperationBase::DC_COUPLING, &AcSettings::signalCouplingChanged);
    else
        m_signalCoupling = coupling;
    // An AC-coupled signal path always measures its frequency AC-coupled.
    if (coupling == OperationBase::AC_COUPLING)
        setFrequencyCoupling(OperationBase::AC_COUPLING);
    return result;
}

MRESULT AcSettings::setFrequencyCoupling(OperationBase::COUPLING coupling)
{
    return storeAndSend(
        m_frequencyCoupling, coupling, OperationBase::DC_COUPLING, &AcSettings::frequencyCouplingChanged);
}

MRESULT AcSettings::setFrequencyBandwidthLimit(FREQUENCY_BANDWIDTH_LIMIT limit)
{
    return storeAndSend(
        m_frequencyBandwidthLimit, limit, BANDWIDTH_LIMIT_ON, &AcSettings::frequencyBandwidthLimitChanged);
}

MRESULT AcSettings::setRmsFilter(RMS_FILTER filter)
{
    if (filter == m_rmsFilter)
        return MR_NO_CHANGE;
    // A filter without a corner has no automatic gate time either.
    if (filter > FILTER_1_KHZ)
        return MR_INV_PARAM;
    // Taken before the new filter is stored, because Auto resolves through m_rmsFilter.
    const double oldGateTime = gateTimeAsValue();
    m_rmsFilter = filter;
    if (!isOwnerActive())
        return MR_OK;
    const double newGateTime = gateTimeAsValue();
    emit rmsFilterSettingChanged();
    {
        // The inner block ends the bracket before the index signal goes to the display. In Auto,
        // going from 40 Hz to 10 Hz stays at 0.1 s and sends no gate time, while 40 Hz to 100 Hz
        // drops from 0.1 s to 0.01 s and sends one.
        HardwareUpdate bracket(m_pFunctionManager);
        emit rmsFilterHardwareChanged(filter);
        // Only an automatic gate time follows the filter.
        if (!MathHelpers::approximatelyEqual(oldGateTime, newGateTime))
            emit counterGateTimeHardwareChanged(newGateTime);
    }
    emit rmsFilterIndexChanged(rmsFilterAsIndex());
    return MR_PENDING;
}

// Rounds up to a corner: 20 Hz takes 40 Hz, and 5000 Hz takes 1 kHz. Zero and negative values take
// 0.1 Hz.
MRESULT AcSettings::setRmsFilterFromValue(double hz)
{
    // The first corner at least as high as asked; anything above (and a
    // not-a-number) takes the highest.
    for (std::size_t value = 0; value + 1 < RMS_FILTER_CORNERS.size(); ++value) {
        if (RMS_FILTER_CORNERS[value] >= hz)
            return setRmsFilter(RMS_FILTER(value));
    }
    return setRmsFilter(FILTER_1_KHZ);
}

// Does not go through storeAndSend because the hardware signal carries seconds instead of the
// enum, and the setting signal goes out ahead of the bracket.
MRESULT AcSettings::setGateTime(FREQUENCY_MONITOR_GATE_TIME gate)
{
    if (gate == m_gateTime)
        return MR_NO_CHANGE;
    if (gate > GATE_1_S)
        return MR_INV_PARAM;
    m_gateTime = gate;
    if (!isOwnerActive())
        return MR_OK;
    emit counterGateTimeSettingChanged();
    HardwareUpdate bracket(m_pFunctionManager);
    emit counterGateTimeHardwareChanged(gateTimeFromEnum(gate));
    return MR_PENDING;
}

// Rounds up to the next fixed gate: 0.05 s takes 100 ms. A request of 30 s takes 1 s, so large
// values are limited and not refused.
MRESULT AcSettings::setGateTimeFromValue(double seconds)
{
    // Auto cannot be asked for by a number; a not-a-number takes 1 s.
    if (seconds <= 0.001)
        return setGateTime(GATE_1_MS);
    if (seconds <= 0.01)
        return setGateTime(GATE_10_MS);
    if (seconds <= 0.1)
        return setGateTime(GATE_100_MS);
    return setGateTime(GATE_1_S);
}

// With the 100 Hz filter, leaving Auto selects GATE_10_MS, the length Auto was using.
MRESULT AcSettings::setAutoGateTime(bool isAuto)
{
    // Leaving Auto keeps the gate time's length.
    return setGateTime(isAuto ? GATE_AUTO : m_automaticGateTimes.at(m_rmsFilter).second);
}

MRESULT AcSettings::setPeakToPeakMethod(PEAK_TO_PEAK_METHOD method)
{
    if (method == m_peakToPeakMethod)
        return MR_NO_CHANGE;
    if (method > PEAK_TRUNCATED_SINE)
        return MR_INV_PARAM;
    // The method travels in the same signal as the type, so listeners are told of a new method
    // even though the type is unchanged.
    m_peakToPeakMethod = method;
    if (isOwnerActive())
        emit secondaryReadingTypeChanged(m_secondaryType, m_peakToPeakMethod);
    return MR_OK;
}

void AcSettings::onBandwidthSelected(int index)
{
    setBandwidth(index != 0 ? EXTENDED_HF : WIDEBAND);
}

void AcSettings::onRmsFilterSelected(int index)
{
    // The list follows the enum order, so the index is the filter. An index of -1 wraps to 255 in
    // the 8-bit enum, and setRmsFilter refuses it.
    setRmsFilter(RMS_FILTER(index));
}

INTERNATIONAL_STRING AcSettings::convertToStringEnum(SECONDARY_TYPE type)
{
    return textOf(SECONDARY_TYPE_TEXTS, type);
}

INTERNATIONAL_STRING AcSettings::convertToStringEnum(AC_BANDWIDTH bandwidth)
{
    return bandwidth == WIDEBAND ? STR_SK_WIDE_BAND : STR_SK_EXTENDED_HF;
}

INTERNATIONAL_STRING AcSettings::convertToStringEnum(FREQUENCY_BANDWIDTH_LIMIT limit)
{
    return limit == BANDWIDTH_LIMIT_ON ? STR_SK_ON : STR_SK_OFF;
}

INTERNATIONAL_STRING AcSettings::convertToStringEnum(RMS_FILTER filter)
{
    return textOf(RMS_FILTER_TEXTS, filter);
}

INTERNATIONAL_STRING AcSettings::convertToStringEnum(FREQUENCY_MONITOR_GATE_TIME gate)
{
    return textOf(GATE_TIME_TEXTS, gate);
}

INTERNATIONAL_STRING AcSettings::convertToStringEnum(PEAK_TO_PEAK_METHOD method)
{
    return textOf(PEAK_METHOD_TEXTS, method);
}

QList<INTERNATIONAL_STRING> const& AcSettings::bandwidthAsList()
{
    // The row order has to match bandwidthAsIndex and onBandwidthSelected, where 0 is WIDEBAND.
    static const QList<INTERNATIONAL_STRING> s_list = {STR_SK_WIDE_BAND, STR_SK_EXTENDED_HF};
    return s_list;
}

QList<INTERNATIONAL_STRING> const& AcSettings::rmsFilterAsList()
{
    static const QList<INTERNATIONAL_STRING> s_list(RMS_FILTER_TEXTS.begin(), RMS_FILTER_TEXTS.end());
    return s_list;
}

} // namespace Kestrune
