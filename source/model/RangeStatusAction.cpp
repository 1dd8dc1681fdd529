#include "RangeStatusAction.h"

#include "FunctionManager.h"
#include "ZeroOperation.h"
#include "primary/PrimaryOperation.h"

namespace Kestrune {

RangeStatusAction::RangeStatusAction(PrimaryOperation* pOperation, InGuardMessage::HARDWARE_RANGE_STATUS const& status)
    : m_pOperation(pOperation)
    , m_pFunctionManager(FunctionManager::m_pInstance)
    , m_status(status)
{
}

MRESULT RangeStatusAction::execute()
{
    m_result = m_pFunctionManager->isFunctionInterfaceLocked() ? MR_OPERATION_BUSY : refreshRange();
    return m_result;
}

void RangeStatusAction::acknowledgeRange(InGuardMessage::HARDWARE_RANGE_STATUS const& status)
{
    m_pOperation->inguardRangeChangeAcknowledged(status);
}

MRESULT RangeStatusAction::refreshRange()
{
    // The inguard reports its range after every list. While a remote request
    // waits for its range, the report to a list sent before the request
    // carries the range the request replaces: it must neither undo the
    // request nor pass for its acknowledgement.
    if (m_pFunctionManager->isAwaiting(CommandAction::PENDING_RANGE_CHANGE)
        && !m_pOperation->isAnswerToRangeRequest(m_status.rangeIndex))
        return MR_OK;
    acknowledgeRange(m_status);
    if (ZeroOperation* pZero = ZeroOperation::instance())
        pZero->rangeChanged(m_pOperation);
    emit m_pFunctionManager->rangeChangeAcknowledged();
    return MR_OK;
}

} // namespace Kestrune
