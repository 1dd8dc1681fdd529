#include "measurement/ThermocoupleMeasurement.h"

#include "calculations/MathCalculation.h"
#include "calculations/Thermocouple.h"

namespace Kestrune {

namespace {

struct Limits
{
    unsigned char type;
    double low;
    double high;
};

// Degrees C.
constexpr Limits LIMITS[] = {
    {'J', -210.1, 1200.1},
    {'R', -50.1, 1768.2},
    {'E', -270.1, 1000.1},
    {'N', -270.1, 1300.1},
    {'U', -200.1, 600.1},
    {'C', -0.1, 2315.1},
    {'L', -200.1, 900.1},
    {'T', -270.1, 400.1},
    {'B', -1.0, 1820.1},
    {'K', -270.1, 1300.1},
    {'S', -50.1, 1768.2},
};

Limits const* limitsOf(unsigned char type)
{
    for (Limits const& limits : LIMITS) {
        if (limits.type == type)
            return &limits;
    }
    return nullptr;
}

} // namespace

double ThermocoupleMeasurement::convertVoltageToCelsius(double volts, unsigned char type)
{
    double temperature = MeasurementStatus::scpiNan();
    if (!Quarl::thermocouple::temperatureFromVoltage(temperature, volts, type, 0, 0, 0, 0, 0, 0))
        return MeasurementStatus::scpiNan();
    Limits const* limits = limitsOf(type);
    if (limits == nullptr)
        return MeasurementStatus::scpiNan();
    if (temperature < limits->low)
        return -MeasurementStatus::scpiOverRange();
    if (temperature > limits->high)
        return MeasurementStatus::scpiOverRange();
    return temperature;
}

double ThermocoupleMeasurement::convertVoltageToTemperature(double volts, unsigned char type) const
{
    return fromCelsius(convertVoltageToCelsius(volts, type));
}

MeasurementData ThermocoupleMeasurement::processMeasurement(double volts)
{
    MeasurementData data;
    data.rawPrimary = volts;
    double const temperature =
        MeasurementStatus::isNotInfinite(volts) ? convertVoltageToTemperature(volts, thermocoupleType()) : volts;
    data.values[MeasurementData::PRIMARY].setValue(math()->applyMath(temperature));
    data.values[MeasurementData::SECONDARY].setValue(volts);
    return data;
}

} // namespace Kestrune
