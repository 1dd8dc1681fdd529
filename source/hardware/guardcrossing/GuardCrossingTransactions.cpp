// Command lists, live commands and the acknowledgements of the guard-crossing
// port: one settings change is one list between a begin and an end token.
#include "guardcrossing/GuardCrossingPort.h"

#include "Errors.h"
#include "FirmwareSplash.h"
#include "guardcrossing/InGuardCommands.h"
#include "guardcrossing/StatusErrors.h"
#include "setup/Capabilities.h"

#include <QDebug>
#include <QTimer>

#include <iterator>
#include <utility>

namespace Kestrune {

namespace {

constexpr short UNKNOWN_INGUARD_STATUS = -26607;
// The first version word of a RESPONSE_BEGIN from the boot loader.
constexpr quint32 BOOT_LOADER_VERSION = 0xF0000000u;

const STATUS_ERROR s_inguardStatuses[] = {
    {1, -22465}, // unexpected command
    {2, -22464}, // invalid command
    {3, -22463}, // corrupted communication
    {4, -22462}, // invalid configuration
};

// What the answer to each live trigger code means for the model.
enum LIVE_ANSWER {
    NO_EFFECT,
    END_OF_DATA,
    ACKNOWLEDGE,
    RUN_STOP_AND_ACKNOWLEDGE,
    RUN_STOP,
    ACKNOWLEDGE_SUCCESS,
};

const LIVE_ANSWER s_liveAnswers[] = {
    NO_EFFECT,                // 0
    NO_EFFECT,                // 1 front-panel trigger key
    END_OF_DATA,              // 2 run/stop
    ACKNOWLEDGE,              // 3 bus trigger
    RUN_STOP_AND_ACKNOWLEDGE, // 4 immediate
    RUN_STOP,                 // 5 continuous on
    RUN_STOP,                 // 6 continuous off
    ACKNOWLEDGE_SUCCESS,      // 7 abort
    ACKNOWLEDGE,              // 8 signal override
    ACKNOWLEDGE,              // 9
    ACKNOWLEDGE,              // 10
    ACKNOWLEDGE,              // 11 immediate override
    ACKNOWLEDGE,              // 12
    ACKNOWLEDGE,              // 13
    ACKNOWLEDGE,              // 14 RF reading
    RUN_STOP_AND_ACKNOWLEDGE, // 15 reading
    ACKNOWLEDGE,              // 16 RF power zero
};

// A trigger the model waits to see acknowledged.
bool isAcknowledged(unsigned short code)
{
    if (code >= std::size(s_liveAnswers))
        return false;
    const LIVE_ANSWER answer = s_liveAnswers[code];
    return answer == ACKNOWLEDGE || answer == RUN_STOP_AND_ACKNOWLEDGE || answer == ACKNOWLEDGE_SUCCESS;
}

unsigned short liveTriggerCode(quint32 word)
{
    return static_cast<unsigned short>(word & 0x7FFF);
}

} // namespace

void GuardCrossingPort::onBeginHardwareUpdate()
{
    m_isReadyForMeasurements = false;
    if (m_nesting == 0)
        m_buildingList.append(InGuardMessage(InGuardMessage::BEGIN_MARKER, SEND_BEGIN_TOKEN));
    ++m_nesting;
}

void GuardCrossingPort::onBeginFunctionChangeUpdate()
{
    onBeginHardwareUpdate();
    m_isBuildingFunctionChange = true;
}

void GuardCrossingPort::onEndHardwareUpdate()
{
    closeList(false);
}

void GuardCrossingPort::onHardwareUpdateForZeroAbort()
{
    closeList(true);
}

void GuardCrossingPort::postMessage(InGuardMessage::PAYLOAD payload, unsigned short type)
{
    m_buildingList.append(InGuardMessage(payload, type));
}

void GuardCrossingPort::postMessage(InGuardMessage::PAYLOAD payload, unsigned short type, unsigned short auxiliary)
{
    m_buildingList.append(InGuardMessage(payload, type, auxiliary));
}

void GuardCrossingPort::closeList(bool isZeroAbort)
{
    // An end without its begin closes nothing.
    if (m_nesting == 0)
        return;
    if (--m_nesting != 0)
        return;
    m_buildingList.append(InGuardMessage(InGuardMessage::END_MARKER, SEND_END_TOKEN));
    COMMAND_LIST list{m_buildingList, !isZeroAbort && m_buildingList.size() < 3, m_isBuildingFunctionChange};
    m_buildingList.clear();
    m_isBuildingFunctionChange = false;
    if (failWithoutLine(list))
        return;
    // Refused, the model and the inguard now disagree: release the locks that
    // wait for this list's completion.
    if (!queueList(list))
        emit transactionFailed(LIST_RING_FULL_ERROR, list.types(), list.isFunctionChange);
    startExecutor();
}

void GuardCrossingPort::gotoNeutralMode()
{
    queueFunctionList(InGuardCommands::NEUTRAL);
}

// A list of its own that changes only the inguard's function.
void GuardCrossingPort::queueFunctionList(quint32 functionCode)
{
    COMMAND_LIST list;
    list.messages = {InGuardMessage(InGuardMessage::BEGIN_MARKER, SEND_BEGIN_TOKEN),
                     InGuardMessage(InGuardMessage::payloadFromWord(functionCode), FUNCTION_CHANGE_TOKEN),
                     InGuardMessage(InGuardMessage::END_MARKER, SEND_END_TOKEN)};
    if (failWithoutLine(list))
        return;
    if (queueList(list))
        startExecutor();
}

// Every list goes into the ring here, so that the live commands sent after
// it know to wait for it.
bool GuardCrossingPort::queueList(COMMAND_LIST const& list)
{
    if (!m_listRing.push(list)) {
        reportError(LIST_RING_FULL_ERROR, QString());
        return false;
    }
    ++m_listsQueued;
    // The inguard restarts its trigger at the list's end: a run initiated
    // before takes no more readings, unless it is continuous.
    m_pQueue->endTriggerRun();
    return true;
}

// A list for a line that never opened fails at once, so nothing waits for
// an answer that cannot come.
bool GuardCrossingPort::failWithoutLine(COMMAND_LIST const& list)
{
    if (m_portDescriptor >= 0)
        return false;
    emit transactionFailed(OPEN_FAILED, list.types(), list.isFunctionChange);
    return true;
}

QVector<quint16> GuardCrossingPort::COMMAND_LIST::types() const
{
    QVector<quint16> types;
    types.reserve(messages.size());
    for (InGuardMessage const& message : messages)
        types.append(message.type());
    return types;
}

void GuardCrossingPort::startExecutor()
{
    // A list closed while the line settles starts when it has settled.
    if (!m_isBusy.exchange(true) && !m_isSettling)
        emit executeCommandList();
}

void GuardCrossingPort::onExecuteCommandList()
{
    COMMAND_LIST list;
    if (!m_listRing.pop(list)) {
        m_isBusy = false;
        sendLiveCommands();
        emit acknowledgeOperationComplete();
        return;
    }
    ++m_listsStarted;
    m_executingList = list.messages;
    m_executingTypes = list.types();
    m_isExecutingEmpty = list.isEmptyTransaction;
    m_isExecutingFunctionChange = list.isFunctionChange;
    m_currentMessage = m_executingList.takeFirst();
    if (m_currentMessage.isSendBeginToken())
        m_pBeginAckTimer->start();
    m_isInFlight = true;
    send(m_currentMessage);
}

void GuardCrossingPort::onNextCommand()
{
    if (m_executingList.isEmpty())
        return;
    m_currentMessage = m_executingList.takeFirst();
    if (m_currentMessage.isSendEndToken()) {
        m_pEndAckTimer->start();
        send(m_currentMessage);
        return;
    }
    if (m_currentMessage.isFunctionChangeToken()) {
        m_functionCode = m_currentMessage.payloadAsWord();
        m_isFunctionChangePending = true;
    } else if (m_currentMessage.isInputSourceChangeToken()) {
        // The queue switches terminals exactly when the inguard is told.
        m_pQueue->setTerminals(m_currentMessage.auxiliary());
    }
    send(m_currentMessage);
    emit nextCommand();
}

void GuardCrossingPort::handleResponseBegin(InGuardMessage const& message)
{
    // Only the answer to a begin token still awaited counts; a late one for a
    // list already given up is dropped.
    if (!m_pBeginAckTimer->isActive()) {
        qDebug() << "GuardCrossingPort::handleResponseBegin: no begin token awaits its answer";
        return;
    }
    m_pBeginAckTimer->stop();
    const quint32 inguardVersion = message.payloadAsLong(0);
    m_isBootLoader = inguardVersion >= BOOT_LOADER_VERSION;
    if (m_isBootLoader)
        performUpdateResponseBegin();
    else if (m_isUpdateRequested)
        performFirmwareUpdateModeSelect();
    else
        performNormalResponseBegin(inguardVersion, message.payloadAsLong(1));
}

void GuardCrossingPort::performNormalResponseBegin(unsigned inguardVersion, unsigned fpgaVersion)
{
    if (m_inguardVersion == 0) {
        m_inguardVersion = inguardVersion;
        if (Capabilities* pCapabilities = Capabilities::m_pInstance) {
            pCapabilities->setInGuardVersion(inguardVersion);
            pCapabilities->setInGuardFpgaVersion(fpgaVersion);
        }
    }
    emit beginResponseReceived();
}

void GuardCrossingPort::handleResponseEnd(InGuardMessage const& message)
{
    // Only the answer to an end token still awaited (or, in the boot loader,
    // to the load message in flight) counts: a late one for a list already
    // given up must not complete the next.
    const bool isAwaited = m_pEndAckTimer->isActive() || (m_isBootLoader && m_isInFlight);
    if (!isAwaited) {
        qDebug() << "GuardCrossingPort::handleResponseEnd: no end token awaits its answer";
        return;
    }
    m_pBeginAckTimer->stop();
    m_pEndAckTimer->stop();
    m_isInFlight = false;
    sendLiveCommands();
    if (m_isBootLoader)
        performUpdateResponseEnd(message.payloadAsWord());
    else
        performNormalResponseEnd(message.payloadAsWord());
}

void GuardCrossingPort::performNormalResponseEnd(unsigned short status)
{
    resetPacketState();
    if (status != 0)
        postInguardError(status);
    m_isEmptyTransaction = m_isExecutingEmpty;
    m_isOutOfStep = false;
    awaitRangeReport();
    if (!isFirmwareLoading())
        m_pListAnswersTimer->start();
    emit executeCommandList();
    emit transactionComplete(m_isExecutingFunctionChange);
    // Readings count only between lists: not while another one waits or is
    // being built.
    m_isReadyForMeasurements = m_listRing.isEmpty() && m_nesting == 0;
}

void GuardCrossingPort::awaitRangeReport()
{
    m_endedList = m_listsStarted;
    m_isRangeReportDue = true;
}

void GuardCrossingPort::postInguardError(unsigned short status)
{
    reportError(errorForStatus(s_inguardStatuses, status, UNKNOWN_INGUARD_STATUS), QString());
}

void GuardCrossingPort::onBeginAckTimeout()
{
    abandonListOnTimeout(m_pBeginAckTimer, READY_NOT_RECEIVED);
}

void GuardCrossingPort::onEndAckTimeout()
{
    abandonListOnTimeout(m_pEndAckTimer, COMPLETE_NOT_RECEIVED);
}

// A time-out during a firmware load, the update-mode list's included, ends
// the load: the splash must not go on saying the firmware is being updated.
void GuardCrossingPort::abandonListOnTimeout(QTimer* pTimer, short errorCode)
{
    if (abandonList(pTimer, errorCode) && isFirmwareLoading())
        FirmwareSplash::showError();
}

// No retry: the list is given up, the live commands held for it go out, the
// model gets its completion with the error, and the next list may start.
// False for a time-out that came after its answer.
bool GuardCrossingPort::abandonList(QTimer* pTimer, short errorCode)
{
    if (!pTimer->isActive())
        return false;
    pTimer->stop();
    m_executingList.clear();
    m_isInFlight = false;
    m_isFunctionChangePending = false;
    m_isOutOfStep = true;
    // Its range report may still come, late; the port is out of step anyway.
    awaitRangeReport();
    m_pListAnswersTimer->stop();
    // One missed answer must not hold the readings back: they count again
    // unless another list is on its way.
    m_isReadyForMeasurements = m_listRing.isEmpty() && m_nesting == 0;
    reportError(errorCode, QString());
    sendLiveCommands();
    emit transactionFailed(errorCode, m_executingTypes, m_isExecutingFunctionChange);
    emit executeCommandList();
    return true;
}

void GuardCrossingPort::sendMessage(InGuardMessage::PAYLOAD payload, unsigned short type)
{
    const InGuardMessage message(payload, type);
    if (message.isOperationCompleteToken()) {
        if (isIdle())
            emit operationCompleteAcknowledged();
        else
            ++m_operationCompleteRequests;
        return;
    }
    if (m_isBusy || m_isInFlight || m_isSettling) {
        m_liveList.append({message, m_listsQueued});
    } else {
        send(message);
        awaitAnswerTo(message);
    }
}

// Nothing closed, queued, executing or awaiting its end.
bool GuardCrossingPort::isIdle() const
{
    return !m_isBusy && !m_isInFlight && m_listRing.isEmpty() && m_executingList.isEmpty()
        && m_buildingList.isEmpty();
}

// Called when no list is in flight: every list taken from the ring has run,
// so the commands that wait for no other list go out.
void GuardCrossingPort::sendLiveCommands()
{
    while (!m_liveList.isEmpty() && m_liveList.first().listsBefore <= m_listsStarted) {
        m_currentMessage = m_liveList.takeFirst().message;
        send(m_currentMessage);
        awaitAnswerTo(m_currentMessage);
    }
}

void GuardCrossingPort::awaitAnswerTo(InGuardMessage const& message)
{
    if (message.type() != LIVE_TRIGGER || m_pTriggerAnswerTimer == nullptr)
        return;
    const unsigned short code = liveTriggerCode(message.payloadAsWord());
    if (!isAcknowledged(code))
        return;
    m_awaitedTriggerAnswers.append(code);
    if (!m_pTriggerAnswerTimer->isActive())
        m_pTriggerAnswerTimer->start();
}

// The oldest awaited answer came, or is given up: the next one has its time.
void GuardCrossingPort::takeTriggerAnswer()
{
    if (m_awaitedTriggerAnswers.isEmpty())
        return;
    m_awaitedTriggerAnswers.removeFirst();
    if (m_awaitedTriggerAnswers.isEmpty())
        m_pTriggerAnswerTimer->stop();
    else
        m_pTriggerAnswerTimer->start();
}

// The trigger went out; whether the inguard took it, its readings tell (the
// run watch ends a run whose readings stop), so the wait for the answer
// ends as if it had come, and the run goes on.
void GuardCrossingPort::onTriggerAnswerTimeout()
{
    if (m_awaitedTriggerAnswers.isEmpty())
        return;
    const unsigned short code = m_awaitedTriggerAnswers.first();
    takeTriggerAnswer();
    postLinkError(COMPLETE_NOT_RECEIVED, QStringLiteral("Internal communications\nTrigger answer not received"));
    answerLiveTrigger(code, true);
}

// The list's end was acknowledged, so its settings are in force, but the
// answers that follow it did not come: on which ranges the inguard measures,
// and after a function change whether it started the new function's
// readings. No reading counts until a list completes with its answers; what
// waits for them goes on.
void GuardCrossingPort::onListAnswersTimeout()
{
    const bool isRangeReportLost = std::exchange(m_isRangeReportDue, false);
    const bool isFunctionStartLost = std::exchange(m_isFunctionChangePending, false);
    if (!isRangeReportLost && !isFunctionStartLost)
        return;
    m_isOutOfStep = true;
    const bool isRangeAwaited =
        isRangeReportLost && m_endedList == m_listsQueued && m_nesting == 0 && !m_isEmptyTransaction;
    m_isEmptyTransaction = false;
    reportError(COMPLETE_NOT_RECEIVED, isRangeReportLost
                                           ? QStringLiteral("Internal communications\nRanges not received")
                                           : QStringLiteral("Internal communications\nFunction start not received"));
    if (isRangeAwaited)
        emit inguardRangesLost();
    if (isFunctionStartLost)
        emit functionChangeCompleteAcknowledged();
}

void GuardCrossingPort::stopListAnswersTimerOnceAnswered()
{
    if (m_pListAnswersTimer != nullptr && !m_isRangeReportDue && !m_isFunctionChangePending)
        m_pListAnswersTimer->stop();
}

void GuardCrossingPort::onAcknowledgeOperationComplete()
{
    for (unsigned requests = m_operationCompleteRequests.exchange(0); requests > 0; --requests)
        emit operationCompleteAcknowledged();
}

void GuardCrossingPort::handleTriggerLiveResponse(InGuardMessage const& message)
{
    m_liveResponse = message.payloadAsWord();
    const unsigned short code = liveTriggerCode(m_liveResponse);
    if (isAcknowledged(code))
        takeTriggerAnswer();
    answerLiveTrigger(code, (m_liveResponse & 0x8000) == 0);
}

void GuardCrossingPort::answerLiveTrigger(unsigned short code, bool isSuccess)
{
    if (code >= std::size(s_liveAnswers))
        return;
    switch (s_liveAnswers[code]) {
    case END_OF_DATA:
        m_bulkFlow.onNoMoreData();
        emit noMoreDigitizedData();
        break;
    case ACKNOWLEDGE:
        emit triggerAcknowledged(isSuccess);
        break;
    case RUN_STOP_AND_ACKNOWLEDGE:
        handleRunStopState(code);
        emit triggerAcknowledged(isSuccess);
        break;
    case RUN_STOP:
        handleRunStopState(code);
        break;
    case ACKNOWLEDGE_SUCCESS:
        emit triggerAcknowledged(true);
        break;
    case NO_EFFECT:
        break;
    }
}

void GuardCrossingPort::handleRunStopState(unsigned short state)
{
    emit runStopStateChange(state);
}

} // namespace Kestrune
