/*
 * Programs the sync count, mode and activation, where the count's top four bits share the control
 * register with the two flags. Their setters store the value first and then rebuild the whole
 * control byte from the stored state, so a mode or activation whose write failed goes out with the
 * next control write.
 */
#include "FgpIoSync.h"

namespace Quarl::fgpio {

namespace {

constexpr uint8_t CONTROL_COUNT_BITS = 0x0F;
constexpr uint8_t CONTROL_ACTIVATION = 0x10;
constexpr uint8_t CONTROL_TRANSFER_MODE_1 = 0x20;
constexpr int CONTROL_COUNT_SHIFT = 24;

} // namespace

FgpIoSync::FgpIoSync()
    : m_countBytes{FgpIo("/dev/fgpio2"), FgpIo("/dev/fgpio3"), FgpIo("/dev/fgpio4")}
    , m_control("/dev/fgpio12")
    , m_endOfString("/dev/fgpio16")
{
    // Nobody to report to yet: the first owner's setting reports a dead port.
    setCount(m_count);
}

Kestrune::MRESULT FgpIoSync::setCount(unsigned count)
{
    m_count = count;
    for (std::size_t i = 0; i < m_countBytes.size(); ++i) {
        if (!m_countBytes[i].writeToDevice(uint8_t(count >> (8 * i))))
            return Kestrune::MR_FAILED;
    }
    return writeControl();
}

Kestrune::MRESULT FgpIoSync::setTransferMode(SYN_MODE mode)
{
    m_mode = mode;
    return writeControl();
}

Kestrune::MRESULT FgpIoSync::setSyncActivation(bool isActive)
{
    m_isActive = isActive;
    return writeControl();
}

Kestrune::MRESULT FgpIoSync::setEOSChar(uint8_t character)
{
    return m_endOfString.writeToDevice(character) ? Kestrune::MR_OK : Kestrune::MR_FAILED;
}

uint8_t FgpIoSync::controlByte() const
{
    // For count 0x01234567 the three byte registers take 0x67, 0x45 and 0x23 and this leaves 0x01;
    // in mode 1 and inactive the control byte becomes 0x21.
    uint8_t control = uint8_t(m_count >> CONTROL_COUNT_SHIFT) & CONTROL_COUNT_BITS;
    if (m_isActive)
        control |= CONTROL_ACTIVATION;
    if (m_mode == SYN_MODE_1)
        control |= CONTROL_TRANSFER_MODE_1;
    return control;
}

Kestrune::MRESULT FgpIoSync::writeControl()
{
    return m_control.writeToDevice(controlByte()) ? Kestrune::MR_OK : Kestrune::MR_FAILED;
}

} // namespace Quarl::fgpio
