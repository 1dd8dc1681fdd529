/*
 * Selects the trigger input's threshold by writing the enumerator's own value, 0 or 1, to one
 * register.
 */
#include "FgpIoRearBncTriggerInput.h"

namespace Quarl::fgpio {

FgpIoRearBncTriggerInput::FgpIoRearBncTriggerInput()
    : m_threshold("/dev/fgpio7")
{
}

Kestrune::MRESULT FgpIoRearBncTriggerInput::setThreshold(TI_INPUT input)
{
    return m_threshold.writeToDevice(uint8_t(input)) ? Kestrune::MR_OK : Kestrune::MR_FAILED;
}

} // namespace Quarl::fgpio
