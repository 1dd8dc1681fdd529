#include "CommandAction.h"

#include "FunctionManager.h"

#include <chrono>

namespace Kestrune {

namespace {

// A copy of `value` with data of its own. A string's characters are shared
// by its copies (but for the null string's, which are never freed), and a
// value larger than a variant by the variant's copies.
QVariant unsharedCopy(QVariant const& value)
{
    if (value.userType() == QMetaType::QString) {
        QString const& text = *static_cast<QString const*>(value.constData());
        return text.isNull() ? value : QVariant(QString(text.constData(), text.size()));
    }
    return QVariant(value.userType(), value.constData());
}

} // namespace

void ActionCompletion::complete(QVariant const& result)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    if (m_isComplete)
        return;
    m_result = unsharedCopy(result);
    m_isComplete = true;
    m_completed.notify_all();
}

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
    return std::move(m_result);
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
