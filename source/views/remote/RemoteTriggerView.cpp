/*
 * Passes trigger settings, trigger queries and soft triggers from the remote parser to the trigger
 * model. Setters wrap a model call in an action, hand it to the remote manager and return the code
 * of the wait. Getters go through query(), which answers a default value when there is no model or
 * the wait brings no value. The layer variants look up the layer's settings first and capture the
 * pointer for the queued call. Choice indexes are translated to model values before anything is
 * queued.
 */
#include "RemoteTriggerView.h"

// Before any Qt header: the parser's types use the name `slots`.
#include "scpi_types.h"

#include "RemoteActions.h"
#include "RemoteHelpers.h"
#include "RemoteManager.h"
#include "RemoteMeasurement.h"
#include "RemoteTriggerAction.h"
#include "queue/QueryResponse.h"
#include "setup/TriggerSetupOperation.h"

#include <algorithm>
#include <limits>
#include <new>

namespace Kestrune {
namespace {

// Layer numbers 0 to 2 are what validateSuffix accepts and commandTriggersPerRun walks through.
constexpr unsigned LAYER_COUNT = 3;

// The model's layer for a remote one; anything past ARM layer 1 is ARM layer 2.
TriggerSettings::TRIGGER_LAYER mapIndexToTriggerLayer(RemoteTriggerView::REMOTE_TRIGGER_LAYER layer)
{
    switch (layer) {
    case RemoteTriggerView::TRIGGER_LAYER:
        return TriggerSettings::TRIGGER_EVENT_LAYER;
    case RemoteTriggerView::ARM_LAYER_1:
        return TriggerSettings::ARM_1_LAYER;
    default:
        return TriggerSettings::ARM_2_LAYER;
    }
}

// Looked up on the parser thread when the action is built; null without a model.
TriggerSettings* layerSettings(RemoteTriggerView::REMOTE_TRIGGER_LAYER layer)
{
    TriggerSetupOperation* pTrigger = TriggerSetupOperation::instance();
    return pTrigger != nullptr ? pTrigger->layerSettings(mapIndexToTriggerLayer(layer)) : nullptr;
}

// "2037-12-31" and "23:59:59" become "2037,12,31" and "23,59,59".
std::string withCommas(QString text, QChar separator)
{
    return text.replace(separator, QLatin1Char(',')).toStdString();
}

} // namespace

// The sending methods dereference the manager without a check, so it must not be null and must
// outlive their calls.
RemoteTriggerView::RemoteTriggerView(RemoteManager* pManager)
    : m_pManager(pManager)
{
}

RemoteTriggerView::~RemoteTriggerView() = default;

short RemoteTriggerView::send(std::function<short()> setter, bool allocateWithoutThrowing) const
{
    // Many setters dereference the model instance inside their callable without a check, so
    // nothing may be queued without a model. The manager gets a null action instead and its answer
    // is returned.
    if (TriggerSetupOperation::instance() == nullptr)
        return m_pManager->checkAndWaitOnAction(nullptr);
    // With the flag set, a failed allocation yields a null action, which goes the same way as a
    // missing model; without it std::bad_alloc is thrown.
    CommandAction* pAction = allocateWithoutThrowing ? new (std::nothrow) RemoteAction(std::move(setter))
                                                     : new RemoteAction(std::move(setter));
    return m_pManager->checkAndWaitOnAction(pAction);
}

short RemoteTriggerView::sendToLayer(REMOTE_TRIGGER_LAYER layer, std::function<short(TriggerSettings*)> setter) const
{
    TriggerSettings* pSettings = layerSettings(layer);
    // Null when there is no model or the model has no settings for the layer.
    if (pSettings == nullptr)
        return m_pManager->checkAndWaitOnAction(nullptr);
    // Pointer and setter are captured by value, so the queued action holds no reference to this
    // call's locals.
    return m_pManager->checkAndWaitOnAction(new RemoteAction([pSettings, setter] { return setter(pSettings); }));
}

template <typename T>
T RemoteTriggerView::query(std::function<T()> getter) const
{
    // T() is 0, false or an empty string, so callers cannot tell a missing model from a real value
    // of that kind.
    if (TriggerSetupOperation::instance() == nullptr)
        return T();
    // An aborted wait answers a code instead of the value.
    const QVariant result = m_pManager->requestActionAndWait(new RemoteQueryAction<T>(std::move(getter)));
    // The type must match exactly. value<T>() alone would convert: a code held as a short would
    // come back from query<int> looking like a genuine number.
    return result.userType() == qMetaTypeId<T>() ? result.value<T>() : T();
}

template <typename T>
T RemoteTriggerView::queryLayer(REMOTE_TRIGGER_LAYER layer, std::function<T(TriggerSettings const*)> getter) const
{
    TriggerSettings const* pSettings = layerSettings(layer);
    if (pSettings == nullptr)
        return T();
    // Only the pointer was fetched here; the setting itself is read when the queued action runs.
    return query<T>([pSettings, getter] { return getter(pSettings); });
}

short RemoteTriggerView::reset()
{
    if (TriggerSetupOperation::instance() == nullptr)
        return m_pManager->sendActionAndAssertComplete(nullptr);
    // Uses sendActionAndAssertComplete where the setters use checkAndWaitOnAction.
    return m_pManager->sendActionAndAssertComplete(new RemoteTriggerResetAction);
}

short RemoteTriggerView::setContinuous(bool on)
{
    // true (1, no change) when the mode already was the requested one.
    return send([on] { return short(TriggerSetupOperation::instance()->liveContinuousModeChange(on)); });
}

short RemoteTriggerView::setEventSource(REMOTE_TRIGGER_LAYER layer, unsigned char index)
{
    // A negative mapping is already the error code for the caller, so a bad index is answered
    // without queuing an action.
    const int source = RemoteHelpers::mapIndexToEventSource(index);
    if (source < 0)
        return short(source);
    return sendToLayer(layer, [source](TriggerSettings* pSettings) {
        return pSettings->setEventSource(TriggerSettings::EVENT_SOURCE(source));
    });
}

short RemoteTriggerView::setMeasurementCount(REMOTE_TRIGGER_LAYER layer, unsigned count)
{
    return sendToLayer(layer, [count](TriggerSettings* pSettings) { return pSettings->setMeasurementCount(count); });
}

short RemoteTriggerView::setEventCount(REMOTE_TRIGGER_LAYER layer, unsigned count)
{
    return sendToLayer(layer, [count](TriggerSettings* pSettings) { return pSettings->setEventCount(count); });
}

short RemoteTriggerView::setDelay(REMOTE_TRIGGER_LAYER layer, double seconds)
{
    return sendToLayer(layer,
                       [seconds](TriggerSettings* pSettings) { return pSettings->setDirectEntryOnlyDelay(seconds); });
}

short RemoteTriggerView::setAutomaticDelay(REMOTE_TRIGGER_LAYER layer, bool on)
{
    const auto type = on ? TriggerSettings::DELAY_AUTO : TriggerSettings::DELAY_MANUAL;
    return sendToLayer(layer, [type](TriggerSettings* pSettings) { return pSettings->setDelayType(type); });
}

short RemoteTriggerView::setTimer(REMOTE_TRIGGER_LAYER layer, double seconds)
{
    return sendToLayer(layer, [seconds](TriggerSettings* pSettings) { return pSettings->setTimer(seconds); });
}

short RemoteTriggerView::setHoldoff(double seconds)
{
    // Holdoff belongs to the trigger layer alone, hence no layer argument. Without a model the
    // pointer is null, but send() then drops the callable without running it.
    TriggerSettings* pSettings = layerSettings(TRIGGER_LAYER);
    return send([pSettings, seconds] { return pSettings->setTriggerEventHoldoff(seconds); }, true);
}

short RemoteTriggerView::setAutoHoldoffEnabled(bool on)
{
    TriggerSettings* pSettings = layerSettings(TRIGGER_LAYER);
    const auto type = on ? TriggerSettings::HOLDOFF_AUTO : TriggerSettings::HOLDOFF_MANUAL;
    return send([pSettings, type] { return pSettings->setTriggerAutoHoldoff(type); }, true);
}

short RemoteTriggerView::setLevel(int level)
{
    return send([level] { return TriggerSetupOperation::instance()->setSignalLevel(double(level)); });
}

short RemoteTriggerView::setCoupling(unsigned char index)
{
    // The sign has to be tested before the cast to the enumeration below, since a negative value
    // is an error code and not a coupling.
    const int coupling = RemoteHelpers::mapIndexToCoupling(index);
    if (coupling < 0)
        return short(coupling);
    return send([coupling] {
        return TriggerSetupOperation::instance()->setCouplingMode(OperationBase::COUPLING(coupling));
    });
}

short RemoteTriggerView::setInternalSlope(unsigned char index)
{
    const int slope = RemoteHelpers::mapIndexToInternalTriggerSlope(index);
    if (slope < 0)
        return short(slope);
    return send([slope] {
        return TriggerSetupOperation::instance()->setSlopeSetting(TriggerSetupOperation::SLOPE_SETTINGS(slope));
    });
}

short RemoteTriggerView::setFilterState(bool on)
{
    const auto filter = on ? TriggerSetupOperation::FILTER_ON : TriggerSetupOperation::FILTER_OFF;
    return send([filter] { return TriggerSetupOperation::instance()->setFilterSetting(filter); }, true);
}

short RemoteTriggerView::setExternalEdge(unsigned char edge)
{
    // The polarity is read directly on the calling thread, not through query(). Without a model
    // the signal counts as not bipolar, and the overload's send() then deals with the missing
    // model.
    TriggerSetupOperation const* pTrigger = TriggerSetupOperation::instance();
    const bool isBipolar = pTrigger != nullptr && pTrigger->isExternalTriggerBipolar();
    return setExternalEdge(edge, isBipolar ? 1 : 0);
}

short RemoteTriggerView::setExternalEdge(unsigned char edge, unsigned char signal)
{
    // Edge and signal together select one model value; signal is 1 for bipolar and 0 otherwise, as
    // the overload above passes it.
    const auto externalEdge =
        TriggerSetupOperation::EXTERNAL_EDGE(RemoteHelpers::mapIndexToExternalTriggerEdge(edge, signal));
    return send([externalEdge] { return TriggerSetupOperation::instance()->setTriggerExternalEdge(externalEdge); });
}

short RemoteTriggerView::setEpochStart(QDate const& date, QTime const& time)
{
    // Date and time are copied into the callable because the references may not be relied on once
    // it is queued.
    return send([date, time] { return TriggerSetupOperation::instance()->setEpochStartDateAndTime(date, time); });
}

short RemoteTriggerView::setEpochStop(QDate const& date, QTime const& time)
{
    return send([date, time] { return TriggerSetupOperation::instance()->setEpochStopDateAndTime(date, time); });
}

short RemoteTriggerView::softTrigger(int kind, REMOTE_TRIGGER_LAYER layer)
{
    const QVariant result = m_pManager->requestActionAndWait(
        new RemoteTriggerAction(RemoteTriggerAction::REMOTE_TRIGGER(kind), unsigned(layer)));
    // Each negative code becomes MR_TRIGGER_IGNORED, so the caller sees no difference between a
    // refused trigger and another failure of the wait.
    if (RemoteHelpers::variantToErrorCode(result) < 0)
        return RemoteMeasurement::MR_TRIGGER_IGNORED;
    // Counted only after the wait has ended without an error. A missing measurement configuration
    // skips the count but the trigger still succeeds.
    if (RemoteMeasurement* pMeasurement = RemoteManager::measurementConfiguration())
        pMeasurement->countCommandTrigger();
    return 0;
}

short RemoteTriggerView::softTriggerImmediate(REMOTE_TRIGGER_LAYER layer)
{
    return softTrigger(RemoteTriggerAction::IMMEDIATE_OVERRIDE, layer);
}

short RemoteTriggerView::softTriggerSignal(REMOTE_TRIGGER_LAYER layer)
{
    return softTrigger(RemoteTriggerAction::SIGNAL_OVERRIDE, layer);
}

std::string RemoteTriggerView::eventSourceAsString(REMOTE_TRIGGER_LAYER layer) const
{
    // The source travels as int, which QVariant holds without a meta-type declaration. Without
    // settings for the layer the string mapped from 0 is returned.
    return RemoteHelpers::mapEventSourceToString(
        queryLayer<int>(layer, [](TriggerSettings const* pSettings) { return int(pSettings->eventSource()); }));
}

unsigned long long RemoteTriggerView::commandTriggersPerRun() const
{
    // Works out how many command triggers a complete run takes. The whole walk is one queued
    // action, so the layers are looked up and read together there and not on the calling thread.
    return query<unsigned long long>([] {
        // Three counts of up to 24 bits can exceed 64 bits: the sums saturate.
        constexpr unsigned long long MOST = std::numeric_limits<unsigned long long>::max();
        // Dividing first detects an overflow before it happens: a * b exceeds MOST exactly when a
        // > MOST / b. The test of b avoids a division by zero, and a zero count gives 0.
        const auto times = [](unsigned long long a, unsigned long long b) {
            return b != 0 && a > MOST / b ? MOST : a * b;
        };
        unsigned long long triggers = 0;
        // Product of the measurement counts from the highest layer down to the current one, that
        // is, how often the current layer is gone through.
        unsigned long long passes = 1;
        // The decrement in the condition lets the unsigned counter give 2, 1, 0 in the body and
        // stop there; a test for >= 0 would never end.
        for (unsigned layer = LAYER_COUNT; layer-- > 0;) {
            TriggerSettings const* pSettings = layerSettings(REMOTE_TRIGGER_LAYER(layer));
            // A layer without settings is left out and does not change the product.
            if (pSettings == nullptr)
                continue;
            // Measurement counts 2, 3 and 4 for layers 2, 1 and 0 make passes 2, 6 and 24. With a
            // bus source and event count 5 on layer 0 only, the result is 24 * 5 = 120; a bus
            // source with event count 1 on layer 2 adds 2, giving 122.
            passes = times(passes, pSettings->measurementCount());
            const TriggerSettings::EVENT_SOURCE source = pSettings->eventSource();
            // Only bus and hold layers add to the total, though the others still multiply the
            // passes. Capping the addend at MOST - triggers keeps the sum from wrapping.
            if (source == TriggerSettings::EVENT_BUS || source == TriggerSettings::EVENT_HOLD)
                triggers += std::min(times(passes, pSettings->eventCount()), MOST - triggers);
        }
        return triggers;
    });
}

unsigned RemoteTriggerView::measurementCount(REMOTE_TRIGGER_LAYER layer) const
{
    return queryLayer<unsigned>(layer, [](TriggerSettings const* pSettings) { return pSettings->measurementCount(); });
}

unsigned RemoteTriggerView::eventCount(REMOTE_TRIGGER_LAYER layer) const
{
    return queryLayer<unsigned>(layer, [](TriggerSettings const* pSettings) { return pSettings->eventCount(); });
}

std::string RemoteTriggerView::delayAsString(REMOTE_TRIGGER_LAYER layer) const
{
    // Without settings for the layer a delay of 0 is formatted, not an error text.
    return QueryResponse::toNR3(
        queryLayer<double>(layer, [](TriggerSettings const* pSettings) { return pSettings->delay(); }), 3);
}

bool RemoteTriggerView::isDelayAutomatic(REMOTE_TRIGGER_LAYER layer) const
{
    return queryLayer<bool>(layer, [](TriggerSettings const* pSettings) {
        return pSettings->delayType() == TriggerSettings::DELAY_AUTO;
    });
}

std::string RemoteTriggerView::timerAsString(REMOTE_TRIGGER_LAYER layer) const
{
    return QueryResponse::toNR3(
        queryLayer<double>(layer, [](TriggerSettings const* pSettings) { return pSettings->timer(); }), 8);
}

std::string RemoteTriggerView::holdoffAsString() const
{
    return QueryResponse::toNR3(
        queryLayer<double>(TRIGGER_LAYER,
                           [](TriggerSettings const* pSettings) { return pSettings->triggerEventHoldoff(); }),
        1);
}

bool RemoteTriggerView::isAutoHoldoffEnabled() const
{
    return queryLayer<bool>(TRIGGER_LAYER, [](TriggerSettings const* pSettings) {
        return pSettings->isTriggerAutoHoldoffEnabled();
    });
}

std::string RemoteTriggerView::levelAsString() const
{
    return QueryResponse::toNR3(query<int>([] { return TriggerSetupOperation::instance()->signalLevel(); }), 2);
}

std::string RemoteTriggerView::couplingAsString() const
{
    // Only AC or not AC is asked of the model, so a failed query reads as not AC.
    return RemoteHelpers::mapCouplingToString(
        query<bool>([] { return TriggerSetupOperation::instance()->isCouplingAc(); }));
}

std::string RemoteTriggerView::internalSlopeAsString() const
{
    return RemoteHelpers::mapInternalTriggerSlopeToString(internalSlopeAsIndex());
}

unsigned char RemoteTriggerView::internalSlopeAsIndex() const
{
    // The choice list NEGative, POSitive is in the model's order.
    return static_cast<unsigned char>(
        query<int>([] { return int(TriggerSetupOperation::instance()->slopeSetting()); }));
}

bool RemoteTriggerView::isFilterEnabled() const
{
    return query<bool>([] { return TriggerSetupOperation::instance()->isFilterEnabled(); });
}

std::string RemoteTriggerView::externalEdgeAsString() const
{
    return RemoteHelpers::mapExternalTriggerEdgeToString(
        query<int>([] { return int(TriggerSetupOperation::instance()->triggerExternalEdge()); }));
}

bool RemoteTriggerView::isContinuous() const
{
    // The comparison is made inside the action, so a bool crosses between the threads and a failed
    // query reads as off.
    return query<bool>([] {
        return TriggerSetupOperation::instance()->initiateContinuousMode() == TriggerSetupOperation::CONTINUOUS_ON;
    });
}

std::string RemoteTriggerView::epochAsString(bool start) const
{
    const QString date = query<QString>([start] {
        TriggerSetupOperation const* pTrigger = TriggerSetupOperation::instance();
        return start ? pTrigger->epochStartDate() : pTrigger->epochStopDate();
    });
    // Empty means that the model has no date or that the query failed. The time is then not asked
    // for.
    if (date.isEmpty())
        return RemoteHelpers::inValidProgramMnemonicString();
    const QString time = query<QString>([start] {
        TriggerSetupOperation const* pTrigger = TriggerSetupOperation::instance();
        return start ? pTrigger->epochStartTime() : pTrigger->epochStopTime();
    });
    // Date and time form one list of six fields, such as 2037,12,31,23,59,59.
    return withCommas(date, QLatin1Char('-')) + "," + withCommas(time, QLatin1Char(':'));
}

std::string RemoteTriggerView::epochStartAsString() const
{
    return epochAsString(true);
}

std::string RemoteTriggerView::epochStopAsString() const
{
    return epochAsString(false);
}

short RemoteTriggerView::suffixToLayer(REMOTE_TRIGGER_LAYER& layer, const unsigned int* suffixes, unsigned char count)
{
    // On a refusal the layer argument keeps its former value, so callers must check the code
    // before using it.
    if (const short refused = validateSuffix(suffixes, count))
        return refused;
    layer = REMOTE_TRIGGER_LAYER(suffixes[0]);
    return 0;
}

short RemoteTriggerView::validateSuffix(const unsigned int* suffixes, unsigned char count)
{
    // Count and pointer are tested before the first suffix is read, and later suffixes are not
    // looked at. Suffix 2 passes, 3 gives SCPI_ERR_SUFFIX. The bound also keeps the cast in
    // suffixToLayer within the three layers.
    return count != 0 && suffixes != nullptr && suffixes[0] < LAYER_COUNT ? short(0) : short(SCPI_ERR_SUFFIX);
}

} // namespace Kestrune
