#include "measurement/ShuntMeasurement.h"

#include "MathHelpers.h"
#include "calculations/MathCalculation.h"

#include <cmath>

namespace Kestrune {

namespace {

constexpr double TWO_PI = 6.283185307179586;

bool isFinite(double value)
{
    return MeasurementStatus::isNotInfinite(value);
}

} // namespace

double ShuntMeasurement::loadedResistance(double resistance)
{
    return INPUT_RESISTANCE * resistance / (INPUT_RESISTANCE + resistance);
}

double ShuntMeasurement::loadedResistance() const
{
    return loadedResistance(shuntData().ResistanceValue);
}

double ShuntMeasurement::linearInterpolatedAcDcDifference(double frequency) const
{
    QVector<AcDcDifferenceInfo> const& points = shuntData().AcDcDifferences;
    const int n = points.size();
    if (n == 0)
        return 0.0;
    if (n == 1) {
        AcDcDifferenceInfo const& only = points.first();
        // The difference falls linearly to 0 at 0 Hz; a point at 0 Hz holds everywhere.
        if (only.Frequency < frequency || !(only.Frequency > 0.0))
            return only.AcDcDiff;
        return only.AcDcDiff * frequency / only.Frequency;
    }
    int i = n - 2;
    while (i > 0 && !(points.at(i).Frequency < frequency))
        --i;
    AcDcDifferenceInfo const& low = points.at(i);
    AcDcDifferenceInfo const& high = points.at(i + 1);
    const double width = high.Frequency - low.Frequency;
    // Two points of one frequency: the one on the reading's side.
    if (MathHelpers::approximatelyZero(width))
        return frequency < low.Frequency ? low.AcDcDiff : high.AcDcDiff;
    return low.AcDcDiff + (high.AcDcDiff - low.AcDcDiff) / width * (frequency - low.Frequency);
}

double ShuntMeasurement::calculatePowerUncertainty(double current)
{
    const double reference = shuntData().PowerRefLevel;
    if (MathHelpers::approximatelyZero(reference))
        return MeasurementStatus::scpiNan();
    const double ratio = current / reference;
    return std::fabs(shuntData().PowerCoefficient * (1.0 - ratio * ratio));
}

// ---------------------------------------------------------------- DC

double DciShuntMeasurement::calculateShuntCurrent(double voltage, double, bool isCorrectionApplied)
{
    const double r = isShuntCorrecting() && isCorrectionApplied ? loadedResistance() : shuntData().ResistanceValue;
    return MathHelpers::approximatelyZero(r) ? MeasurementStatus::scpiNan() : voltage / r;
}

MeasurementData DciShuntMeasurement::processMeasurement(double value)
{
    MeasurementData data;
    data.rawPrimary = value;
    const double current = isFinite(value) ? calculateShuntCurrent(value, 0.0, true) : value;
    data.values[MeasurementData::PRIMARY].setValue(math()->applyMath(current));
    data.values[MeasurementData::SECONDARY].setValue(calculateSecondaryMeasurement(value));
    return data;
}

MeasurementData DciShuntMeasurement::processMeasurement(InGuardMessage::TIMESTAMPED_MEASUREMENT const& message)
{
    return processTimestamped(message);
}

MeasurementData DciShuntMeasurement::processMeasurement(InGuardMessage::EXTENDED_MEASUREMENT const&)
{
    return MeasurementData();
}

MeasurementData DciShuntMeasurement::processMeasurement(InGuardMessage::SCAN_MEASUREMENT const& message)
{
    return processScan(message);
}

MeasurementData DciShuntMeasurement::processMeasurement(InGuardMessage::EXTENDED_SCAN_MEASUREMENT const&)
{
    return MeasurementData();
}

double DciShuntMeasurement::calculateSecondaryMeasurement(double value)
{
    switch (secondaryMethod()) {
    case RMS:
        return value;
    case POWER_UNCERTAINTY:
        return isFinite(value) ? calculatePowerUncertainty(calculateShuntCurrent(value, 0.0, true)) : value;
    default:
        return MeasurementStatus::scpiNan();
    }
}

// ---------------------------------------------------------------- AC

double AciShuntMeasurement::calculateShuntCurrent(double voltage, double frequency, bool isCorrectionApplied)
{
    // The input loading always counts in AC.
    const double rp = loadedResistance();
    if (MathHelpers::approximatelyZero(rp))
        return MeasurementStatus::scpiNan();
    const double susceptance = TWO_PI * frequency * INPUT_CAPACITANCE;
    double current = voltage * std::sqrt(1.0 / (rp * rp) + susceptance * susceptance);
    if (isShuntCorrecting() && isCorrectionApplied)
        current *= 1.0 + linearInterpolatedAcDcDifference(frequency) * DIFFERENCE_SCALE;
    return current;
}

double AciShuntMeasurement::currentOf(double voltage, double frequency)
{
    return isFinite(voltage) ? calculateShuntCurrent(voltage, frequency, true) : voltage;
}

MeasurementData AciShuntMeasurement::processMeasurement(double)
{
    return MeasurementData();
}

MeasurementData AciShuntMeasurement::processMeasurement(InGuardMessage::TIMESTAMPED_MEASUREMENT const&)
{
    return MeasurementData();
}

MeasurementData AciShuntMeasurement::processMeasurement(InGuardMessage::EXTENDED_MEASUREMENT const& message)
{
    MeasurementData data;
    data.rawPrimary = message.rms;
    data.rawSecondary = message.frequency;
    data.values[MeasurementData::PRIMARY].setValue(math()->applyMath(currentOf(message.rms, message.frequency)));
    data.values[MeasurementData::SECONDARY].setValue(calculateSecondaryMeasurement(message));
    return data;
}

MeasurementData AciShuntMeasurement::processMeasurement(InGuardMessage::SCAN_MEASUREMENT const&)
{
    return MeasurementData();
}

MeasurementData AciShuntMeasurement::processMeasurement(InGuardMessage::EXTENDED_SCAN_MEASUREMENT const& message)
{
    return processExtendedScan(message);
}

double AciShuntMeasurement::calculateSecondaryMeasurement(InGuardMessage::EXTENDED_MEASUREMENT const& m)
{
    const double f = m.frequency;
    const bool arePeaksFinite = isFinite(m.positivePeak) && isFinite(m.negativePeak);
    // The first reading that is not a number tells why there is none.
    const auto firstUnusable = [&]() {
        if (!isFinite(m.positivePeak))
            return m.positivePeak;
        return m.negativePeak;
    };
    switch (secondaryMethod()) {
    case FREQUENCY:
        return f;
    case PERIOD:
        return MeasurementStatus::isNotInfiniteOrZero(f) ? 1.0 / f : f;
    case CREST_FACTOR:
        if (arePeaksFinite && MeasurementStatus::isNotInfiniteOrZero(m.rms))
            return (currentOf(m.positivePeak, f) - currentOf(m.negativePeak, f)) * 0.5 / currentOf(m.rms, f);
        return arePeaksFinite ? currentOf(m.rms, f) : firstUnusable();
    case POSITIVE_PEAK:
        return currentOf(m.positivePeak, f);
    case NEGATIVE_PEAK:
        return currentOf(m.negativePeak, f);
    case PEAK_TO_PEAK:
        return arePeaksFinite ? currentOf(m.positivePeak - m.negativePeak, f) : firstUnusable();
    case SINE_PEAK_TO_PEAK:
        return currentOf(m.rms, f) * 2.828;
    case SQUARE_PEAK_TO_PEAK:
        return currentOf(m.rms, f) * 2.0;
    case TRIANGLE_PEAK_TO_PEAK:
        return currentOf(m.rms, f) * 3.464;
    case TRUNCATED_SINE_PEAK_TO_PEAK:
        return currentOf(m.rms, f) * 4.6188;
    case RMS:
        return m.rms;
    case POWER_UNCERTAINTY:
        // Without the AC-DC difference.
        return isFinite(m.rms) ? calculatePowerUncertainty(calculateShuntCurrent(m.rms, f, false)) : m.rms;
    case NO_SECONDARY:
        break;
    }
    return MeasurementStatus::scpiNan();
}

} // namespace Kestrune
