#include "measurement/AdjustMeasurement.h"

#include "calculations/MathCalculation.h"

namespace Kestrune {

MeasurementData AdjustMeasurement::queued(MeasurementData const& data)
{
    math()->setAddToQueue(true);
    return data;
}

MeasurementData AdjustMeasurement::processMeasurement(double value)
{
    MeasurementData data;
    data.rawPrimary = value;
    data.values[MeasurementData::PRIMARY].setValue(value);
    return queued(data);
}

MeasurementData AdjustMeasurement::processMeasurement(InGuardMessage::TIMESTAMPED_MEASUREMENT const& message)
{
    return queued(processTimestamped(message));
}

MeasurementData AdjustMeasurement::processMeasurement(InGuardMessage::EXTENDED_MEASUREMENT const& message)
{
    MeasurementData data;
    data.rawPrimary = message.rms;
    data.rawSecondary = message.frequency;
    data.values[MeasurementData::PRIMARY].setValue(message.rms);
    data.values[MeasurementData::SECONDARY].setValue(message.frequency);
    return queued(data);
}

MeasurementData AdjustMeasurement::processMeasurement(InGuardMessage::SCAN_MEASUREMENT const& message)
{
    return queued(processScan(message));
}

MeasurementData AdjustMeasurement::processMeasurement(InGuardMessage::EXTENDED_SCAN_MEASUREMENT const& message)
{
    return queued(processExtendedScan(message));
}

} // namespace Kestrune
