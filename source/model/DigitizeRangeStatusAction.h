#pragma once

#include "RangeStatusAction.h"
#include "primary/DigitizeOperation.h"

namespace Kestrune {

// The inguard's report of a digitize range: the voltage and current inputs
// keep ranges of their own, so the report names its input.
class DigitizeRangeStatusAction : public RangeStatusAction
{
public:
    DigitizeRangeStatusAction(DigitizeOperation::DIGITIZING_INPUT input,
        InGuardMessage::HARDWARE_RANGE_STATUS const& status);

protected:
    void acknowledgeRange(InGuardMessage::HARDWARE_RANGE_STATUS const& status) override;

private:
    DigitizeOperation* m_pDigitizeOperation;
    DigitizeOperation::DIGITIZING_INPUT m_input;
};

} // namespace Kestrune
