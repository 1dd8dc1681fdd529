#pragma once

#include "RemoteMeasurement.h"

namespace gpib {
class GPIB;
}

namespace Kestrune {

// TALK?'s readings go to the GPIB controller as they are taken, written
// straight to the board past the output ring. A port that is not open sends
// nothing and reports the failure.
class GpibDirectSend : public DirectSend
{
public:
    explicit GpibDirectSend(gpib::GPIB& port)
        : m_port(port)
    {
    }

    bool sendAscii(std::string const& text) override;
    bool sendPacked(const unsigned char* bytes, unsigned count) override;

private:
    gpib::GPIB& m_port;
};

} // namespace Kestrune
