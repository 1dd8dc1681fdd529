/*
 * Carries one digitize input together with a hardware range status and, when acknowledgeRange() is
 * called, passes both to the DigitizeOperation instance looked up at construction.
 */
#include "DigitizeRangeStatusAction.h"

namespace Kestrune {

DigitizeRangeStatusAction::DigitizeRangeStatusAction(
    DigitizeOperation::DIGITIZING_INPUT input, InGuardMessage::HARDWARE_RANGE_STATUS const& status)
    : RangeStatusAction(DigitizeOperation::instance(), status)
    , m_pDigitizeOperation(DigitizeOperation::instance())
    , m_input(input)
{
}

void DigitizeRangeStatusAction::acknowledgeRange(InGuardMessage::HARDWARE_RANGE_STATUS const& status)
{
    m_pDigitizeOperation->digitizeRangeChangeAcknowledged(m_input, status);
}

} // namespace Kestrune
