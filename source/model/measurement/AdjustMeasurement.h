#pragma once

#include "measurement/Measurement.h"

namespace Kestrune {

// Readings during adjustment: raw values, no conversion, no math, and every
// reading is queued whatever the math settings left behind.
class AdjustMeasurement : public Measurement
{
public:
    using Measurement::Measurement;

    MeasurementData processMeasurement(double value) override;
    MeasurementData processMeasurement(InGuardMessage::TIMESTAMPED_MEASUREMENT const& message) override;
    MeasurementData processMeasurement(InGuardMessage::EXTENDED_MEASUREMENT const& message) override;
    MeasurementData processMeasurement(InGuardMessage::SCAN_MEASUREMENT const& message) override;
    MeasurementData processMeasurement(InGuardMessage::EXTENDED_SCAN_MEASUREMENT const& message) override;

private:
    MeasurementData queued(MeasurementData const& data);
};

} // namespace Kestrune
