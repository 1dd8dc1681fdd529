#include "RemoteManager.h"

#include "MResult.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <atomic>

namespace Kestrune {

namespace {

QMutex s_activityMutex;
QWaitCondition s_activityComplete;
QVariant s_activityResult;
std::atomic<bool> s_measurementInProgress{false};
std::atomic<RemoteConditionSink*> s_pConditionSink{nullptr};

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

QVariant RemoteManager::requestActionAndWait(CMD_ACTION_PTR pAction)
{
    {
        QMutexLocker locker(&s_activityMutex);
        s_activityResult.clear();
    }
    emit remoteAction(pAction);

    QMutexLocker locker(&s_activityMutex);
    while (!s_activityResult.isValid())
        s_activityComplete.wait(&s_activityMutex);
    QVariant result = s_activityResult;
    s_activityResult.clear();
    return result;
}

void RemoteManager::notifyActionComplete(QVariant const& result)
{
    QMutexLocker locker(&s_activityMutex);
    if (s_activityResult == result)
        return;
    s_activityResult = result;
    s_activityComplete.wakeAll();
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
