#include "measurement/AcMeasurement.h"

#include "calculations/MathCalculation.h"

namespace Kestrune {

namespace {

bool isFinite(double value)
{
    return MeasurementStatus::isNotInfinite(value);
}

// Peak-to-peak of a waveform of known shape estimated from its rms value.
double estimatedPeakToPeak(Measurement::SECONDARY_METHOD method, double rms)
{
    struct Shape
    {
        Measurement::SECONDARY_METHOD method;
        double peakToPeakPerRms;
    };
    static constexpr Shape SHAPES[] = {
        {Measurement::SINE_PEAK_TO_PEAK, 2.828},
        {Measurement::SQUARE_PEAK_TO_PEAK, 2.0},
        {Measurement::TRIANGLE_PEAK_TO_PEAK, 3.464},
        {Measurement::TRUNCATED_SINE_PEAK_TO_PEAK, 4.6188},
    };
    for (Shape const& shape : SHAPES) {
        if (shape.method == method)
            return rms * shape.peakToPeakPerRms;
    }
    return MeasurementStatus::scpiNan();
}

double crestFactor(InGuardMessage::EXTENDED_MEASUREMENT const& m)
{
    if (isFinite(m.positivePeak) && isFinite(m.negativePeak) && MeasurementStatus::isNotInfiniteOrZero(m.rms))
        return (m.positivePeak - m.negativePeak) * 0.5 / m.rms;
    // The first reading that is not a number tells why there is none.
    if (!isFinite(m.positivePeak))
        return m.positivePeak;
    if (!isFinite(m.negativePeak))
        return m.negativePeak;
    return m.rms;
}

double peakToPeak(InGuardMessage::EXTENDED_MEASUREMENT const& m)
{
    if (isFinite(m.positivePeak) && isFinite(m.negativePeak))
        return m.positivePeak - m.negativePeak;
    return isFinite(m.positivePeak) ? m.negativePeak : m.positivePeak;
}

} // namespace

MeasurementData AcMeasurement::processMeasurement(double)
{
    return MeasurementData();
}

MeasurementData AcMeasurement::processMeasurement(InGuardMessage::TIMESTAMPED_MEASUREMENT const&)
{
    return MeasurementData();
}

MeasurementData AcMeasurement::processMeasurement(InGuardMessage::EXTENDED_MEASUREMENT const& message)
{
    MeasurementData data;
    data.rawPrimary = message.rms;
    data.rawSecondary = message.frequency;
    data.values[MeasurementData::PRIMARY].setValue(math()->applyMath(message.rms));
    data.values[MeasurementData::SECONDARY].setValue(calculateSecondaryMeasurement(message));
    return data;
}

MeasurementData AcMeasurement::processMeasurement(InGuardMessage::SCAN_MEASUREMENT const&)
{
    return MeasurementData();
}

MeasurementData AcMeasurement::processMeasurement(InGuardMessage::EXTENDED_SCAN_MEASUREMENT const& message)
{
    return processExtendedScan(message);
}

double AcMeasurement::calculateSecondaryMeasurement(InGuardMessage::EXTENDED_MEASUREMENT const& message)
{
    switch (secondaryMethod()) {
    case FREQUENCY:
        return message.frequency;
    case PERIOD:
        return MeasurementStatus::isNotInfiniteOrZero(message.frequency) ? 1.0 / message.frequency : message.frequency;
    case CREST_FACTOR:
        return crestFactor(message);
    case POSITIVE_PEAK:
        return message.positivePeak;
    case NEGATIVE_PEAK:
        return message.negativePeak;
    case PEAK_TO_PEAK:
        return peakToPeak(message);
    case SINE_PEAK_TO_PEAK:
    case SQUARE_PEAK_TO_PEAK:
    case TRIANGLE_PEAK_TO_PEAK:
    case TRUNCATED_SINE_PEAK_TO_PEAK:
        return estimatedPeakToPeak(secondaryMethod(), message.rms);
    case RMS:
        return message.rms;
    case POWER_UNCERTAINTY:
        return 0.0;
    case NO_SECONDARY:
        break;
    }
    return MeasurementStatus::scpiNan();
}

} // namespace Kestrune
