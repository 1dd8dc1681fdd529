#include "measurement/ThermocoupleMeasurement.h"

#include "calculations/MathCalculation.h"

#include <gtest/gtest.h>

using namespace Kestrune;

namespace {

constexpr double OVERLOAD = 9.9e37;
constexpr double NAN_READING = 9.91e37;

class ThermocoupleMeasurementTest : public ::testing::Test
{
protected:
    MathCalculation m_math;
};

} // namespace

TEST_F(ThermocoupleMeasurementTest, LimitsAndUnits)
{
    struct Case
    {
        unsigned char type;
        Measurement::UNIT_TYPE unit;
        double volts;
        double expected;
        double tolerance;
    };
    Case const cases[] = {
        {'K', Measurement::CELSIUS, 0.0, 0.0, 1e-6},
        {'K', Measurement::CELSIUS, 0.041276, 1000.0, 0.02},
        {'K', Measurement::KELVIN, 0.041276, 1273.15, 0.02},
        {'K', Measurement::FAHRENHEIT, 0.0, 32.0, 1e-6},
        // 1350 degrees C lies beyond the type K limit of 1300.1.
        {'K', Measurement::CELSIUS, 0.054138, OVERLOAD, 0.0},
        {'J', Measurement::CELSIUS, 0.042281, 750.0, 0.01},
        // Beyond the conversion's own range there is no temperature at all.
        {'T', Measurement::FAHRENHEIT, 0.030, NAN_READING, 0.0},
        {0, Measurement::CELSIUS, 0.001, NAN_READING, 0.0},
        {'K', Measurement::KELVIN, -OVERLOAD, -OVERLOAD, 0.0},
    };
    ThermocoupleMeasurement processor(&m_math);
    for (Case const& c : cases) {
        processor.setThermocoupleType(c.type);
        processor.setPrimaryUnitType(c.unit);
        MeasurementData const data = processor.processMeasurement(c.volts);
        EXPECT_NEAR(data.values[MeasurementData::PRIMARY].value(), c.expected, c.tolerance)
            << "type " << c.type << ", " << c.volts << " V";
        EXPECT_EQ(data.values[MeasurementData::SECONDARY].value(), c.volts);
        EXPECT_EQ(data.rawPrimary, c.volts);
    }
}
