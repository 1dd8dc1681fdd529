// The relays of the setup areas: global setup, memory setup, date and time,
// and look and feel.
#include "IoManager.h"

#include "FrontPanelManager.h"
#include "ThreadHandOver.h"
#include "guardcrossing/InGuardCommands.h"
#include "queue/MeasurementQueue.h"
#include "setup/DateAndTime.h"
#include "setup/LookAndFeel.h"

#include <QTimer>

namespace Kestrune {

void IoManager::initializeGlobalSetup()
{
    GlobalSetupOperation* pSetup = FunctionManager::m_pInstance == nullptr ? nullptr : GlobalSetupOperation::instance();
    if (pSetup == nullptr)
        return;
    connect(pSetup, &GlobalSetupOperation::modelNumberRequested, this, &IoManager::onModelNumberRequested);
    connect(pSetup, &GlobalSetupOperation::modelNumberChanged, this, &IoManager::onModelNumberChanged);
    connect(pSetup, &GlobalSetupOperation::lineFrequencyRequested, this, &IoManager::onLineFrequencyRequested);
    connect(pSetup, &GlobalSetupOperation::externalReferenceClockChanged, this,
            &IoManager::onExternalReferenceClockChanged);
    connect(pSetup, &GlobalSetupOperation::calQueryRequested, this, &IoManager::onCalQueryRequested);
    connect(pSetup, &GlobalSetupOperation::adjustStepsListRequested, this, &IoManager::onAdjustStepsListRequested);
    connect(pSetup, &GlobalSetupOperation::highVoltageWarning, this, &IoManager::highVoltageWarning);
    connect(pSetup, &GlobalSetupOperation::primaryLowerLimitsStatusChanged, this,
            &IoManager::onCheckLowerLimitChanged);
    connect(pSetup, &GlobalSetupOperation::primaryUpperLimitsStatusChanged, this,
            &IoManager::onCheckUpperLimitChanged);
    connect(pSetup, &GlobalSetupOperation::primaryLowerLimitChanged, this, &IoManager::onPrimaryLowerLimitsChanged);
    connect(pSetup, &GlobalSetupOperation::primaryUpperLimitChanged, this, &IoManager::onPrimaryUpperLimitsChanged);
    connect(pSetup, &GlobalSetupOperation::clearAlarm, this, &IoManager::onClearLimitsAlarm);

    connect(this, &IoManager::modelNumberResponse, pSetup, &GlobalSetupOperation::onModelNumberResponse);
    connect(this, &IoManager::lineFrequencyResponse, pSetup, &GlobalSetupOperation::onLineFrequencyResponse);
    connect(this, &IoManager::signalLowerLimitTripped, pSetup, &GlobalSetupOperation::onPrimaryLowerLimitTripped);
    connect(this, &IoManager::signalUpperLimitTripped, pSetup, &GlobalSetupOperation::onPrimaryUpperLimitTripped);

    // The settings file's line frequency and reference clock, held since the
    // power-cycle defaults, go out now that the links stand.
    postCall(pSetup, &GlobalSetupOperation::refreshHardware);
}

void IoManager::onLineFrequencyRequested()
{
    sendLiveCommand(LINE_FREQUENCY_QUERY);
}

void IoManager::onLineFrequencyChanged(GlobalSetupOperation::LINE_FREQUENCY lineFrequency)
{
    postSelector(InGuardSelectors::LINE_FREQUENCY_SELECTOR, lineFrequency);
}

// The inguard is asked again after a while, and its answer is what makes the
// change the instrument's model.
void IoManager::onModelNumberChanged(Capabilities::MODEL_NUMBER model)
{
    postSelector(InGuardSelectors::MODEL_NUMBER_SELECTOR, model);
    QTimer::singleShot(MODEL_REQUERY_DELAY_MS, this, &IoManager::onModelNumberRequested);
}

void IoManager::onCalQueryRequested(size_t pointId)
{
    sendLiveCommand(CAL_QUERY, double(pointId & 0xFFFFu));
}

void IoManager::onAdjustStepsListRequested()
{
    sendLiveCommand(ADJUST_STEPS_LIST_QUERY);
}

void IoManager::onCheckLowerLimitChanged(bool isChecked)
{
    m_pQueue->setCheckLowerLimit(isChecked);
}

void IoManager::onCheckUpperLimitChanged(bool isChecked)
{
    m_pQueue->setCheckUpperLimit(isChecked);
}

void IoManager::onPrimaryLowerLimitsChanged(double limit)
{
    m_pQueue->setPrimaryLowerLimit(limit);
}

void IoManager::onPrimaryUpperLimitsChanged(double limit)
{
    m_pQueue->setPrimaryUpperLimit(limit);
}

void IoManager::onClearLimitsAlarm()
{
    m_pQueue->clearLimitsAlarm();
}

void IoManager::onTimestampControlChanged(MemorySetupOperation::TIMESTAMP_MODE mode)
{
    m_pQueue->setTimestampMode(mode == MemorySetupOperation::TIMESTAMP_ON ? MeasurementQueue::TIMESTAMPED
                                                                          : MeasurementQueue::NOT_TIMESTAMPED);
    postSelector(InGuardSelectors::TIMESTAMP_SELECTOR, mode);
}

// ---------------------------------------------------------------- date, time, look and feel

void IoManager::initializeDateTime()
{
    if (DateAndTime* pClock = DateAndTime::m_pInstance)
        connect(pClock, &DateAndTime::dateTimeStampChanged, this, &IoManager::onSendDateTimeStamp);
}

void IoManager::initializeLookAndFeel()
{
    LookAndFeel* pLook = LookAndFeel::m_pInstance;
    if (pLook == nullptr)
        return;
    connect(pLook, &LookAndFeel::brightnessChanged, this, &IoManager::onBrightnessChanged);
    connect(pLook, &LookAndFeel::dimmingLevelChanged, this, &IoManager::onDimmingLevelChanged);
    connect(pLook, &LookAndFeel::screenTimeoutChanged, this, &IoManager::onScreenTimeoutChanged);
}

void IoManager::onBrightnessChanged(int percent)
{
    if (FrontPanelManager* pPanel = FrontPanelManager::m_pInstance)
        pPanel->setBackLightBrightness(percent);
}

void IoManager::onDimmingLevelChanged(int percent)
{
    if (FrontPanelManager* pPanel = FrontPanelManager::m_pInstance)
        pPanel->setDimmingLevel(percent);
}

void IoManager::onScreenTimeoutChanged(int seconds)
{
    if (FrontPanelManager* pPanel = FrontPanelManager::m_pInstance)
        pPanel->setScreenTimeout(seconds);
}

} // namespace Kestrune
