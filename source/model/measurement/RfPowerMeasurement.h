#pragma once

#include "measurement/Measurement.h"

namespace Kestrune {

// Power sensor readings in watts, shown in the selected unit and optionally
// relative to a reference level. No math: every reading is queued.
class RfPowerMeasurement : public SingleValueMeasurement
{
public:
    using SingleValueMeasurement::SingleValueMeasurement;
    using SingleValueMeasurement::processMeasurement;

    MeasurementData processMeasurement(double watts) override;

private:
    double convert(double watts) const;
};

} // namespace Kestrune
