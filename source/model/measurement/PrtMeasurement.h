#pragma once

#include "measurement/Measurement.h"

namespace Kestrune {

// Platinum thermometer readings: the measured resistance becomes a temperature
// (Callendar-Van Dusen) and stays on as the secondary value. A temperature
// outside the scale is reported to the remote side as a questionable condition.
class PrtMeasurement : public SingleValueMeasurement
{
public:
    using SingleValueMeasurement::SingleValueMeasurement;
    using SingleValueMeasurement::processMeasurement;

    MeasurementData processMeasurement(double ohms) override;

    // In degrees C; +-9.9e37 outside the scale, 9.91e37 for no usable resistance.
    double convertResistanceToTemperature(double ohms) const;
};

} // namespace Kestrune
