/*
 * Holds the source, counts, timer, delay and holdoff of one trigger layer and announces changes as
 * Qt signals. A setter compares the request with the stored value, checks it, stores it and then
 * goes through sendToLayer(), which names the layer before the value. emitHardwareSettings()
 * repeats the whole state in that same manner. Delay and holdoff each consist of a number and an
 * automatic/manual type, so the number survives while automatic is in force. The remaining
 * functions turn settings into labels and times into text.
 */
#include "setup/TriggerSettings.h"

#include "DisplayNumbers.h"
#include "FunctionManager.h"
#include "HardwareUpdate.h"
#include "MathHelpers.h"
#include "QueuedType.h"
#include "language/Language.h"
#include "setup/TriggerSetupOperation.h"

#include <array>
#include <cmath>

namespace Kestrune {

namespace {

constexpr std::size_t SOURCE_COUNT = 9;

// Indexed by the EVENT_SOURCE value, so the order must follow that enum. A missing entry would
// still compile and leave a zero-valued label at the end.
constexpr std::array<INTERNATIONAL_STRING, SOURCE_COUNT> SOURCE_LABELS = {
    STR_EVENT_BUS, STR_EXTERNAL, STR_HOLD, STR_EVENT_IMMEDIATE, STR_INTERNAL,
    STR_LINE, STR_EVENT_MANUAL, STR_SYNCHRONOUS, STR_EVENT_TIMER,
};

// Same order as SOURCE_LABELS, since both are read with the same index.
constexpr std::array<INTERNATIONAL_STRING, SOURCE_COUNT> SOURCE_COMPACT_LABELS = {
    STR_EVENT_BUS_SHORT, STR_EVENT_EXT, STR_EVENT_HLD, STR_EVENT_IMM, STR_EVENT_INT,
    STR_EVENT_LIN, STR_EVENT_MAN, STR_EVENT_SYN, STR_EVENT_TIM,
};

struct Step {
    // Inclusive limit: the entry still applies to a value equal to it.
    double upTo;
    double step;
};

// The larger the value, the coarser the step the inguard's timers keep.
constexpr std::array<Step, 5> LAYER_STEPS = {{
    {40.0, 1e-8},
    {400.0, 1e-7},
    {4000.0, 1e-6},
    {40000.0, 1e-5},
    {400000.0, 1e-4},
}};
// Applies above the last limit in LAYER_STEPS, that is beyond 400000 s.
constexpr double COARSEST_STEP = 1e-3;

struct FractionDigits {
    // Exclusive limit: an integer part equal to it falls through to the next entry.
    double above;
    int digits;
};

// Digits after the point in the seconds display, by the integer part.
constexpr double FRACTION_DIGITS_CEILING = 4000000.0;
// Must stay in descending order because the first match wins. An integer part of 500 passes over
// the first three entries and matches 400, giving 6 digits, which fits the 1e-6 step that
// LAYER_STEPS gives for 500 s.
constexpr std::array<FractionDigits, 5> FRACTION_DIGITS = {{
    {400000.0, 3},
    {40000.0, 4},
    {4000.0, 5},
    {400.0, 6},
    {40.0, 7},
}};
constexpr int MOST_FRACTION_DIGITS = 8;

constexpr double SMALLEST_DELAY = 1e-8;
// Together with SMALLEST_DELAY this leaves a gap: clampAndRound() yields either 0 or a value built
// from at least 3e-8 s.
constexpr double SHORTEST_NONZERO_DELAY = 3e-8;

// Rejects NaN as well as values outside the range.
bool isWithin(double value, double lowest, double highest)
{
    return value >= lowest && value <= highest;
}

bool isValidSource(TriggerSettings::EVENT_SOURCE source)
{
    return source >= 0 && std::size_t(source) < SOURCE_COUNT;
}

int fractionDigits(double integerPart)
{
    if (integerPart <= FRACTION_DIGITS_CEILING) {
        for (FractionDigits const& entry : FRACTION_DIGITS) {
            if (integerPart > entry.above)
                return entry.digits;
        }
    }
    return MOST_FRACTION_DIGITS;
}

QString secondsText(double integerPart, double fraction)
{
    const int digits = fractionDigits(integerPart);
    const double scale = std::pow(10.0, digits);
    double scaledFraction = std::round(fraction * scale);
    // A fraction that rounds up to a whole second carries into the seconds.
    if (scaledFraction >= scale) {
        // For 2.999999999 s with 8 digits the scaled fraction rounds to 100000000, which equals
        // the scale. Without the carry the text would show nine digits after the point; with it
        // the result is 3.00000000 s.
        integerPart += 1.0;
        scaledFraction = 0.0;
    }
    // The fraction is printed as a whole number, so it needs leading zeros to keep its place
    // value: 12.05 s gives 5000000, padded to 05000000.
    return QStringLiteral("%1%2%3 s")
        .arg(QString::number(integerPart, 'f', 0))
        .arg(DisplayNumbers::decimalSeparator())
        .arg(QString::number(scaledFraction, 'f', 0), digits, QLatin1Char('0'));
}

} // namespace

TriggerSettings::TriggerSettings(TriggerSetupOperation* pOwner, EVENT_SOURCE source, TRIGGER_LAYER layer)
    : m_pFunctionManager(FunctionManager::instance())
    , m_pOwner(pOwner)
    , m_eventSource(source)
    , m_layer(layer)
{
    // The I/O manager receives the change signals queued on its own thread.
    registerQueuedType<TRIGGER_LAYER>();
    // Qt can queue a signal to another thread only if it knows the argument types, so this has to
    // happen before the first emit.
    registerQueuedType<EVENT_SOURCE>();
}

void TriggerSettings::setPowerCycleDefaults()
{
    // Sets the fields without emitting. The layer and the owner stay as constructed, and
    // emitHardwareSettings() passes the new values on.
    m_eventSource = EVENT_IMMEDIATE;
    m_measurementCount = MIN_COUNT;
    m_eventCount = MIN_COUNT;
    m_timer = 2e-7;
    m_delay = 0.0;
    m_delayType = DELAY_AUTO;
    m_holdoffType = HOLDOFF_AUTO;
    m_holdoff = 0.0;
}

double TriggerSettings::delayAsSent() const
{
    // Automatic travels as a special value in the same signal as a real delay, so receivers need
    // no separate type.
    return m_delayType == DELAY_AUTO ? AUTOMATIC : m_delay;
}

double TriggerSettings::holdoffAsSent() const
{
    return m_holdoffType == HOLDOFF_AUTO ? AUTOMATIC : m_holdoff;
}

template <class Emit>
MRESULT TriggerSettings::sendToLayer(Emit emitValue)
{
    // Lives until the function returns, so both signals fall inside one hardware update. The layer
    // goes first because the value signals do not say which layer they belong to.
    HardwareUpdate bracket(m_pFunctionManager);
    emit triggerLayerChanged(m_layer);
    emitValue();
    return MR_PENDING;
}

MRESULT TriggerSettings::setEventSource(EVENT_SOURCE source)
{
    if (source == m_eventSource)
        return MR_NO_CHANGE;
    if (!isValidSource(source))
        return MR_INV_PARAM;
    m_eventSource = source;
    if (source == EVENT_EXTERNAL)
        emit eventMenuItemSelected(source);
    // In the event layer, any source other than external, internal or timer sets the active index
    // back to 0. The other layers leave it alone.
    if (m_layer == TRIGGER_EVENT_LAYER && source != EVENT_EXTERNAL && source != EVENT_INTERNAL && source != EVENT_TIMER)
        emit setActiveIndex(0);
    return sendToLayer([this] { emit eventSourceChanged(m_eventSource); });
}

MRESULT TriggerSettings::countRefusal(unsigned stored, unsigned count)
{
    // Comes before the limit test, so repeating the stored count is reported as no change. MR_OK
    // here means that the caller may go on and store the count.
    if (count == stored)
        return MR_NO_CHANGE;
    return count < MIN_COUNT || count > MAX_COUNT ? MR_OUTSIDE_LIMITS : MR_OK;
}

MRESULT TriggerSettings::setMeasurementCount(unsigned int count)
{
    if (const MRESULT refusal = countRefusal(m_measurementCount, count); refusal != MR_OK)
        return refusal;
    m_measurementCount = count;
    // Called after the new count is stored and before it is announced. The owner may be null.
    if (m_pOwner != nullptr)
        m_pOwner->setExpectedMeasurements();
    return sendToLayer([this] { emit countChanged(m_measurementCount); });
}

MRESULT TriggerSettings::setEventCount(unsigned int count)
{
    if (const MRESULT refusal = countRefusal(m_eventCount, count); refusal != MR_OK)
        return refusal;
    m_eventCount = count;
    return sendToLayer([this] { emit eventCountChanged(m_eventCount); });
}

MRESULT TriggerSettings::setTimer(double seconds)
{
    if (MathHelpers::approximatelyEqual(seconds, m_timer))
        return MR_NO_CHANGE;
    if (!isWithin(seconds, 0.0, MAX_PERIOD))
        return MR_OUTSIDE_LIMITS;
    // A request from 0 up to MIN_TIMER is raised to it, not refused. The step is then chosen from
    // the raised value.
    const double timer = std::max(seconds, MIN_TIMER);
    m_timer = MathHelpers::limitResolution(timer, timerAndDelayResolution(timer));
    return sendToLayer([this] { emit timerChanged(m_timer); });
}

double TriggerSettings::clampAndRound(double seconds)
{
    // Traced: 5e-9 s becomes 0, 2e-8 s becomes 3e-8 s, and 100 s stays in range and is limited to
    // a 1e-7 step.
    if (seconds < SMALLEST_DELAY)
        return 0.0;
    if (seconds < SHORTEST_NONZERO_DELAY)
        seconds = SHORTEST_NONZERO_DELAY;
    return MathHelpers::limitResolution(seconds, timerAndDelayResolution(seconds));
}

MRESULT TriggerSettings::setDelay(double seconds)
{
    if (MathHelpers::approximatelyEqual(seconds, m_delay))
        return MR_NO_CHANGE;
    // Tested before the range, so AUTOMATIC need not lie between 0 and MAX_PERIOD. m_delay is left
    // untouched, which lets setDelayType() return to the earlier manual delay.
    if (MathHelpers::approximatelyEqual(seconds, AUTOMATIC)) {
        m_delayType = DELAY_AUTO;
        return sendToLayer([this] { emit delayChanged(AUTOMATIC); });
    }
    if (!isWithin(seconds, 0.0, MAX_PERIOD))
        return MR_OUTSIDE_LIMITS;
    m_delayType = DELAY_MANUAL;
    m_delay = clampAndRound(seconds);
    return sendToLayer([this] { emit delayChanged(m_delay); });
}

MRESULT TriggerSettings::setDirectEntryOnlyDelay(double seconds)
{
    if (MathHelpers::approximatelyEqual(seconds, m_delay))
        return MR_NO_CHANGE;
    if (!isWithin(seconds, 0.0, MAX_PERIOD))
        return MR_OUTSIDE_LIMITS;
    m_delay = clampAndRound(seconds);
    // In automatic mode the number is only kept for later, so nothing is sent and the result is
    // MR_OK instead of MR_PENDING. setDelayType() sends it when manual is chosen.
    if (m_delayType != DELAY_MANUAL)
        return MR_OK;
    return sendToLayer([this] { emit delayChanged(m_delay); });
}

MRESULT TriggerSettings::setDelayType(TRIGGER_DELAY type)
{
    if (type == m_delayType)
        return MR_NO_CHANGE;
    if (type != DELAY_AUTO && type != DELAY_MANUAL)
        return MR_INV_PARAM;
    m_delayType = type;
    emit delayTypeChanged(m_delayType);
    return sendToLayer([this] { emit delayChanged(delayAsSent()); });
}

MRESULT TriggerSettings::setTriggerAutoHoldoff(TRIGGER_HOLDOFF type)
{
    if (type == m_holdoffType)
        return MR_NO_CHANGE;
    if (type != HOLDOFF_AUTO && type != HOLDOFF_MANUAL)
        return MR_INV_PARAM;
    m_holdoffType = type;
    emit holdoffTypeChanged(m_holdoffType);
    // Switching to manual sends the stored holdoff, and switching to automatic sends AUTOMATIC.
    return sendToLayer([this] { emit triggerHoldoffValueChanged(holdoffAsSent()); });
}

MRESULT TriggerSettings::setTriggerEventHoldoff(double seconds)
{
    if (MathHelpers::approximatelyEqual(seconds, m_holdoff))
        return MR_NO_CHANGE;
    if (!isWithin(seconds, 0.0, MAX_HOLDOFF))
        return MR_OUTSIDE_LIMITS;
    // Holdoff follows the same smallest values and steps as the delay; only the upper limit
    // differs.
    m_holdoff = clampAndRound(seconds);
    if (m_holdoffType != HOLDOFF_MANUAL)
        return MR_OK;
    return sendToLayer([this] { emit triggerHoldoffValueChanged(m_holdoff); });
}

void TriggerSettings::emitHardwareSettings()
{
    // Must be first, because the signals after it apply to the layer named here.
    emit triggerLayerChanged(m_layer);
    emit eventSourceChanged(m_eventSource);
    emit countChanged(m_measurementCount);
    emit eventCountChanged(m_eventCount);
    emit timerChanged(m_timer);
    emit delayChanged(delayAsSent());
    // Holdoff is sent for the event layer alone.
    if (m_layer == TRIGGER_EVENT_LAYER)
        emit triggerHoldoffValueChanged(holdoffAsSent());
}

INTERNATIONAL_STRING TriggerSettings::convertToStringEnum(EVENT_SOURCE source)
{
    return isValidSource(source) ? SOURCE_LABELS[std::size_t(source)] : STR_NULL;
}

QString TriggerSettings::eventAsCompactString(EVENT_SOURCE source)
{
    return isValidSource(source) ? language::translateToString(SOURCE_COMPACT_LABELS[std::size_t(source)]) : QString();
}

INTERNATIONAL_STRING TriggerSettings::convertToStringEnum(TRIGGER_DELAY type)
{
    return type == DELAY_AUTO ? STR_POST_TRIG_AUTO : STR_POST_TRIG_MANUAL;
}

double TriggerSettings::timerAndDelayResolution(double seconds)
{
    for (Step const& entry : LAYER_STEPS) {
        // Relies on ascending limits: 100 s fails 40 and passes 400, giving 1e-7, while exactly 40
        // s still gets 1e-8.
        if (seconds <= entry.upTo)
            return entry.step;
    }
    return COARSEST_STEP;
}

QString TriggerSettings::triggerDelayAsformattedString(double seconds)
{
    if (MathHelpers::approximatelyEqual(seconds, 0.0))
        return QStringLiteral("0 s");
    double integerPart = 0.0;
    const double fraction = std::modf(seconds, &integerPart);
    // From one second on, the number of decimals depends on the size; below that the unit changes
    // instead.
    if (integerPart >= 1.0)
        return secondsText(integerPart, fraction);
    // Five decimals of a millisecond are 10 ns, the same as two decimals of a microsecond below.
    // 0.0025 s is shown as 2.5 ms to five decimals.
    if (fraction * 1e3 >= 1.0)
        return DisplayNumbers::fixed(fraction * 1e3, 5) + QStringLiteral(" ms");
    if (fraction * 1e6 >= 1.0)
        return QStringLiteral("%1 %2s").arg(DisplayNumbers::fixed(fraction * 1e6, 2)).arg(QChar(0x03BC));
    // What remains is below a microsecond, so whole nanoseconds are shown: 2e-7 s reads 200 ns.
    return QStringLiteral("%1 ns").arg(std::round(fraction * 1e9), 0, 'f', 0);
}

} // namespace Kestrune
