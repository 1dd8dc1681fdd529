/*
 * Carries the instrument-wide remote commands and queries to the models that hold the settings. A
 * setter turns the received value into a model type on the calling thread, in some cases refusing
 * it there, and then gives the remote manager a lambda or action to run. Queries mostly run a
 * getter the same way and turn its answer into a number or a response text. The display switch,
 * the clock texts and the function check of the 4470 scan routing use pointers held by the view
 * instead. The two manager pointers are null until initialize is called, and the code using them
 * allows for that.
 */
#include "RemoteGlobalView.h"

#include "Clock.h"
#include "FunctionManager.h"
#include "InputsOperation.h"
#include "IoManager.h"
#include "Remote4470Helpers.h"
#include "RemoteModeActions.h"
#include "RemoteModelCalls.h"
#include "RemoteRestoreFunctionAction.h"
#include "RemoteSubFunctionAction.h"
#include "primary/AcquisitionSettings.h"
#include "queue/QueryResponse.h"
#include "setup/Capabilities.h"
#include "setup/DateAndTime.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LookAndFeel.h"
#include "setup/MemorySetupOperation.h"
#include "setup/TriggerOutput.h"

#include <QDateTime>

#include <algorithm>
#include <climits>

namespace Kestrune {

namespace {

// Above this a frequency given in hertz selects 60 Hz.
constexpr double LINE_FREQUENCY_THRESHOLD_HZ = 55.0;
// One day. The limit also keeps the conversion to seconds small: 1440 * 60 is 86400, far inside
// the range of an int.
constexpr unsigned MAXIMUM_DIMMER_MINUTES = 1440;
constexpr unsigned SECONDS_PER_MINUTE = 60;
constexpr uint8_t DELAY_DIGITS = 3;
constexpr uint8_t TEMPERATURE_DIGITS = 3;

// This accessor and the three below are called inside the action lambdas, so the model is looked
// up when the action runs and not when the command arrives.
GlobalSetupOperation* global()
{
    return GlobalSetupOperation::instance();
}

InputsOperation* inputs()
{
    return InputsOperation::instance();
}

LookAndFeel* lookAndFeel()
{
    return LookAndFeel::instance();
}

TriggerOutput* triggerOutput()
{
    return TriggerOutput::instance();
}

InputsOperation::INPUT_DELAY delayState(bool automatic)
{
    return automatic ? InputsOperation::DELAY_AUTOMATIC : InputsOperation::DELAY_MANUAL;
}

// Numbers are written without padding, so five past nine in the morning gives "9,5,0".
std::string joined(int first, int second, int third)
{
    return std::to_string(first) + ',' + std::to_string(second) + ',' + std::to_string(third);
}

// Has the same three-field shape as a real date or time, so a reader can split both in the same
// way.
const char NO_CLOCK_TEXT[] = "0,0,0";

} // namespace

using namespace RemoteModelCalls;

// The clock is usable from the start, while the I/O and function managers stay null until
// initialize. The view holds plain pointers and deletes none of them, so the manager and the clock
// must outlive it.
RemoteGlobalView::RemoteGlobalView(RemoteManager* pManager)
    : m_pManager(pManager)
    , m_pClock(&Quarl::Clock::system())
{
}

RemoteGlobalView::~RemoteGlobalView() = default;

void RemoteGlobalView::initialize()
{
    // Copies whatever the instance pointers hold at this moment. Call it once both managers exist:
    // one created later is not noticed until this runs again.
    m_pIoManager = IoManager::m_pInstance;
    m_pFunctionManager = FunctionManager::m_pInstance;
}

void RemoteGlobalView::setClock(Quarl::Clock const* pClock)
{
    // Only the pointer is kept. Null is allowed and makes the date and time texts answer "0,0,0".
    m_pClock = pClock;
}

short RemoteGlobalView::setLineFrequency(double hz)
{
    // The comparison is strict, so exactly 55.0 selects 50 Hz and 55.1 selects 60 Hz. Any number
    // ends in one of the two choices; zero, negative values and NaN give 50 Hz.
    const auto frequency = hz > LINE_FREQUENCY_THRESHOLD_HZ ? GlobalSetupOperation::LINE_FREQUENCY_60HZ
                                                            : GlobalSetupOperation::LINE_FREQUENCY_50HZ;
    return set(m_pManager, [frequency] { return global()->setLineFrequency(frequency); });
}

short RemoteGlobalView::setLineFrequencyAuto(unsigned char value)
{
    // The value goes unmapped to a separate model setter, not to the one setLineFrequency uses.
    return set(m_pManager, [value] { return global()->setRemoteLineFrequency(value); });
}

short RemoteGlobalView::setInputTerminalRouting(unsigned char index)
{
    // The raw index is given to the action, which has the routing choice to make; the 4470 variant
    // below maps its index first.
    return m_pManager->checkAndWaitOnAction(new RemoteInputSelectionAction(index));
}

short RemoteGlobalView::setScanCalculation(unsigned char index)
{
    const auto calculation
        = static_cast<InputsOperation::SCAN_CALCULATION>(RemoteHelpers::mapIndexToScanCalculation(index));
    return m_pManager->sendActionAndAssertComplete(
        new RemoteAction([calculation] { return inputs()->setScanCalculation(calculation); }));
}

short RemoteGlobalView::setExternalGuarding(bool on)
{
    const auto guard = on ? InputsOperation::GUARD_ON : InputsOperation::GUARD_OFF;
    return m_pManager->sendActionAndAssertComplete(
        new RemoteAction([guard] { return inputs()->setExternalGuarding(guard); }));
}

short RemoteGlobalView::setFrontDelayState(bool automatic)
{
    // The flag becomes a model state before the lambda is built, so the lambda captures just that
    // state. The rear setter shares the same helper.
    const auto state = delayState(automatic);
    return set(m_pManager, [state] { return inputs()->setFrontDelayState(state); });
}

short RemoteGlobalView::setRearDelayState(bool automatic)
{
    const auto state = delayState(automatic);
    return set(m_pManager, [state] { return inputs()->setRearDelayState(state); });
}

short RemoteGlobalView::setFrontDelayPeriod(double seconds)
{
    // The period is passed in seconds without a range test here.
    return request(m_pManager, [seconds] { return inputs()->setFrontDelayPeriod(seconds); });
}

short RemoteGlobalView::setRearDelay(double seconds)
{
    return request(m_pManager, [seconds] { return inputs()->setRearDelay(seconds); });
}

short RemoteGlobalView::setTimestampingState(bool on)
{
    const auto mode = on ? MemorySetupOperation::TIMESTAMP_ON : MemorySetupOperation::TIMESTAMP_OFF;
    return m_pManager->sendActionAndAssertComplete(
        new RemoteAction([mode] { return MemorySetupOperation::instance()->setTimestampMode(mode); }));
}

short RemoteGlobalView::setMemoryLocation(unsigned char index)
{
    const auto target
        = static_cast<GlobalSetupOperation::STORE_READINGS_TO>(RemoteHelpers::mapIndexToMemoryLocation(index));
    return m_pManager->sendActionAndAssertComplete(
        new RemoteAction([target] { return global()->setStoreReadingsTo(target); }));
}

short RemoteGlobalView::setTriggerOutputEvent(unsigned char index)
{
    const auto output = static_cast<TriggerOutput::TRIGGER_OUTPUT>(RemoteHelpers::mapIndexToTriggerOutputEvent(index));
    return set(m_pManager, [output] { return triggerOutput()->setTriggerOutput(output); });
}

short RemoteGlobalView::setTriggerOutputSlope(unsigned char index)
{
    const auto polarity = static_cast<TriggerOutput::POLARITY>(RemoteHelpers::mapIndexToTriggerOutputSlope(index));
    return set(m_pManager, [polarity] { return triggerOutput()->setPolarity(polarity); });
}

short RemoteGlobalView::generateTriggerOutputPulse()
{
    return set(m_pManager, [] { return triggerOutput()->generatePulse(); });
}

bool RemoteGlobalView::setDisplay(bool on)
{
    // Without an I/O manager the answer is false, the same as when the display state did not
    // change. The null test must stand first, as it guards the call.
    return m_pIoManager && m_pIoManager->setDisplay(on);
}

short RemoteGlobalView::setDisplayColorScheme(unsigned scheme)
{
    // The test precedes the cast so that only known schemes become enum values. The argument is
    // unsigned, so an upper limit is enough, and a refused scheme sends no action.
    if (scheme > LookAndFeel::COLOR_SCHEME_1)
        return MR_OUTSIDE_LIMITS;
    const auto colors = static_cast<LookAndFeel::COLOR_SCHEME>(scheme);
    return set(m_pManager, [colors] { return lookAndFeel()->setDisplayColorScheme(colors); });
}

// The limit is applied while the value is still unsigned. Cast directly, 4294967295 would turn
// into -1; limited first, it becomes 2147483647 and is still recognisably too large.
short RemoteGlobalView::setDisplayBrightness(unsigned value)
{
    // Large values stay large: the model refuses them.
    const int percent = static_cast<int>(std::min<unsigned>(value, INT_MAX));
    return request(m_pManager, [percent] { return lookAndFeel()->setDisplayBrightness(percent); });
}

short RemoteGlobalView::setDisplayDimmerTimeout(unsigned minutes)
{
    // 1440 is accepted and 1441 refused. Testing before the multiplication also means the product
    // cannot overflow; 0 passes and is sent on as 0 seconds.
    if (minutes > MAXIMUM_DIMMER_MINUTES)
        return MR_OUTSIDE_LIMITS;
    const int seconds = static_cast<int>(minutes * SECONDS_PER_MINUTE);
    return request(m_pManager, [seconds] { return lookAndFeel()->setScreenTimeout(seconds); });
}

short RemoteGlobalView::setTime(unsigned char hour, unsigned char minute, unsigned char second)
{
    // QTime does the range checking: 23:59:59 is valid, while hour 24 or second 60 is not. An
    // invalid time is refused before an action is created, so the model's clock setting is
    // untouched.
    const QTime time(hour, minute, second, 0);
    if (!time.isValid())
        return MR_INVALID_TIME;
    return set(m_pManager, [time] { return DateAndTime::instance()->setTime(time); });
}

short RemoteGlobalView::setDate(unsigned short year, unsigned char month, unsigned char day)
{
    // QDate knows the month lengths and leap years, so 29 February is accepted for 2024 and
    // refused for 2023.
    const QDate date(year, month, day);
    if (!date.isValid())
        return MR_INVALID_DATE;
    return set(m_pManager, [date] { return DateAndTime::instance()->setDate(date); });
}

bool RemoteGlobalView::initiateSelftest()
{
    // The order matters: the setup function is entered first, the self test is opened from there,
    // and only then is the test run. The answers of these two steps are not used in the result.
    m_pManager->checkAndWaitOnAction(new RemoteSubFunctionAction(REMOTE_FN_INSTRUMENT_SETUP));
    m_pManager->checkAndWaitOnAction(new RemoteFunctionAction(REMOTE_FN_SELF_TEST));
    const QVariant outcome = m_pManager->requestActionAndWait(new RemoteSelftestAction);
    // An outcome that cannot be converted to short counts as 0. Only a negative number means
    // failure, so -1 makes the method return true, while 0 or a positive number makes it return
    // false.
    const short result = outcome.canConvert<short>() ? outcome.value<short>() : short(0);
    // Runs after the outcome has been stored and without any condition, so a failed test also
    // leaves the self test function.
    m_pManager->checkAndWaitOnAction(new RemoteRestoreFunctionAction);
    return result < 0;
}

double RemoteGlobalView::lineFrequency() const
{
    // Reads the frequency from the acquisition settings, while lineFrequencyAutoAsString reads the
    // choice stored in the global setup. The two answer different questions and are not
    // interchangeable.
    return m_pManager->waitForReal(new RemoteQueryAction<double>([] { return AcquisitionSettings::lineFrequency(); }));
}

std::string RemoteGlobalView::lineFrequencyAsString() const
{
    return m_pManager->waitForRealAsString(
        new RemoteQueryAction<double>([] { return AcquisitionSettings::lineFrequency(); }));
}

std::string RemoteGlobalView::lineFrequencyAutoAsString() const
{
    return RemoteHelpers::mapLineFrequencyModeToString(query<GlobalSetupOperation::LINE_FREQUENCY>(
        m_pManager, [] { return global()->lineFrequency(); }, GlobalSetupOperation::LINE_FREQUENCY_UNSET));
}

std::string RemoteGlobalView::inputTerminalRoutingAsString() const
{
    return RemoteHelpers::mapTerminalsToString(query<InputsOperation::INPUT_TYPE>(
        m_pManager, [] { return inputs()->terminals(); }, InputsOperation::INPUT_TYPE(-1)));
}

std::string RemoteGlobalView::scanCalculationAsString() const
{
    return RemoteHelpers::mapScanCalculationToString(query<InputsOperation::SCAN_CALCULATION>(
        m_pManager, [] { return inputs()->scanCalculation(); }, InputsOperation::SCAN_CALCULATION(-1)));
}

bool RemoteGlobalView::isExternalGuardingEnabled() const
{
    return query<bool>(m_pManager, [] { return inputs()->isExternalGuardingEnabled(); });
}

bool RemoteGlobalView::isFrontDelayAutomatic() const
{
    return query<bool>(m_pManager, [] { return inputs()->isFrontDelayAutomatic(); });
}

bool RemoteGlobalView::isRearDelayAutomatic() const
{
    return query<bool>(m_pManager, [] { return inputs()->isRearDelayAutomatic(); });
}

std::string RemoteGlobalView::frontDelayAsString() const
{
    // The period is reported whichever delay state is selected; isFrontDelayAutomatic tells
    // whether the automatic delay is on.
    return QueryResponse::toNR3(query<double>(m_pManager, [] { return inputs()->frontDelayPeriod(); }), DELAY_DIGITS);
}

std::string RemoteGlobalView::rearDelayAsString() const
{
    return QueryResponse::toNR3(query<double>(m_pManager, [] { return inputs()->rearDelay(); }), DELAY_DIGITS);
}

bool RemoteGlobalView::isTimestampingEnabled() const
{
    // Only the ON mode counts as enabled, so an unset mode reads as false, just like OFF.
    return query<MemorySetupOperation::TIMESTAMP_MODE>(
               m_pManager, [] { return MemorySetupOperation::instance()->timestampMode(); },
               MemorySetupOperation::TIMESTAMP_UNSET)
           == MemorySetupOperation::TIMESTAMP_ON;
}

std::string RemoteGlobalView::memoryLocationAsString() const
{
    return RemoteHelpers::mapMemoryLocationToString(query<GlobalSetupOperation::STORE_READINGS_TO>(
        m_pManager, [] { return global()->storeReadingsTo(); }, GlobalSetupOperation::STORE_READINGS_TO(-1)));
}

std::string RemoteGlobalView::triggerOutputEventAsString() const
{
    return RemoteHelpers::mapTriggerOutputEventToString(query<TriggerOutput::TRIGGER_OUTPUT>(
        m_pManager, [] { return triggerOutput()->triggerOutput(); }, TriggerOutput::TRIGGER_OUTPUT_UNSET));
}

std::string RemoteGlobalView::triggerOutputSlopeAsString() const
{
    return RemoteHelpers::mapTriggerOutputSlopeToString(query<TriggerOutput::POLARITY>(
        m_pManager, [] { return triggerOutput()->polarity(); }, TriggerOutput::POLARITY_UNSET));
}

bool RemoteGlobalView::isDisplayEnabled() const
{
    // Also false when no I/O manager has been taken yet, so false alone does not prove that the
    // display was switched off.
    return m_pIoManager && m_pIoManager->isDisplayEnabled();
}

unsigned RemoteGlobalView::displayColorScheme() const
{
    // The enum converts to its number, which is the same numbering setDisplayColorScheme accepts.
    return query<LookAndFeel::COLOR_SCHEME>(m_pManager, [] { return lookAndFeel()->displayColorScheme(); });
}

// The cast to unsigned char undoes the sign of the stored byte. A brightness of 200 would be held
// as -56 and comes back as 200; a direct cast to unsigned would give a number above four billion.
unsigned RemoteGlobalView::displayBrightness() const
{
    // The model keeps the brightness in a signed byte.
    return static_cast<unsigned char>(query<int>(m_pManager, [] { return lookAndFeel()->displayBrightness(); }));
}

unsigned RemoteGlobalView::displayDimmerTimeout() const
{
    // The answer is in minutes, matching the setter's argument, although the setter hands the
    // model seconds. The model does the conversion back.
    return static_cast<unsigned>(query<int>(m_pManager, [] { return lookAndFeel()->screenTimeoutInMinutes(); }));
}

std::string RemoteGlobalView::systemTemperatureAsString() const
{
    // Both temperatures come from a single query, so the two numbers in the text belong to the
    // same answer. The I/O manager is looked up inside the lambda, so this does not depend on
    // initialize.
    const IoManager::SYSTEM_TEMPERATURE temperatures = query<IoManager::SYSTEM_TEMPERATURE>(
        m_pManager, [] { return IoManager::instance()->ambientTemperatures(); }, IoManager::SYSTEM_TEMPERATURE{});
    return QueryResponse::toNR3(temperatures.inguardTemperature, TEMPERATURE_DIGITS) + ','
           + QueryResponse::toNR3(temperatures.devorizeTemperature, TEMPERATURE_DIGITS);
}

float RemoteGlobalView::systemTemperature() const
{
    // Gives only the inguard value, the first of the two in the text form.
    return query<IoManager::SYSTEM_TEMPERATURE>(
               m_pManager, [] { return IoManager::instance()->ambientTemperatures(); }, IoManager::SYSTEM_TEMPERATURE{})
        .inguardTemperature;
}

std::string RemoteGlobalView::modificationLevelAsString() const
{
    // The unsigned char is promoted to int by to_string, so level 3 is written as the digit "3"
    // and not as a character with that code.
    return std::to_string(
        query<unsigned char>(m_pManager, [] { return Capabilities::instance()->modificationLevel(); }));
}

// Reads the clock once and lets the given function pick the fields, so hour, minute and second
// belong to the same instant. The parameter is a plain function pointer, so the lambdas passed in
// must not capture anything.
std::string RemoteGlobalView::clockText(std::string (*fields)(QDateTime const&)) const
{
    // A missing clock yields a default QDateTime, which is invalid, so both this case and an
    // invalid reading end in the same fallback text.
    const QDateTime now = m_pClock ? m_pClock->now() : QDateTime();
    return now.isValid() ? fields(now) : NO_CLOCK_TEXT;
}

std::string RemoteGlobalView::timeAsString() const
{
    return clockText([](QDateTime const& now) {
        const QTime time = now.time();
        return joined(time.hour(), time.minute(), time.second());
    });
}

std::string RemoteGlobalView::dateAsString() const
{
    return clockText([](QDateTime const& now) {
        const QDate date = now.date();
        return joined(date.year(), date.month(), date.day());
    });
}

short RemoteGlobalView::set4470LineFrequency(unsigned char index)
{
    // A negative result is an error code and goes back unchanged, before any action exists. A
    // valid one reaches the same model setter as setLineFrequency, only chosen by index and not by
    // hertz.
    const int frequency = RemoteHelpers::map4470LineFrequency(index);
    if (frequency < 0)
        return short(frequency);
    const auto selected = static_cast<GlobalSetupOperation::LINE_FREQUENCY>(frequency);
    return m_pManager->sendActionAndAssertComplete(
        new RemoteAction([selected] { return global()->setLineFrequency(selected); }));
}

short RemoteGlobalView::set4470InputTerminalRouting(unsigned char index)
{
    const int terminals = RemoteHelpers::map4470IndexToInputTerminals(index);
    if (terminals < 0)
        return short(terminals);
    const auto type = static_cast<InputsOperation::INPUT_TYPE>(terminals);
    // The active function is read directly on the calling thread, before the routing action is
    // sent. Terminal types that are not scan requests skip the test, and so does a view that has
    // no function manager yet.
    if (InputsOperation::isScanRequest(type) && m_pFunctionManager) {
        const FunctionManager::FUNCTION active = m_pFunctionManager->activePrimaryFunction();
        // With one of these three active, a scan request ends here and the routing stays as it
        // was. With another function active, or for a type that is not a scan, control continues
        // to the action.
        if (active == FunctionManager::FN_DCI || active == FunctionManager::FN_ACI || active == FunctionManager::FN_PRT)
            return MR_SETTINGS_CONFLICT;
    }
    // This action receives the already mapped terminal type, where the action in
    // setInputTerminalRouting receives the raw index.
    return m_pManager->checkAndWaitOnAction(new Remote4470InputTerminalAction(type));
}

short RemoteGlobalView::set4470InputGuarding(unsigned char index)
{
    const int guarding = RemoteHelpers::map4470IndexToGuarding(index);
    if (guarding < 0)
        return short(guarding);
    // The cast relies on the negative codes having been returned above. The value goes to the same
    // model setter as setExternalGuarding, so both commands change one shared setting.
    const auto guard = static_cast<InputsOperation::GUARD>(guarding);
    return m_pManager->sendActionAndAssertComplete(
        new RemoteAction([guard] { return inputs()->setExternalGuarding(guard); }));
}

} // namespace Kestrune
