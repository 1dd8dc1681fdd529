#pragma once

#include "MResult.h"
#include "FgpIo.h"

#include <array>
#include <cstdint>

namespace Quarl::fgpio {

// The rear sync output: a 28-bit count spread over four registers, its
// activation and transfer mode, and the end-of-string character.
class FgpIoSync
{
public:
    enum SYN_MODE { SYN_MODE_0 = 0, SYN_MODE_1 = 1 };

    // The largest count the registers hold; higher bits are not programmed.
    static constexpr unsigned MAX_COUNT = 0x0FFFFFFF;

    // Programs the defaults: count 1, transfer mode 1, activation off.
    FgpIoSync();

    // Writes count bits 0-7, 8-15, 16-23 and the control byte, stopping at
    // the first failure.
    Kestrune::MRESULT setCount(unsigned count);
    Kestrune::MRESULT setTransferMode(SYN_MODE mode);
    Kestrune::MRESULT setSyncActivation(bool isActive);
    Kestrune::MRESULT setEOSChar(uint8_t character);

    unsigned count() const { return m_count; }
    SYN_MODE transferMode() const { return m_mode; }
    bool isActive() const { return m_isActive; }

private:
    Kestrune::MRESULT writeControl();
    uint8_t controlByte() const;

    std::array<FgpIo, 3> m_countBytes;
    FgpIo m_control;
    FgpIo m_endOfString;
    unsigned m_count = 1;
    SYN_MODE m_mode = SYN_MODE_1;
    bool m_isActive = false;
};

} // namespace Quarl::fgpio
