/*
 * Clears and reads the fan's fault latch through one register; clearing blocks the caller for at
 * least the pulse width.
 */
#include "FgpIoRearFan.h"

#include "GpioFailure.h"

#include <chrono>
#include <thread>

namespace Quarl::fgpio {

namespace {

constexpr std::chrono::microseconds CLEAR_PULSE_WIDTH{100};

} // namespace

FgpIoRearFan::FgpIoRearFan()
    : m_status("/dev/fgpio15")
{
}

Kestrune::MRESULT FgpIoRearFan::clearState()
{
    if (!m_status.writeToDevice(1))
        return GPIO_FAILURE;
    std::this_thread::sleep_for(CLEAR_PULSE_WIDTH);
    return m_status.writeToDevice(0) ? Kestrune::MR_OK : GPIO_FAILURE;
}

Kestrune::MRESULT FgpIoRearFan::state(FAN_STATE& state)
{
    // Preset, so a failed read also leaves FAN_NORMAL here; only the return value tells the two
    // cases apart.
    state = FAN_NORMAL;
    uint8_t byte = 0;
    if (!m_status.readFromDevice(byte))
        return GPIO_FAILURE;
    if (byte == 1)
        state = FAN_FAULT;
    return Kestrune::MR_OK;
}

} // namespace Quarl::fgpio
