#pragma once

#include "measurement/Measurement.h"

namespace Kestrune {

// Functions whose reading goes through the math chain unchanged.
class DcMeasurement : public SingleValueMeasurement
{
public:
    using SingleValueMeasurement::SingleValueMeasurement;
    using SingleValueMeasurement::processMeasurement;

    MeasurementData processMeasurement(double value) override;
};

class DcvMeasurement : public DcMeasurement
{
public:
    using DcMeasurement::DcMeasurement;
};

class DciMeasurement : public DcMeasurement
{
public:
    using DcMeasurement::DcMeasurement;
};

class OhmsMeasurement : public DcMeasurement
{
public:
    using DcMeasurement::DcMeasurement;
};

class CapacitanceMeasurement : public DcMeasurement
{
public:
    using DcMeasurement::DcMeasurement;
};

} // namespace Kestrune
