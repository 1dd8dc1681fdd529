#include "measurement/Measurement.h"

#include "NumericUnit.h"

#include <cmath>

namespace Kestrune {

Measurement::Measurement(MathCalculation* math)
    : m_pMath(math)
{
}

Measurement::~Measurement() = default;

void Measurement::setSecondaryMethod(SECONDARY_METHOD method)
{
    m_secondaryMethod = method;
}

void Measurement::setScanMethod(SCAN_METHOD method)
{
    m_scanMethod = method;
}

void Measurement::setPrimaryUnitType(UNIT_TYPE unitType)
{
    m_primaryUnitType = unitType;
}

void Measurement::setReferenceLevel(double referenceLevel)
{
    m_referenceLevel = referenceLevel;
}

void Measurement::setRelative(bool isRelative)
{
    m_isRelative = isRelative;
}

void Measurement::setShuntData(ShuntData const& shunt)
{
    m_shunt = shunt;
}

void Measurement::setShuntCorrections(bool isCorrecting)
{
    m_isShuntCorrecting = isCorrecting;
}

void Measurement::setThermocoupleType(unsigned char type)
{
    m_thermocoupleType = type;
}

void Measurement::setProbeResistance(double resistance)
{
    m_probeResistance = resistance;
}

double Measurement::calculateSecondaryMeasurement(double value)
{
    return value;
}

double Measurement::calculateSecondaryMeasurement(InGuardMessage::EXTENDED_MEASUREMENT const& message)
{
    return message.frequency;
}

double Measurement::scanResult(double front, double rear)
{
    double const a = MeasurementStatus::toScpiDouble(front);
    double const b = MeasurementStatus::toScpiDouble(rear);
    bool const isDivisible = MeasurementStatus::isNotInfiniteOrZero(b) && MeasurementStatus::isNotInfinite(a);
    switch (m_scanMethod) {
    case DIFFERENCE:
        if (MeasurementStatus::isNotInfinite(a) && MeasurementStatus::isNotInfinite(b))
            return a - b;
        break;
    case RATIO:
        if (isDivisible)
            return a / b;
        break;
    case RELATIVE_DIFFERENCE:
        if (isDivisible)
            return (a - b) / b;
        break;
    case LARGER_MAGNITUDE:
        break;
    }
    // On equal magnitudes the rear reading.
    return std::fabs(a) > std::fabs(b) ? a : b;
}

double Measurement::fromCelsius(double celsius) const
{
    if (!MeasurementStatus::isNotInfinite(celsius))
        return celsius;
    switch (m_primaryUnitType) {
    case KELVIN:
        return NumericUnit::convertFromCelsius(celsius, NumericUnit::KELVIN);
    case FAHRENHEIT:
        return NumericUnit::convertFromCelsius(celsius, NumericUnit::FAHRENHEIT);
    default:
        return celsius;
    }
}

MeasurementData Measurement::processTimestamped(InGuardMessage::TIMESTAMPED_MEASUREMENT const& message)
{
    MeasurementData data = processMeasurement(message.reading);
    data.timestamp.setTimestamp(message.timeOffset);
    return data;
}

MeasurementData Measurement::processScan(InGuardMessage::SCAN_MEASUREMENT const& message)
{
    MeasurementData data = processMeasurement(scanResult(message.firstReading, message.secondReading));
    data.timestamp.setTimestamp(message.timeOffset);
    return data;
}

MeasurementData Measurement::processExtendedScan(InGuardMessage::EXTENDED_SCAN_MEASUREMENT const& message)
{
    InGuardMessage::EXTENDED_MEASUREMENT extended;
    extended.rms = scanResult(message.values[0], message.values[1]);
    extended.frequency = scanResult(message.values[2], message.values[5]);
    extended.positivePeak = message.values[4];
    extended.negativePeak = message.values[3];
    extended.timeOffset = message.timeOffset;
    MeasurementData data = processMeasurement(extended);
    data.timestamp.setTimestamp(message.timeOffset);
    return data;
}

MeasurementData SingleValueMeasurement::processMeasurement(InGuardMessage::TIMESTAMPED_MEASUREMENT const& message)
{
    return processTimestamped(message);
}

MeasurementData SingleValueMeasurement::processMeasurement(InGuardMessage::EXTENDED_MEASUREMENT const&)
{
    return MeasurementData();
}

MeasurementData SingleValueMeasurement::processMeasurement(InGuardMessage::SCAN_MEASUREMENT const& message)
{
    return processScan(message);
}

MeasurementData SingleValueMeasurement::processMeasurement(InGuardMessage::EXTENDED_SCAN_MEASUREMENT const&)
{
    return MeasurementData();
}

} // namespace Kestrune
