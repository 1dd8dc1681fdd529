#include "CommandAction.h"

#include "FunctionManager.h"

#include <chrono>

namespace Kestrune {

QVariant ActionCompletion::wait(int limitMs, QVariant const& expired)
{
    std::unique_lock<std::mutex> locker(m_mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!m_isComplete) {
        if (m_isUnlimited || limitMs < 0) {
            m_completed.wait(locker);
        } else if (m_completed.wait_until(locker, deadline) == std::cv_status::timeout && !m_isComplete
                   && !m_isUnlimited) {
            m_result = expired;
            m_isComplete = true;
        }
    }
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
