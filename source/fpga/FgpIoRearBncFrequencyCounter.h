#pragma once

#include "MResult.h"
#include "FgpIo.h"

#include <cstdint>

namespace Quarl::fgpio {

// The rear BNC input of the frequency counter: PWM rate, threshold and the
// control register whose three bits are kept here so that each can change
// alone.
class FgpIoRearBncFrequencyCounter
{
public:
    enum FC_BANDWIDTH_LIMIT { FC_BANDWIDTH_LIMIT_OFF = 0, FC_BANDWIDTH_LIMIT_ON = 1 };
    enum FC_IMPEDANCE { FC_IMPEDANCE_HIGH = 0, FC_IMPEDANCE_50_OHM = 2 };
    enum FC_COUPLING { FC_COUPLING_AC = 0, FC_COUPLING_DC = 4 };

    FgpIoRearBncFrequencyCounter();

    Kestrune::MRESULT adjustPwmRate(uint8_t const& rate);
    Kestrune::MRESULT setBandwidthLimit(FC_BANDWIDTH_LIMIT limit);
    Kestrune::MRESULT setImpedance(FC_IMPEDANCE impedance);
    Kestrune::MRESULT setCoupling(FC_COUPLING coupling);
    Kestrune::MRESULT setThreshold(double volts);

    // The threshold byte for a level in volts: 32 at +5 V and above, 224 at
    // -5 V and below, linear in between.
    static uint8_t thresholdByte(double volts);

private:
    Kestrune::MRESULT writeControl(uint8_t bandwidthLimit, uint8_t impedance, uint8_t coupling);

    FgpIo m_pwmRate;
    FgpIo m_control;
    FgpIo m_threshold;
    uint8_t m_bandwidthLimit = FC_BANDWIDTH_LIMIT_OFF;
    uint8_t m_impedance = FC_IMPEDANCE_HIGH;
    uint8_t m_coupling = FC_COUPLING_AC;
};

} // namespace Quarl::fgpio
