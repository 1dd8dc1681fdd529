/*
 * Hands each send straight to the port given at construction and returns that port's result
 * unchanged.
 */
#include "GpibDirectSend.h"

#include "gpibtask.h"

namespace Kestrune {

bool GpibDirectSend::sendAscii(std::string const& text)
{
    return m_port.directSendAscii(text);
}

bool GpibDirectSend::sendPacked(const unsigned char* bytes, unsigned count)
{
    return m_port.directSendPacked(bytes, count);
}

} // namespace Kestrune
