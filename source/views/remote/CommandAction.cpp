/*
 * Reports remote operations to the FunctionManager, either as finished at once or as pending under
 * a given kind, and lets a thread block until a result is there.
 */
#include "CommandAction.h"

#include "FunctionManager.h"

namespace Kestrune {

QVariant ActionCompletion::wait()
{
    QMutexLocker locker(&m_mutex);
    // The loop covers both a completion before the call and a spurious wake-up.
    while (!m_isComplete)
        m_completed.wait(&m_mutex);
    return m_result;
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
