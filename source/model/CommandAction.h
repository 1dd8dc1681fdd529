#pragma once

#include "MResult.h"
#include "QueuedType.h"

#include <QMetaType>
#include <QVariant>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace Kestrune {

// The wait of one sender for its action's result: the first result handed
// over ends it, and it ends only this sender's wait. The standard library's
// lock and condition, unlike Qt's, are seen by the thread sanitizer.
class ActionCompletion
{
public:
    // Keeps a copy of `result` that shares no data with it: Qt's reference
    // counts, which the thread sanitizer does not see, would otherwise free
    // on this thread what the waiting one read.
    void complete(QVariant const& result);
    // Blocks until a result is handed over, and hands it out: called once.
    // With a limit (milliseconds, not negative) a wait that is still open
    // after it ends with `expired`, unless the action turned out to await
    // something without a limit.
    QVariant wait(int limitMs = -1, QVariant const& expired = QVariant());
    // The acknowledgement the action waits for; a self test, an adjustment
    // or a calibration point may take as long as it takes.
    inline void setAwaitedKind(int kind);
    void setUnlimited()
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        m_isUnlimited = true;
        m_completed.notify_all();
    }
    bool isComplete() const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        return m_isComplete;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_completed;
    QVariant m_result;
    bool m_isComplete = false;
    bool m_isUnlimited = false;
};

// Work that another thread wants done on the measurement model. The function
// manager queues it, runs execute() on the GUI thread and deletes it once it
// has run without MR_OPERATION_BUSY.
class CommandAction
{
public:
    // What completes the request of the waiting sender.
    enum PENDING_REMOTE_ACTION {
        PENDING_NONE = 0,
        PENDING_IMMEDIATE = 1,
        PENDING_OPERATION_COMPLETE = 2,
        PENDING_ADJUST_ACTIVITY = 3,
        PENDING_CAL_POINT_INFO = 4,
        PENDING_RANGE_CHANGE = 5,
        PENDING_FUNCTION_CHANGE = 6,
        PENDING_TRIGGER = 7,
        PENDING_ZERO = 8,
        PENDING_SELF_TEST = 9,
        PENDING_ADJUST_READY = 10,
    };

    virtual ~CommandAction() = default;

    // Performs the model call. MR_OPERATION_BUSY keeps the action queued;
    // any other result must already have been handed to synchronize().
    virtual MRESULT execute() = 0;

    // The wait of the sender, when one waits for this action.
    void setCompletion(std::shared_ptr<ActionCompletion> completion) { m_completion = std::move(completion); }
    std::shared_ptr<ActionCompletion> const& completion() const { return m_completion; }
    // Answers the action's own sender, if any, with a result of its own; the
    // action does not run.
    void refuse(MRESULT result)
    {
        if (m_completion)
            m_completion->complete(QVariant::fromValue<short>(result));
    }

protected:
    // Waits for the acknowledgement of that kind, then completes with MR_OK.
    static void synchronize(PENDING_REMOTE_ACTION kind);
    // A setter result other than MR_PENDING completes the request at once with
    // that result; MR_PENDING waits for the kind and completes with MR_OK.
    static void synchronize(PENDING_REMOTE_ACTION kind, short setterResult);
    // As above, handing over the given result instead of MR_OK.
    static void synchronize(PENDING_REMOTE_ACTION kind, QVariant const& result, short setterResult);

private:
    std::shared_ptr<ActionCompletion> m_completion;
};

using CMD_ACTION_PTR = CommandAction*;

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

} // namespace Kestrune

KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::CMD_ACTION_PTR)
