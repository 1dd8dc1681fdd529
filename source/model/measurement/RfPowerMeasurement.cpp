#include "measurement/RfPowerMeasurement.h"

#include "NumericUnit.h"
#include "calculations/MathCalculation.h"

#include <cmath>

namespace Kestrune {

MeasurementData RfPowerMeasurement::processMeasurement(double watts)
{
    MeasurementData data;
    data.rawPrimary = watts;
    data.values[MeasurementData::PRIMARY].setValue(convert(watts));
    // A block average left incomplete by another function must not hold back power readings.
    math()->setAddToQueue(true);
    return data;
}

double RfPowerMeasurement::convert(double watts) const
{
    if (!MeasurementStatus::isNotInfinite(watts))
        return watts;
    double const power = std::fabs(watts);
    double value = watts;
    switch (primaryUnitType()) {
    case DBM:
        value = NumericUnit::convertFromWatts(power, NumericUnit::DBM);
        break;
    case VOLTS_RMS:
        value = NumericUnit::convertFromWatts(power, NumericUnit::VOLTS_RMS);
        break;
    case VOLTS_PEAK_TO_PEAK:
        value = NumericUnit::convertFromWatts(power, NumericUnit::VOLTS_PEAK_TO_PEAK);
        break;
    case DBUV:
        value = NumericUnit::convertFromWatts(power, NumericUnit::DBUV);
        break;
    case WATTS:
        value = power;
        break;
    default:
        break;
    }
    // No power at all has no logarithm.
    if (!MeasurementStatus::isNotInfinite(value))
        return MeasurementStatus::scpiNan();
    return isRelative() ? value - referenceLevel() : value;
}

} // namespace Kestrune
