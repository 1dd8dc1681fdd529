/*
 * Runs remote requests against the model and tells the waiting sender, through synchronize, which
 * event completes the request and with what result. A function change or reset that meets a busy
 * function manager returns MR_OPERATION_BUSY before synchronize, so that run leaves the sender
 * unanswered. The other paths synchronize once and then return.
 */
#include "RemoteActions.h"

#include "FunctionManager.h"
#include "RemoteTriggerAction.h"
#include "setup/TriggerSetupOperation.h"

namespace Kestrune {

RemoteFunctionAction::RemoteFunctionAction(REMOTE_FUNCTION function)
    : m_function(function)
{
}

MRESULT RemoteFunctionAction::execute()
{
    const RemoteHelpers::FunctionSetter setter = RemoteHelpers::mapToPrimaryFunction(m_function);
    // Without this test a function that has no setter would be called through a null member
    // pointer below.
    if (setter == nullptr) {
        synchronize(PENDING_IMMEDIATE, MR_NOT_SUPPORTED);
        return MR_NOT_SUPPORTED;
    }
    // A self test runs as long as it runs.
    if (m_function == REMOTE_FN_SELF_TEST && completion())
        completion()->setUnlimited();
    const MRESULT result = (FunctionManager::instance()->*setter)();
    if (result == MR_OPERATION_BUSY)
        return result;
    synchronize(m_function == REMOTE_FN_SELF_TEST ? PENDING_OPERATION_COMPLETE : PENDING_FUNCTION_CHANGE, result);
    return result;
}

MRESULT RemoteOperationCompleteAction::execute()
{
    synchronize(PENDING_OPERATION_COMPLETE, MR_PENDING);
    return MR_OK;
}

MRESULT RemoteResetAction::execute()
{
    const MRESULT result = FunctionManager::instance()->reset(true);
    // A refusal other than busy still answers the sender, at once.
    if (result != MR_OPERATION_BUSY)
        synchronize(PENDING_FUNCTION_CHANGE, result);
    return result;
}

MRESULT RemoteTriggerResetAction::execute()
{
    // Defaults are restored before the hardware is refreshed, so the refresh comes after the new
    // settings; with no trigger operation synchronize still runs.
    if (TriggerSetupOperation* pTrigger = TriggerSetupOperation::instance()) {
        pTrigger->remoteReset();
        pTrigger->refreshHardware();
    }
    synchronize(PENDING_OPERATION_COMPLETE);
    return MR_OK;
}

MRESULT RemoteTriggerAction::execute()
{
    synchronize(PENDING_TRIGGER, QVariant::fromValue(m_event), MR_PENDING);
    return MR_OK;
}

} // namespace Kestrune
