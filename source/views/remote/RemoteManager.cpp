#include "RemoteManager.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

namespace Kestrune {

namespace {

QMutex s_activityMutex;
QWaitCondition s_activityComplete;
QVariant s_activityResult;

} // namespace

RemoteManager::RemoteManager(QObject* parent)
    : QObject(parent)
{
}

RemoteManager::~RemoteManager() = default;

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

} // namespace Kestrune
