#include "RemoteRestoreFunctionAction.h"

#include "FunctionManager.h"

namespace Kestrune {

// Nobody waits for this action: it hands no result over, which would end the
// wait of an unrelated remote sender.
MRESULT RemoteRestoreFunctionAction::execute()
{
    FunctionManager* pFunctions = FunctionManager::m_pInstance;
    if (pFunctions == nullptr || !pFunctions->isInRemote())
        return MR_OK;
    return pFunctions->gotoLastPrimaryFunction();
}

} // namespace Kestrune
