#include "setup/TriggerSetupOperation.h"

#include "FunctionManager.h"
#include "HardwareUpdate.h"
#include "MathHelpers.h"
#include "QueuedType.h"
#include "language/Language.h"
#include "setup/RemotePorts.h"

#include <algorithm>
#include <array>
#include <limits>

namespace Kestrune {

namespace {

constexpr int EPOCH_CHECK_INTERVAL_MS = 1000;
constexpr unsigned short RUN_STATE = 5;
constexpr unsigned short STOP_STATE = 6;

constexpr std::array<INTERNATIONAL_STRING, 4> EDGE_LABELS = {
    STR_TTL_NEGATIVE, STR_TTL_POSITIVE, STR_BIPOLAR_NEGATIVE, STR_BIPOLAR_POSITIVE,
};

RemotePorts::REMOTE_EMULATION activeEmulation()
{
    return RemotePorts::m_pInstance != nullptr ? RemotePorts::m_pInstance->emulation() : RemotePorts::EMULATION_NONE;
}

} // namespace

const QString TriggerSetupOperation::EPOCH_DATE_FORMAT = QStringLiteral("yyyy-MM-dd");
const QString TriggerSetupOperation::EPOCH_TIME_FORMAT = QStringLiteral("hh:mm:ss");
const QString TriggerSetupOperation::EPOCH_DATE_AND_TIME_FORMAT = QStringLiteral("yyyy:MM:dd:hh:mm:ss");
const QDate TriggerSetupOperation::DEFAULT_START_DATE = QDate::fromString(QStringLiteral("1970-01-01"), QStringLiteral("yyyy-MM-dd"));
const QDate TriggerSetupOperation::DEFAULT_END_DATE = QDate::fromString(QStringLiteral("2037-12-31"), QStringLiteral("yyyy-MM-dd"));

TriggerSetupOperation::TriggerSetupOperation()
    : SecondaryOperation(FunctionManager::SUB_FN_TRIGGER_SETUP)
    , m_arm1(this, TriggerSettings::EVENT_IMMEDIATE, TriggerSettings::ARM_1_LAYER)
    , m_arm2(this, TriggerSettings::EVENT_IMMEDIATE, TriggerSettings::ARM_2_LAYER)
    , m_trigger(this, TriggerSettings::EVENT_IMMEDIATE, TriggerSettings::TRIGGER_EVENT_LAYER)
{
    // The I/O manager receives the change signals queued on its own thread.
    registerQueuedType<INITIATE_MODE>();
    registerQueuedType<INITIATE_CONTINUOUS_MODE>();
    registerQueuedType<TRIGGER_MODEL>();
    registerQueuedType<SLOPE_SETTINGS>();
    registerQueuedType<FILTER_SETTINGS>();
    registerQueuedType<EXTERNAL_EDGE>();
    registerQueuedType<LIVE_TRIGGER_EVENT>();
    registerQueuedType<OperationBase::COUPLING>("Kestrune::OperationBase::COUPLING");
    m_epochTimer.setInterval(EPOCH_CHECK_INTERVAL_MS);
}

TriggerSetupOperation::~TriggerSetupOperation() = default;

TriggerSetupOperation* TriggerSetupOperation::instance()
{
    return fromManager<TriggerSetupOperation>(FunctionManager::SUB_FN_TRIGGER_SETUP);
}

void TriggerSetupOperation::initialize()
{
    SecondaryOperation::initialize();
    setExpectedMeasurements();
    for (TriggerSettings* pLayer : {&m_arm1, &m_arm2, &m_trigger})
        connect(pLayer, &TriggerSettings::countChanged, this, &TriggerSetupOperation::triggerCountChanged);
    if (MathOperation* pMath = fromManager<MathOperation>(FunctionManager::SUB_FN_MATH))
        connect(pMath, &MathOperation::mathAveragingChanged, this, &TriggerSetupOperation::onMathAveragingChanged,
            Qt::UniqueConnection);
    connect(&m_epochTimer, &QTimer::timeout, this, &TriggerSetupOperation::onCheckEpoch, Qt::UniqueConnection);
    m_epochTimer.start();
}

void TriggerSetupOperation::setClock(Quarl::Clock const* pClock)
{
    m_pClock = pClock != nullptr ? pClock : &Quarl::Clock::system();
}

void TriggerSetupOperation::setPowerCycleDefaults(bool enableAutoRanging)
{
    SecondaryOperation::setPowerCycleDefaults(enableAutoRanging);
    m_signalLevel = 0.0;
    m_coupling = OperationBase::DC_COUPLING;
    m_filter = FILTER_OFF;
    m_slope = SLOPE_POSITIVE;
    m_externalEdge = TTL_NEGATIVE;
    for (TriggerSettings* pLayer : {&m_arm1, &m_arm2, &m_trigger})
        pLayer->setPowerCycleDefaults();

    const bool isInRemote = m_pFunctionManager != nullptr && m_pFunctionManager->isInRemote();
    const RemotePorts::REMOTE_EMULATION emulation = activeEmulation();
    m_triggerModel = isInRemote && emulation == RemotePorts::EMULATION_4470 ? MODEL_4470_1 : MODEL_NORMAL;
    const bool isContinuous = !isInRemote || emulation == RemotePorts::EMULATION_3458;
    m_continuousMode = isContinuous ? CONTINUOUS_ON : CONTINUOUS_OFF;

    m_initiateMode = INITIATE_CONTINUOUS;
    setExpectedMeasurements();
}

void TriggerSetupOperation::remoteReset()
{
    setPowerCycleDefaults(false);
    m_continuousMode = activeEmulation() != RemotePorts::EMULATION_NONE ? CONTINUOUS_ON : CONTINUOUS_OFF;
}

void TriggerSetupOperation::updateInGuardHardware()
{
    m_isInGuardUpdatePending = false;
    emit triggerModelChanged(m_triggerModel);
    emit initiateModeChanged(m_initiateMode);
    emit initiateContinuousModeChanged(m_continuousMode);
    emit couplingModeChanged(m_coupling);
    emit slopeSettingChanged(m_slope);
    emit filterSettingChanged(m_filter);
    emit signalLevelChanged(m_signalLevel);
    for (TriggerSettings* pLayer : {&m_arm2, &m_arm1, &m_trigger})
        pLayer->emitHardwareSettings();
    emit triggerExternalEdgeChanged(m_externalEdge);
}

void TriggerSetupOperation::updatePendingInGuardHardware()
{
    if (m_isInGuardUpdatePending)
        updateInGuardHardware();
}

void TriggerSetupOperation::updateUserInterface()
{
    for (TriggerSettings* pLayer : {&m_arm1, &m_arm2, &m_trigger})
        emit pLayer->delayTypeChanged(pLayer->delayTypeAsIndex());
    emit m_trigger.holdoffTypeChanged(m_trigger.triggerAutoHoldoffAsIndex());
    emit externalEdgeIndexChanged(m_externalEdge);
}

void TriggerSetupOperation::refreshHardware()
{
    HardwareUpdate bracket(m_pFunctionManager);
    updateInGuardHardware();
}

void TriggerSetupOperation::restoreDefaults()
{
    setPowerCycleDefaults(false);
    refreshHardware();
    updateUserInterface();
}

TriggerSetupOperation::INITIATE_CONTINUOUS_MODE TriggerSetupOperation::initiateContinuousMode() const
{
    return isDigitizeTriggerContinuousInitiationLockoutActive() ? CONTINUOUS_OFF : m_continuousMode;
}

int TriggerSetupOperation::signalLevel() const
{
    return int(std::clamp(m_signalLevel, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

bool TriggerSetupOperation::isExternalTriggerBipolar() const
{
    return m_externalEdge == BIPOLAR_NEGATIVE || m_externalEdge == BIPOLAR_POSITIVE;
}

TriggerSettings* TriggerSetupOperation::layerSettings(TriggerSettings::TRIGGER_LAYER layer) const
{
    auto* pThis = const_cast<TriggerSetupOperation*>(this);
    switch (layer) {
    case TriggerSettings::ARM_1_LAYER:
        return &pThis->m_arm1;
    case TriggerSettings::ARM_2_LAYER:
        return &pThis->m_arm2;
    default:
        return &pThis->m_trigger;
    }
}

QString TriggerSetupOperation::dateTimeText(QDateTime const& value)
{
    return value.isValid() ? value.toString(EPOCH_DATE_AND_TIME_FORMAT) : EPOCH_DATE_AND_TIME_FORMAT;
}

template <class Value, class Signal>
MRESULT TriggerSetupOperation::storeAndSend(Value& stored, Value value, Signal signal)
{
    if (value == stored)
        return MR_NO_CHANGE;
    stored = value;
    HardwareUpdate bracket(m_pFunctionManager);
    emit(this->*signal)(stored);
    return MR_PENDING;
}

MRESULT TriggerSetupOperation::setTriggerModel(TRIGGER_MODEL model)
{
    if (model != m_triggerModel && (model < MODEL_NORMAL || model > MODEL_4470_2))
        return MR_INV_PARAM;
    return storeAndSend(m_triggerModel, model, &TriggerSetupOperation::triggerModelChanged);
}

MRESULT TriggerSetupOperation::setInitiateMode(INITIATE_MODE mode)
{
    if (mode != m_initiateMode && mode != INITIATE_CONTINUOUS && mode != INITIATE_EPOCH)
        return MR_INV_PARAM;
    return storeAndSend(m_initiateMode, mode, &TriggerSetupOperation::initiateModeChanged);
}

void TriggerSetupOperation::onSetInitiateMode(int mode)
{
    setInitiateMode(INITIATE_MODE(mode));
}

MRESULT TriggerSetupOperation::setCouplingMode(OperationBase::COUPLING coupling)
{
    return storeAndSend(m_coupling, coupling, &TriggerSetupOperation::couplingModeChanged);
}

MRESULT TriggerSetupOperation::setSlopeSetting(SLOPE_SETTINGS slope)
{
    return storeAndSend(m_slope, slope, &TriggerSetupOperation::slopeSettingChanged);
}

MRESULT TriggerSetupOperation::setFilterSetting(FILTER_SETTINGS filter)
{
    return storeAndSend(m_filter, filter, &TriggerSetupOperation::filterSettingChanged);
}

MRESULT TriggerSetupOperation::setSignalLevel(double const& level)
{
    if (MathHelpers::approximatelyEqual(level, m_signalLevel))
        return MR_NO_CHANGE;
    if (!(level >= -MAX_SIGNAL_LEVEL && level <= MAX_SIGNAL_LEVEL))
        return MR_OUTSIDE_LIMITS;
    m_signalLevel = level;
    HardwareUpdate bracket(m_pFunctionManager);
    emit signalLevelChanged(m_signalLevel);
    return MR_PENDING;
}

MRESULT TriggerSetupOperation::setTriggerExternalEdge(EXTERNAL_EDGE edge)
{
    if (edge == m_externalEdge)
        return MR_NO_CHANGE;
    if (edge < TTL_NEGATIVE || edge > BIPOLAR_POSITIVE)
        return MR_INV_PARAM;
    const bool isBipolar = edge == BIPOLAR_NEGATIVE || edge == BIPOLAR_POSITIVE;
    const MRESULT written = m_triggerInput.setThreshold(
        isBipolar ? Quarl::fgpio::FgpIoRearBncTriggerInput::TI_BIPOLAR : Quarl::fgpio::FgpIoRearBncTriggerInput::TI_TTL);
    if (!isSuccess(written))
        return written;
    {
        HardwareUpdate bracket(m_pFunctionManager);
        emit triggerExternalEdgeChanged(edge);
    }
    m_externalEdge = edge;
    emit externalEdgeIndexChanged(m_externalEdge);
    return MR_PENDING;
}

bool TriggerSetupOperation::isDigitizeTriggerContinuousInitiationLockoutActive() const
{
    return activeEmulation() == RemotePorts::EMULATION_NONE && m_pFunctionManager != nullptr
        && m_pFunctionManager->activePrimaryFunction() == FunctionManager::FN_DIGITIZE;
}

MRESULT TriggerSetupOperation::setInitiateContinuousMode(INITIATE_CONTINUOUS_MODE mode)
{
    if (mode == m_continuousMode)
        return MR_NO_CHANGE;
    if (mode != CONTINUOUS_ON && mode != CONTINUOUS_OFF)
        return MR_INV_PARAM;
    if (mode == CONTINUOUS_ON && isDigitizeTriggerContinuousInitiationLockoutActive())
        return MR_CONTINUOUS_INITIATION_LOCKED;
    return storeAndSend(m_continuousMode, mode, &TriggerSetupOperation::initiateContinuousModeChanged);
}

MRESULT TriggerSetupOperation::setEpochDateAndTime(QDateTime& stored, QDate const& date, QTime const& time)
{
    if (!time.isValid())
        return MR_INVALID_EPOCH_TIME;
    if (!date.isValid())
        return MR_INVALID_EPOCH_DATE;
    if (date.year() < DEFAULT_START_DATE.year() || date.year() > DEFAULT_END_DATE.year())
        return MR_OUTSIDE_LIMITS;
    stored = QDateTime(date, time);
    return MR_OK;
}

MRESULT TriggerSetupOperation::setEpochDate(QDateTime& stored, QString const& text)
{
    const QDate date = QDate::fromString(text, EPOCH_DATE_FORMAT);
    if (!date.isValid())
        return MR_INVALID_EPOCH_DATE;
    if (date.year() < DEFAULT_START_DATE.year() || date.year() > DEFAULT_END_DATE.year())
        return MR_OUTSIDE_LIMITS;
    // A date set before any time starts at midnight.
    stored = QDateTime(date, stored.time().isValid() ? stored.time() : QTime(0, 0));
    return MR_OK;
}

MRESULT TriggerSetupOperation::setEpochTime(QDateTime& stored, QString const& text)
{
    const QTime time = QTime::fromString(text, EPOCH_TIME_FORMAT);
    if (!time.isValid())
        return MR_INVALID_EPOCH_TIME;
    stored = QDateTime(stored.date(), time);
    return MR_OK;
}

MRESULT TriggerSetupOperation::setEpochStartDateAndTime(QDate const& date, QTime const& time)
{
    return setEpochDateAndTime(m_epochStart, date, time);
}

MRESULT TriggerSetupOperation::setEpochStopDateAndTime(QDate const& date, QTime const& time)
{
    return setEpochDateAndTime(m_epochStop, date, time);
}

MRESULT TriggerSetupOperation::setEpochStartDate(QString const& text)
{
    return setEpochDate(m_epochStart, text);
}

MRESULT TriggerSetupOperation::setEpochStopDate(QString const& text)
{
    return setEpochDate(m_epochStop, text);
}

MRESULT TriggerSetupOperation::setEpochStartTime(QString const& text)
{
    return setEpochTime(m_epochStart, text);
}

MRESULT TriggerSetupOperation::setEpochStopTime(QString const& text)
{
    return setEpochTime(m_epochStop, text);
}

void TriggerSetupOperation::onCheckEpoch()
{
    if (m_initiateMode != INITIATE_EPOCH || !m_epochStart.isValid() || !m_epochStop.isValid())
        return;
    const QDateTime now = m_pClock->now();
    if (m_epochStart < now && now < m_epochStop && m_continuousMode == CONTINUOUS_OFF && !m_isEpochStarted) {
        // Only a window that really started may later stop it.
        if (isSuccess(setInitiateContinuousMode(CONTINUOUS_ON)))
            m_isEpochStarted = true;
    }
    if (m_epochStop < now && m_continuousMode == CONTINUOUS_ON && m_isEpochStarted) {
        setInitiateContinuousMode(CONTINUOUS_OFF);
        m_isEpochStarted = false;
    }
}

bool TriggerSetupOperation::liveContinuousModeChange(bool on)
{
    const INITIATE_CONTINUOUS_MODE requested = on ? CONTINUOUS_ON : CONTINUOUS_OFF;
    if (requested == m_continuousMode)
        return true;
    m_continuousMode = requested;
    if (on)
        emit continuousTriggerOn();
    else
        emit continuousTriggerOff();
    return false;
}

void TriggerSetupOperation::setContinuousTriggerOnRemoteChange(bool remote)
{
    if (remote)
        setInitiateContinuousMode(activeEmulation() == RemotePorts::EMULATION_3458 ? CONTINUOUS_ON : CONTINUOUS_OFF);
}

TriggerSetupOperation::LIVE_TRIGGER_EVENT TriggerSetupOperation::overrideEvent(LIVE_TRIGGER_EVENT first, unsigned int layer)
{
    return LIVE_TRIGGER_EVENT(first + std::min(layer, 2u));
}

void TriggerSetupOperation::triggerImmediateOverrideEvent(unsigned int layer)
{
    emit sendLiveTriggerEvent(overrideEvent(LIVE_IMMEDIATE_OVERRIDE_TRIGGER, layer));
}

void TriggerSetupOperation::triggerSignalOverrideEvent(unsigned int layer)
{
    emit sendLiveTriggerEvent(overrideEvent(LIVE_SIGNAL_OVERRIDE_TRIGGER, layer));
}

void TriggerSetupOperation::onRunStopStateChange(unsigned short state)
{
    if (state == RUN_STATE)
        m_continuousMode = CONTINUOUS_ON;
    else if (state == STOP_STATE)
        m_continuousMode = CONTINUOUS_OFF;
    emit intiateModeRefresh();
}

uint32_t TriggerSetupOperation::storeExpectedReadings(bool isBlockAveraging, unsigned blockSize)
{
    // Three counts of up to 24 bits can exceed 64 bits: the product saturates
    // instead of wrapping to a small count.
    uint64_t readings = 1;
    for (TriggerSettings const* pLayer : {&m_trigger, &m_arm1, &m_arm2}) {
        const uint64_t count = pLayer->measurementCount();
        readings = count != 0 && readings > std::numeric_limits<uint64_t>::max() / count
            ? std::numeric_limits<uint64_t>::max()
            : readings * count;
    }
    // A block of no readings divides nothing.
    if (isBlockAveraging && blockSize != 0)
        readings /= blockSize;
    const auto stored = uint32_t(std::min<uint64_t>(readings, std::numeric_limits<uint32_t>::max()));
    m_expectedReadings.store(stored);
    return stored;
}

void TriggerSetupOperation::setExpectedMeasurements()
{
    MathOperation const* pMath = fromManager<MathOperation>(FunctionManager::SUB_FN_MATH);
    const bool isBlockAveraging = pMath != nullptr && pMath->isSupported() && pMath->isAveragingActivated()
        && pMath->mathAverageType() == MathOperation::BLOCK;
    emit measurementCountChanged(storeExpectedReadings(isBlockAveraging, pMath != nullptr ? pMath->blockAverageCount() : 0));
}

void TriggerSetupOperation::onMathAveragingChanged(bool isAveraging, MathOperation::MATH_AVERAGE_TYPE averagingType,
    unsigned int blockAveragingSize, unsigned int)
{
    storeExpectedReadings(isAveraging && averagingType == MathOperation::BLOCK, blockAveragingSize);
}

MRESULT TriggerSetupOperation::setupSyncMode(unsigned char multiplier, bool transfer)
{
    uint64_t count = 0;
    if (m_trigger.eventSource() == TriggerSettings::EVENT_SYNCHRONOUS)
        count = 1;
    else if (m_arm1.eventSource() == TriggerSettings::EVENT_SYNCHRONOUS)
        count = m_trigger.measurementCount();
    else if (m_arm2.eventSource() == TriggerSettings::EVENT_SYNCHRONOUS)
        count = uint64_t(m_arm1.measurementCount()) * m_trigger.measurementCount();
    else
        return MR_FAILED;
    if (!transfer)
        count *= multiplier;
    // A count the register cannot hold would program a different one.
    if (count > Quarl::fgpio::FgpIoSync::MAX_COUNT)
        return MR_FAILED;
    const bool isModeSet = isSuccess(
        m_sync.setTransferMode(transfer ? Quarl::fgpio::FgpIoSync::SYN_MODE_1 : Quarl::fgpio::FgpIoSync::SYN_MODE_0));
    const bool isCountSet = isModeSet && isSuccess(m_sync.setCount(unsigned(count)));
    return isCountSet ? MR_OK : MR_FAILED;
}

MRESULT TriggerSetupOperation::activateSyncMode(bool isActive)
{
    return m_sync.setSyncActivation(isActive);
}

QString TriggerSetupOperation::translateString(EXTERNAL_EDGE edge)
{
    return edge >= TTL_NEGATIVE && edge <= BIPOLAR_POSITIVE ? language::translateToString(EDGE_LABELS[std::size_t(edge)])
                                                           : QString();
}

INTERNATIONAL_STRING TriggerSetupOperation::convertToStringEnum(SLOPE_SETTINGS slope)
{
    return slope == SLOPE_POSITIVE ? STR_PLUS : STR_MINUS;
}

INTERNATIONAL_STRING TriggerSetupOperation::convertToStringEnum(FILTER_SETTINGS filter)
{
    return filter == FILTER_ON ? STR_CONTINUOUS_ON : STR_CONTINUOUS_OFF;
}

INTERNATIONAL_STRING TriggerSetupOperation::convertToStringEnum(INITIATE_MODE mode)
{
    return mode == INITIATE_CONTINUOUS ? STR_CONTINUOUS : STR_EPOCH;
}

INTERNATIONAL_STRING TriggerSetupOperation::convertToStringEnum(INITIATE_CONTINUOUS_MODE mode)
{
    return mode == CONTINUOUS_ON ? STR_CONTINUOUS_ON : STR_CONTINUOUS_OFF;
}

} // namespace Kestrune
