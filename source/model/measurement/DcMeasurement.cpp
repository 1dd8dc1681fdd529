#include "measurement/DcMeasurement.h"

#include "calculations/MathCalculation.h"

namespace Kestrune {

MeasurementData DcMeasurement::processMeasurement(double value)
{
    MeasurementData data;
    data.rawPrimary = value;
    data.values[MeasurementData::PRIMARY].setValue(math()->applyMath(value));
    return data;
}

} // namespace Kestrune
