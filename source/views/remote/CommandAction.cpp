#include "CommandAction.h"

#include "FunctionManager.h"

#include <QDeadlineTimer>

namespace Kestrune {

void ActionCompletion::complete(QVariant const& result)
{
    QMutexLocker locker(&m_mutex);
    if (m_isComplete)
        return;
    m_result = result;
    m_isComplete = true;
    m_completed.wakeAll();
}

QVariant ActionCompletion::wait(int limitMs, QVariant const& expired)
{
    QMutexLocker locker(&m_mutex);
    const QDeadlineTimer deadline(limitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(limitMs));
    while (!m_isComplete) {
        if (m_isUnlimited) {
            m_completed.wait(&m_mutex);
        } else if (!m_completed.wait(&m_mutex, deadline) && deadline.hasExpired() && !m_isComplete
                   && !m_isUnlimited) {
            m_result = expired;
            m_isComplete = true;
        }
    }
    return m_result;
}

void ActionCompletion::setAwaitedKind(int kind)
{
    switch (kind) {
    case CommandAction::PENDING_ADJUST_ACTIVITY:
    case CommandAction::PENDING_CAL_POINT_INFO:
    case CommandAction::PENDING_SELF_TEST:
    case CommandAction::PENDING_ADJUST_READY:
        setUnlimited();
        break;
    default:
        break;
    }
}

void ActionCompletion::setUnlimited()
{
    QMutexLocker locker(&m_mutex);
    m_isUnlimited = true;
    m_completed.wakeAll();
}

bool ActionCompletion::isComplete() const
{
    QMutexLocker locker(&m_mutex);
    return m_isComplete;
}

void CommandAction::refuse(MRESULT result)
{
    if (m_completion)
        m_completion->complete(QVariant::fromValue<short>(result));
}

void CommandAction::synchronize(PENDING_REMOTE_ACTION kind)
{
    FunctionManager::instance()->signalOperationCompletePending(QVariant::fromValue<short>(MR_OK), kind);
}

void CommandAction::synchronize(PENDING_REMOTE_ACTION kind, short setterResult)
{
    if (setterResult == MR_PENDING)
        synchronize(kind);
    else
        synchronize(PENDING_IMMEDIATE, QVariant::fromValue<short>(setterResult), MR_PENDING);
}

void CommandAction::synchronize(PENDING_REMOTE_ACTION kind, QVariant const& result, short setterResult)
{
    FunctionManager::instance()->signalOperationCompletePending(
        result, setterResult == MR_PENDING ? kind : PENDING_IMMEDIATE);
}

} // namespace Kestrune
