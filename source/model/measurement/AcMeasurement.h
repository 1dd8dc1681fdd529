#pragma once

#include "measurement/Measurement.h"

namespace Kestrune {

// Functions that read rms, frequency and both peaks at once: the primary value
// is the rms through the math chain, the secondary one is chosen by the
// secondary method. The single-value kinds give an empty record.
class AcMeasurement : public Measurement
{
public:
    using Measurement::Measurement;

    MeasurementData processMeasurement(double value) override;
    MeasurementData processMeasurement(InGuardMessage::TIMESTAMPED_MEASUREMENT const& message) override;
    MeasurementData processMeasurement(InGuardMessage::EXTENDED_MEASUREMENT const& message) override;
    MeasurementData processMeasurement(InGuardMessage::SCAN_MEASUREMENT const& message) override;
    MeasurementData processMeasurement(InGuardMessage::EXTENDED_SCAN_MEASUREMENT const& message) override;

    using Measurement::calculateSecondaryMeasurement;
    double calculateSecondaryMeasurement(InGuardMessage::EXTENDED_MEASUREMENT const& message) override;
};

class AcvMeasurement : public AcMeasurement
{
public:
    using AcMeasurement::AcMeasurement;
};

class AciMeasurement : public AcMeasurement
{
public:
    using AcMeasurement::AcMeasurement;
};

} // namespace Kestrune
