#include "measurement/CounterMeasurement.h"

#include "calculations/MathCalculation.h"

namespace Kestrune {

MeasurementData CounterMeasurement::processMeasurement(double frequency)
{
    MeasurementData data;
    data.rawPrimary = frequency;
    double value = frequency;
    if (primaryUnitType() == SECONDS) {
        value = MeasurementStatus::isNotInfiniteOrZero(frequency) ? 1.0 / frequency : MeasurementStatus::scpiNan();
    }
    data.values[MeasurementData::PRIMARY].setValue(math()->applyMath(value));
    return data;
}

} // namespace Kestrune
