#pragma once

#include "measurement/Measurement.h"

namespace Kestrune {

// Frequency readings, shown as frequency or as period.
class CounterMeasurement : public SingleValueMeasurement
{
public:
    using SingleValueMeasurement::SingleValueMeasurement;
    using SingleValueMeasurement::processMeasurement;

    MeasurementData processMeasurement(double frequency) override;
};

} // namespace Kestrune
