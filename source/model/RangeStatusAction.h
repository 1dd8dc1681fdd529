#pragma once

#include "guardcrossing/InGuardMessage.h"
#include "CommandAction.h"

namespace Kestrune {

class FunctionManager;
class PrimaryOperation;

// The inguard's report of the range now in force, applied to the operation
// that owns it on the GUI thread, in order with the other actions and never
// during a function change.
class RangeStatusAction : public CommandAction
{
public:
    RangeStatusAction(PrimaryOperation* pOperation, InGuardMessage::HARDWARE_RANGE_STATUS const& status);

    MRESULT execute() override;

protected:
    // Hands the report to the owner of the range.
    virtual void acknowledgeRange(InGuardMessage::HARDWARE_RANGE_STATUS const& status);

private:
    MRESULT refreshRange();

    PrimaryOperation* m_pOperation;
    FunctionManager* m_pFunctionManager;
    MRESULT m_result = MR_OPERATION_BUSY;
    InGuardMessage::HARDWARE_RANGE_STATUS m_status;
};

} // namespace Kestrune
