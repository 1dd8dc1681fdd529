#include "RemoteRestoreFunctionAction.h"

#include "FunctionManager.h"

namespace Kestrune {

// When the main screen queues it nobody waits: it then hands no result over,
// which would end the wait of an unrelated remote sender. A remote sender
// gets the outcome of the function change.
MRESULT RemoteRestoreFunctionAction::execute()
{
    FunctionManager* pFunctions = FunctionManager::m_pInstance;
    const bool hasSender = completion() != nullptr;
    if (pFunctions == nullptr || !pFunctions->isInRemote()) {
        if (hasSender)
            synchronize(PENDING_IMMEDIATE, MR_OK);
        return MR_OK;
    }
    const MRESULT result = pFunctions->gotoLastPrimaryFunction();
    if (hasSender && result != MR_OPERATION_BUSY)
        synchronize(PENDING_FUNCTION_CHANGE, result);
    return result;
}

} // namespace Kestrune
