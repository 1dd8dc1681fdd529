/*
 * Drives three registers of the counter input and turns a failed write into GPIO_FAILURE. The
 * bandwidth, impedance and coupling setters pass one new bit and two remembered bits to
 * writeControl, because their shared register is written whole. The threshold is converted from
 * volts to a byte first.
 */
#include "FgpIoRearBncFrequencyCounter.h"

#include "GpioFailure.h"

#include <cmath>

namespace Quarl::fgpio {

namespace {

constexpr double THRESHOLD_LIMIT_VOLTS = 5.0;
constexpr uint8_t THRESHOLD_AT_POSITIVE_LIMIT = 32;
constexpr uint8_t THRESHOLD_AT_NEGATIVE_LIMIT = 224;
constexpr double THRESHOLD_SPAN = THRESHOLD_AT_NEGATIVE_LIMIT - THRESHOLD_AT_POSITIVE_LIMIT;

} // namespace

FgpIoRearBncFrequencyCounter::FgpIoRearBncFrequencyCounter()
    : m_pwmRate("/dev/fgpio4")
    , m_control("/dev/fgpio5")
    , m_threshold("/dev/fgpio6")
{
}

Kestrune::MRESULT FgpIoRearBncFrequencyCounter::adjustPwmRate(uint8_t const& rate)
{
    return m_pwmRate.writeToDevice(rate) ? Kestrune::MR_OK : GPIO_FAILURE;
}

Kestrune::MRESULT FgpIoRearBncFrequencyCounter::setBandwidthLimit(FC_BANDWIDTH_LIMIT limit)
{
    return writeControl(uint8_t(limit), m_impedance, m_coupling);
}

Kestrune::MRESULT FgpIoRearBncFrequencyCounter::setImpedance(FC_IMPEDANCE impedance)
{
    return writeControl(m_bandwidthLimit, uint8_t(impedance), m_coupling);
}

Kestrune::MRESULT FgpIoRearBncFrequencyCounter::setCoupling(FC_COUPLING coupling)
{
    return writeControl(m_bandwidthLimit, m_impedance, uint8_t(coupling));
}

Kestrune::MRESULT FgpIoRearBncFrequencyCounter::writeControl(uint8_t bandwidthLimit, uint8_t impedance, uint8_t coupling)
{
    // The enum values 1, 2 and 4 do not overlap, so OR combines them: limit on, high impedance and
    // DC give 1 | 0 | 4 = 5. The remembered bits change only after a successful write, so a failed
    // setting is not carried into the next one.
    if (!m_control.writeToDevice(uint8_t(bandwidthLimit | impedance | coupling)))
        return GPIO_FAILURE;
    m_bandwidthLimit = bandwidthLimit;
    m_impedance = impedance;
    m_coupling = coupling;
    return Kestrune::MR_OK;
}

uint8_t FgpIoRearBncFrequencyCounter::thresholdByte(double volts)
{
    if (volts >= THRESHOLD_LIMIT_VOLTS)
        return THRESHOLD_AT_POSITIVE_LIMIT;
    if (volts <= -THRESHOLD_LIMIT_VOLTS)
        return THRESHOLD_AT_NEGATIVE_LIMIT;
    // The scale falls as the volts rise: 2.5 V gives fraction 0.25, 48 steps and byte 80, while 0
    // V gives 128.
    const double fraction = (THRESHOLD_LIMIT_VOLTS - volts) / (2.0 * THRESHOLD_LIMIT_VOLTS);
    return uint8_t(THRESHOLD_AT_POSITIVE_LIMIT + int(fraction * THRESHOLD_SPAN));
}

Kestrune::MRESULT FgpIoRearBncFrequencyCounter::setThreshold(double volts)
{
    // A level that is not a number has no byte; writing one would be a guess.
    if (std::isnan(volts))
        return Kestrune::MR_INV_PARAM;
    return m_threshold.writeToDevice(thresholdByte(volts)) ? Kestrune::MR_OK : GPIO_FAILURE;
}

} // namespace Quarl::fgpio
