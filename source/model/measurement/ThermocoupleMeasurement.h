#pragma once

#include "measurement/Measurement.h"

namespace Kestrune {

// Thermocouple readings: the measured voltage becomes a temperature within the
// type's limits and stays on as the secondary value.
class ThermocoupleMeasurement : public SingleValueMeasurement
{
public:
    using SingleValueMeasurement::SingleValueMeasurement;
    using SingleValueMeasurement::processMeasurement;

    MeasurementData processMeasurement(double volts) override;

    // In degrees C; +-9.9e37 beyond the type's limits, 9.91e37 when there is
    // no conversion (an unknown type letter among them).
    static double convertVoltageToCelsius(double volts, unsigned char type);
    double convertVoltageToTemperature(double volts, unsigned char type) const;
};

} // namespace Kestrune
