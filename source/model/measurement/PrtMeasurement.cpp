#include "measurement/PrtMeasurement.h"

#include "ViewHooks.h"
#include "calculations/MathCalculation.h"
#include "calculations/Prt.h"

namespace Kestrune {

namespace {

// IEC 60751 coefficients.
constexpr double CVD_A = 3.9083e-3;
constexpr double CVD_B = -5.775e-7;
constexpr double CVD_C = -4.183e-12;

constexpr double ABSOLUTE_ZERO = -273.15;
constexpr double HIGHEST_TEMPERATURE = 9999.9;

} // namespace

double PrtMeasurement::convertResistanceToTemperature(double ohms) const
{
    if (!(MeasurementStatus::isNotInfinite(ohms) && ohms > 0.0))
        return MeasurementStatus::scpiNan();
    double temperature = MeasurementStatus::scpiNan();
    Quarl::prt::temperatureFromResistance(temperature, ohms, probeResistance(), CVD_A, CVD_B, CVD_C);
    if (temperature < ABSOLUTE_ZERO)
        return -MeasurementStatus::scpiOverRange();
    if (temperature > HIGHEST_TEMPERATURE)
        return MeasurementStatus::scpiOverRange();
    return temperature;
}

MeasurementData PrtMeasurement::processMeasurement(double ohms)
{
    MeasurementData data;
    data.rawPrimary = ohms;
    double temperature = ohms;
    if (!MeasurementStatus::isOverRange(ohms)) {
        temperature = convertResistanceToTemperature(ohms);
        bool const isOutOfRange = MeasurementStatus::isOverRange(temperature);
        if (!isOutOfRange)
            temperature = fromCelsius(temperature);
        ViewHooks::notifyQuestionableCondition(TEMPERATURE_OUT_OF_RANGE, isOutOfRange);
    }
    data.values[MeasurementData::PRIMARY].setValue(math()->applyMath(temperature));
    data.values[MeasurementData::SECONDARY].setValue(ohms);
    return data;
}

} // namespace Kestrune
