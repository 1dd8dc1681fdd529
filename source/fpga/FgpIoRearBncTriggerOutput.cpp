/*
 * Controls the trigger output through two registers: one combines polarity and source, the other
 * sets the level. Each of the two control setters resends the remembered half with the new one,
 * and a pulse is made by blocking the calling thread between two level writes.
 */
#include "FgpIoRearBncTriggerOutput.h"

#include <chrono>
#include <thread>

namespace Quarl::fgpio {

namespace {

constexpr std::chrono::microseconds PULSE_WIDTH{20};

} // namespace

FgpIoRearBncTriggerOutput::FgpIoRearBncTriggerOutput()
    : m_control("/dev/fgpio9")
    , m_level("/dev/fgpio10")
{
}

Kestrune::MRESULT FgpIoRearBncTriggerOutput::setPulsePolarity(TO_POLARITY polarity)
{
    return writeControl(polarity, m_source);
}

Kestrune::MRESULT FgpIoRearBncTriggerOutput::setInguardSource(TO_INGUARD source)
{
    return writeControl(m_polarity, source);
}

Kestrune::MRESULT FgpIoRearBncTriggerOutput::writeControl(TO_POLARITY polarity, TO_INGUARD source)
{
    if (!m_control.writeToDevice(uint8_t(polarity | source)))
        return Kestrune::MR_FAILED;
    // Stored only after the write succeeds, so the next setter combines its value with what the
    // register last accepted.
    m_polarity = polarity;
    m_source = source;
    return Kestrune::MR_OK;
}

Kestrune::MRESULT FgpIoRearBncTriggerOutput::generateOutputPulse()
{
    if (!m_level.writeToDevice(0))
        return Kestrune::MR_FAILED;
    std::this_thread::sleep_for(PULSE_WIDTH);
    return generateOutputLevel(true);
}

Kestrune::MRESULT FgpIoRearBncTriggerOutput::generateOutputLevel(bool level)
{
    return m_level.writeToDevice(level ? 1 : 0) ? Kestrune::MR_OK : Kestrune::MR_FAILED;
}

} // namespace Quarl::fgpio
