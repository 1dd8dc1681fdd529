/*
 * Switches to a secondary function and tells the sender whether to wait for operation complete.
 */
#include "RemoteSubFunctionAction.h"

#include "FunctionManager.h"

namespace Kestrune {

MRESULT RemoteSubFunctionAction::execute()
{
    FunctionManager* pFunctions = FunctionManager::instance();
    if (m_function == REMOTE_FN_INSTRUMENT_SETUP && pFunctions->activePrimaryFunction() == FunctionManager::FN_ADJUST) {
        synchronize(PENDING_IMMEDIATE, MR_NO_CHANGE);
        return MR_NO_CHANGE;
    }
    const RemoteHelpers::FunctionSetter setter = RemoteHelpers::mapToSecondaryFunction(m_function);
    const MRESULT result = setter != nullptr ? (pFunctions->*setter)() : MR_NOT_SUPPORTED;
    // Busy leaves before synchronize, so this run does not complete the sender.
    if (result == MR_OPERATION_BUSY)
        return result;
    // Selecting the function already set is a success for the sender, while the caller still gets
    // MR_NO_CHANGE.
    if (result < 0)
        synchronize(PENDING_IMMEDIATE, result);
    else if (result == MR_NO_CHANGE)
        synchronize(PENDING_IMMEDIATE, QVariant::fromValue<short>(MR_OK), MR_OK);
    else
        synchronize(PENDING_OPERATION_COMPLETE, MR_PENDING);
    return result;
}

} // namespace Kestrune
