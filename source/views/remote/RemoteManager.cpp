#include "RemoteManager.h"

#include "FunctionManager.h"
#include "MResult.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <memory>

namespace Kestrune {

namespace {

QMutex s_activityMutex;
// The senders waiting for results, oldest first; actions run in that order.
QList<std::shared_ptr<ActionCompletion>> s_waiting;
std::atomic<bool> s_measurementInProgress{false};
std::atomic<RemoteConditionSink*> s_pConditionSink{nullptr};

// The model and the hardware reach the remote manager through these hooks.
const bool s_isHooked = ViewHooks::installInstance(ViewHooks::REMOTE_MANAGER,
                            [] { return static_cast<QObject*>(RemoteManager::m_pInstance); })
    && ViewHooks::installRemoteNotifications({&RemoteManager::notifyActionComplete,
        &RemoteManager::notifyMeasurementsComplete, &RemoteManager::notifyOperationalCondition,
        &RemoteManager::notifyQuestionableCondition, &RemoteManager::notifyMeasurementInProgress});

} // namespace

RemoteManager::RemoteManager(QObject* parent)
    : QObject(parent)
{
}

RemoteManager::~RemoteManager() = default;

void RemoteManager::startThread()
{
    QMetaObject::invokeMethod(this, &RemoteManager::initializationComplete, Qt::QueuedConnection);
}

// Until the remote status and its hub report the change, the return to local
// goes straight to the function manager, on the function manager's thread.
void RemoteManager::onGotoLocal()
{
    if (FunctionManager* pFunctions = FunctionManager::m_pInstance) {
        QMetaObject::invokeMethod(
            pFunctions, [pFunctions] { pFunctions->performRemoteChange(false, false); }, Qt::QueuedConnection);
    }
}

QVariant RemoteManager::requestActionAndWait(CMD_ACTION_PTR pAction)
{
    if (pAction == nullptr)
        return QVariant::fromValue<short>(MR_SETTINGS_CONFLICT);
    auto completion = std::make_shared<ActionCompletion>();
    pAction->setCompletion(completion);
    {
        QMutexLocker locker(&s_activityMutex);
        s_waiting.append(completion);
    }
    emit remoteAction(pAction);

    const QVariant result = completion->wait();
    // A refused action ends its wait without going through the list.
    QMutexLocker locker(&s_activityMutex);
    s_waiting.removeOne(completion);
    return result;
}

void RemoteManager::notifyActionComplete(QVariant const& result)
{
    if (!result.isValid())
        return;
    std::shared_ptr<ActionCompletion> oldest;
    {
        QMutexLocker locker(&s_activityMutex);
        if (s_waiting.isEmpty())
            return;
        oldest = s_waiting.takeFirst();
    }
    oldest->complete(result);
}

void RemoteManager::notifyMeasurementsComplete()
{
    notifyOperationalCondition(MEASUREMENT_COMPLETE, true);
    notifyActionComplete(QVariant::fromValue(MRESULT(MR_OK)));
}

void RemoteManager::notifyOperationalCondition(CONDITION_REGISTER_EVENTS event, bool set)
{
    if (RemoteConditionSink* pSink = s_pConditionSink)
        pSink->setOperationalCondition(event, set);
}

void RemoteManager::notifyQuestionableCondition(CONDITION_REGISTER_EVENTS event, bool set)
{
    if (RemoteConditionSink* pSink = s_pConditionSink)
        pSink->setQuestionableCondition(event, set);
}

void RemoteManager::notifyMeasurementInProgress(bool inProgress)
{
    s_measurementInProgress = inProgress;
}

bool RemoteManager::isMeasurementInProgress()
{
    return s_measurementInProgress;
}

void RemoteManager::setConditionSink(RemoteConditionSink* pSink)
{
    s_pConditionSink = pSink;
}

} // namespace Kestrune
