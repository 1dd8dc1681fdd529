#pragma once

#include "measurement/Measurement.h"

namespace Kestrune {

// The external-shunt functions: the inguard reads the voltage across the
// shunt, and the current follows from the shunt's resistance, corrected for
// the loading of the meter's own input (10 MΩ parallel to 80 pF) and, in AC,
// for the shunt's AC-DC difference at the measured frequency.
class ShuntMeasurement : public Measurement
{
public:
    static constexpr double INPUT_RESISTANCE = 10e6;
    static constexpr double INPUT_CAPACITANCE = 8e-11;
    // AC-DC differences are held in µA/A.
    static constexpr double DIFFERENCE_SCALE = 1e-6;

    using Measurement::Measurement;

    // A shunt's resistance in parallel with the meter's input.
    static double loadedResistance(double resistance);

    // The difference in µA/A at a frequency, on the straight line through the
    // neighbouring points, extended beyond the first and the last.
    virtual double linearInterpolatedAcDcDifference(double frequency) const;
    virtual double calculatePowerUncertainty(double current);
    virtual double calculateShuntCurrent(double voltage, double frequency, bool isCorrectionApplied) = 0;
    // The current goes on the range the shunt's maximum current sets: the
    // inguard's range is that of the voltage across the shunt.
    bool isShownOnInguardRange() const override { return false; }

protected:
    // The selected shunt's, as above.
    double loadedResistance() const;
};

class DciShuntMeasurement : public ShuntMeasurement
{
public:
    using ShuntMeasurement::ShuntMeasurement;

    MeasurementData processMeasurement(double value) override;
    MeasurementData processMeasurement(InGuardMessage::TIMESTAMPED_MEASUREMENT const& message) override;
    MeasurementData processMeasurement(InGuardMessage::EXTENDED_MEASUREMENT const& message) override;
    MeasurementData processMeasurement(InGuardMessage::SCAN_MEASUREMENT const& message) override;
    MeasurementData processMeasurement(InGuardMessage::EXTENDED_SCAN_MEASUREMENT const& message) override;

    using Measurement::calculateSecondaryMeasurement;
    double calculateSecondaryMeasurement(double value) override;
    double calculateShuntCurrent(double voltage, double frequency, bool isCorrectionApplied) override;
};

class AciShuntMeasurement : public ShuntMeasurement
{
public:
    using ShuntMeasurement::ShuntMeasurement;

    MeasurementData processMeasurement(double value) override;
    MeasurementData processMeasurement(InGuardMessage::TIMESTAMPED_MEASUREMENT const& message) override;
    MeasurementData processMeasurement(InGuardMessage::EXTENDED_MEASUREMENT const& message) override;
    MeasurementData processMeasurement(InGuardMessage::SCAN_MEASUREMENT const& message) override;
    MeasurementData processMeasurement(InGuardMessage::EXTENDED_SCAN_MEASUREMENT const& message) override;

    using Measurement::calculateSecondaryMeasurement;
    double calculateSecondaryMeasurement(InGuardMessage::EXTENDED_MEASUREMENT const& message) override;
    double calculateShuntCurrent(double voltage, double frequency, bool isCorrectionApplied) override;

private:
    // The current of a finite voltage; a reserved reading stays as it is.
    double currentOf(double voltage, double frequency);
};

} // namespace Kestrune
