// The relays from the model's change signals to inguard commands.
#include "IoManager.h"

#include "guardcrossing/GuardCrossingPort.h"
#include "guardcrossing/InGuardCommands.h"
#include "queue/MeasurementQueue.h"

#include <QTimer>

#include <algorithm>
#include <iterator>

namespace Kestrune {

namespace {

// What a function change posts and how its readings are shown; NO_CODE for a
// function whose own mode relay posts the code in the same bracket.
constexpr int NO_CODE = -1;
struct FUNCTION_ROUTE
{
    FunctionManager::FUNCTION function;
    int code;
    IoManager::DISPLAY_MODE displayMode;
};

const FUNCTION_ROUTE s_functionRoutes[] = {
    {FunctionManager::FN_DCV, InGuardCommands::DC_VOLTAGE, IoManager::DISPLAY_PRIMARY},
    {FunctionManager::FN_DCI, InGuardCommands::DC_CURRENT, IoManager::DISPLAY_PRIMARY},
    {FunctionManager::FN_ACV, InGuardCommands::AC_VOLTAGE, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
    {FunctionManager::FN_ACI, InGuardCommands::AC_CURRENT, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
    {FunctionManager::FN_OHMS, NO_CODE, IoManager::DISPLAY_PRIMARY},
    {FunctionManager::FN_DIGITIZE, NO_CODE, IoManager::DISPLAY_NONE},
    {FunctionManager::FN_CAPACITANCE, InGuardCommands::CAPACITANCE, IoManager::DISPLAY_PRIMARY},
    {FunctionManager::FN_COUNTER, InGuardCommands::FREQUENCY_COUNTER, IoManager::DISPLAY_PRIMARY},
    {FunctionManager::FN_RF_POWER, InGuardCommands::RF_POWER, IoManager::DISPLAY_PRIMARY},
    {FunctionManager::FN_PRT, InGuardCommands::PRT_TEMPERATURE, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
    {FunctionManager::FN_THERMOCOUPLE, InGuardCommands::THERMOCOUPLE_TEMPERATURE,
     IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
    {FunctionManager::FN_DCI_SHUNT, InGuardCommands::DC_SHUNT_CURRENT, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
    {FunctionManager::FN_ACI_SHUNT, InGuardCommands::AC_SHUNT_CURRENT, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
    {FunctionManager::FN_ADJUST, InGuardCommands::ADJUSTMENT, IoManager::DISPLAY_PRIMARY_AND_SECONDARY},
    {FunctionManager::FN_SELF_TEST, InGuardCommands::SELF_TEST, IoManager::DISPLAY_SELF_TEST},
};

// Live trigger events the relays send.
enum LIVE_TRIGGER_EVENT : int {
    TRIGGER_EVENT_GROUP_EXECUTE = 2,
    TRIGGER_EVENT_IMMEDIATE = 3,
    TRIGGER_EVENT_ABORT = 6,
    TRIGGER_EVENT_READING = 13,
    TRIGGER_EVENT_RF_READING = 14,
};

quint32 highSpeedSelector(bool enable, bool is16bit, bool isLittleEndian)
{
    if (!enable)
        return 1;
    if (is16bit)
        return isLittleEndian ? 2 : 4;
    return isLittleEndian ? 3 : 5;
}

} // namespace

void IoManager::onBeginHardwareUpdate()
{
    m_pPort->onBeginHardwareUpdate();
}

void IoManager::onEndHardwareUpdate()
{
    m_pPort->onEndHardwareUpdate();
}

void IoManager::onOperationCompletePending()
{
    sendLiveCommand(OPERATION_COMPLETE_TOKEN);
}

void IoManager::onResynchInguard()
{
    // An empty list: the inguard answers with its ranges, which the port
    // swallows.
    QMetaObject::invokeMethod(this, &IoManager::onBeginHardwareUpdate, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &IoManager::onEndHardwareUpdate, Qt::QueuedConnection);
}

void IoManager::sendLiveTrigger(int event)
{
    sendLiveCommand(LIVE_TRIGGER, InGuardCommands::liveTriggerCode(event));
}

void IoManager::onTriggerAbort()
{
    sendLiveTrigger(TRIGGER_EVENT_ABORT);
}

void IoManager::onGroupExecuteTriggerEvent()
{
    sendLiveTrigger(TRIGGER_EVENT_GROUP_EXECUTE);
}

void IoManager::onImmediateTriggerEvent(uint32_t count)
{
    m_pQueue->restart(count);
    sendLiveTrigger(TRIGGER_EVENT_IMMEDIATE);
}

void IoManager::onReadingTriggerEvent(uint32_t count)
{
    m_pQueue->restart(count);
    sendLiveTrigger(TRIGGER_EVENT_READING);
}

void IoManager::onRfReadingTriggerEvent(uint32_t count)
{
    m_pQueue->restart(count);
    sendLiveTrigger(TRIGGER_EVENT_RF_READING);
}

void IoManager::onSynReadingTriggerEvent(uint32_t count)
{
    // The synchronous reading needs no inguard request: it acknowledges itself.
    m_pQueue->restart(count);
    emit triggerAcknowledged(true);
}

void IoManager::sendFunction(unsigned short code)
{
    postCommand(FUNCTION_CHANGE_TOKEN, code);
}

void IoManager::onPrimaryFunction(FunctionManager::FUNCTION fn)
{
    if (m_pDisplayTimer != nullptr)
        m_pDisplayTimer->stop();
    m_pQueue->setPrimaryFunction(fn);
    blankReadings();
    const auto route = std::find_if(std::begin(s_functionRoutes), std::end(s_functionRoutes),
                                    [fn](FUNCTION_ROUTE const& row) { return row.function == fn; });
    if (route != std::end(s_functionRoutes)) {
        if (route->code != NO_CODE)
            sendFunction(static_cast<unsigned short>(route->code));
        m_displayMode = route->displayMode;
    }
    if (m_pDisplayTimer != nullptr)
        m_pDisplayTimer->start();
}

void IoManager::onHardwareRangeChangeRequested(uint8_t rangeIndex)
{
    postCommand(RANGE_CHANGE, rangeIndex);
}

void IoManager::onHighSpeed(bool enable, bool is16bit, bool isLittleEndian)
{
    postCommand(HIGH_SPEED_MODE, highSpeedSelector(enable, is16bit, isLittleEndian));
}

void IoManager::onHighSpeedSequence(bool enable, bool is16bit, bool isLittleEndian)
{
    onBeginHardwareUpdate();
    onHighSpeed(enable, is16bit, isLittleEndian);
    onEndHardwareUpdate();
}

} // namespace Kestrune
