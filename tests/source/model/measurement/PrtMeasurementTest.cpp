#include "measurement/PrtMeasurement.h"

#include "calculations/MathCalculation.h"
#include "support/RecordingRemoteConditions.h"

#include <gtest/gtest.h>

using namespace Kestrune;

namespace {

constexpr double OVERLOAD = 9.9e37;
constexpr double NAN_READING = 9.91e37;

class PrtMeasurementTest : public ::testing::Test
{
protected:
    MathCalculation m_math;
    Testing::RecordingRemoteConditions m_conditions;
};

} // namespace

TEST_F(PrtMeasurementTest, TemperatureInEachUnit)
{
    struct Case
    {
        Measurement::UNIT_TYPE unit;
        double ohms;
        double expected;
    };
    Case const cases[] = {
        {Measurement::NATIVE_UNIT, 100.0, 0.0},
        {Measurement::CELSIUS, 138.5055, 100.0},
        {Measurement::KELVIN, 138.5055, 373.15},
        {Measurement::FAHRENHEIT, 138.5055, 212.0},
        {Measurement::CELSIUS, 18.5201, -200.0},
        {Measurement::FAHRENHEIT, 0.0, NAN_READING},
        {Measurement::KELVIN, -5.0, NAN_READING},
        {Measurement::FAHRENHEIT, NAN_READING, NAN_READING},
    };
    PrtMeasurement processor(&m_math);
    processor.setProbeResistance(100.0);
    for (Case const& c : cases) {
        processor.setPrimaryUnitType(c.unit);
        MeasurementData const data = processor.processMeasurement(c.ohms);
        EXPECT_NEAR(data.values[MeasurementData::PRIMARY].value(), c.expected, 1e-3) << c.ohms << " ohm";
        EXPECT_EQ(data.values[MeasurementData::SECONDARY].value(), c.ohms);
        EXPECT_EQ(data.rawPrimary, c.ohms);
    }
}

TEST_F(PrtMeasurementTest, OutsideTheScaleSetsTheQuestionableCondition)
{
    PrtMeasurement processor(&m_math);
    processor.setProbeResistance(100.0);
    processor.setPrimaryUnitType(Measurement::KELVIN);

    MeasurementData const cold = processor.processMeasurement(1e-6);
    EXPECT_TRUE(MeasurementStatus::isOverRange(cold.values[MeasurementData::PRIMARY].value()));
    EXPECT_EQ(cold.values[MeasurementData::SECONDARY].value(), 1e-6);
    ASSERT_EQ(m_conditions.questionableChanges(TEMPERATURE_OUT_OF_RANGE).size(), 1u);
    EXPECT_TRUE(m_conditions.questionableChanges(TEMPERATURE_OUT_OF_RANGE).back().second);

    processor.processMeasurement(100.0);
    ASSERT_EQ(m_conditions.questionableChanges(TEMPERATURE_OUT_OF_RANGE).size(), 2u);
    EXPECT_FALSE(m_conditions.questionableChanges(TEMPERATURE_OUT_OF_RANGE).back().second);

    MeasurementData const hot = processor.processMeasurement(1000.0);
    EXPECT_EQ(hot.values[MeasurementData::PRIMARY].value(), OVERLOAD);
    ASSERT_EQ(m_conditions.questionableChanges(TEMPERATURE_OUT_OF_RANGE).size(), 3u);
    EXPECT_TRUE(m_conditions.questionableChanges(TEMPERATURE_OUT_OF_RANGE).back().second);

    // An overloaded resistance passes as it is and tells nothing about the scale.
    MeasurementData const overload = processor.processMeasurement(OVERLOAD);
    EXPECT_EQ(overload.values[MeasurementData::PRIMARY].value(), OVERLOAD);
    EXPECT_EQ(m_conditions.questionableChanges(TEMPERATURE_OUT_OF_RANGE).size(), 3u);
}
