#include "measurement/ShuntMeasurement.h"

#include "calculations/MathCalculation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kestrune;

namespace {

constexpr double OVERLOAD = 9.9e37;
constexpr double NAN_READING = 9.91e37;

ShuntData shuntOf(double ohms, QVector<AcDcDifferenceInfo> const& points = {})
{
    ShuntData shunt;
    shunt.ResistanceValue = ohms;
    shunt.AcDcDifferences = points;
    return shunt;
}

InGuardMessage::EXTENDED_MEASUREMENT extended(double rms, double frequency, double positivePeak = 0.5,
                                              double negativePeak = -0.5)
{
    return {rms, frequency, positivePeak, negativePeak, 0};
}

class ShuntMeasurementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (ShuntMeasurement* p : {static_cast<ShuntMeasurement*>(&m_dc), static_cast<ShuntMeasurement*>(&m_ac)}) {
            p->setShuntData(shuntOf(0.8));
            p->setShuntCorrections(true);
        }
    }

    MathCalculation m_math;
    DciShuntMeasurement m_dc{&m_math};
    AciShuntMeasurement m_ac{&m_math};
};

TEST_F(ShuntMeasurementTest, DcCurrentWithAndWithoutInputLoading)
{
    MeasurementData data = m_dc.processMeasurement(0.4);
    EXPECT_DOUBLE_EQ(data.rawPrimary, 0.4);
    EXPECT_NEAR(data.values[MeasurementData::PRIMARY].value(), 0.50000004, 1e-15);
    // Secondary method 0: the value is set, to the "no reading" value.
    EXPECT_TRUE(data.values[MeasurementData::SECONDARY].isSet());
    EXPECT_EQ(data.values[MeasurementData::SECONDARY].value(), NAN_READING);

    m_dc.setShuntCorrections(false);
    EXPECT_DOUBLE_EQ(m_dc.processMeasurement(0.4).values[MeasurementData::PRIMARY].value(), 0.5);
    EXPECT_EQ(m_dc.processMeasurement(OVERLOAD).values[MeasurementData::PRIMARY].value(), OVERLOAD);

    m_dc.setShuntData(shuntOf(0.0));
    m_dc.setSecondaryMethod(Measurement::POWER_UNCERTAINTY);
    data = m_dc.processMeasurement(0.4);
    EXPECT_EQ(data.values[MeasurementData::PRIMARY].value(), NAN_READING);
    EXPECT_EQ(data.values[MeasurementData::SECONDARY].value(), NAN_READING);
}

TEST_F(ShuntMeasurementTest, DcSecondaryIsTheShuntVoltageOrThePowerUncertainty)
{
    ShuntData shunt = shuntOf(0.8);
    shunt.PowerRefLevel = 1.0;
    shunt.PowerCoefficient = 40.0;
    m_dc.setShuntData(shunt);
    m_dc.setShuntCorrections(false);
    m_dc.setSecondaryMethod(Measurement::RMS);
    EXPECT_DOUBLE_EQ(m_dc.processMeasurement(0.4).values[MeasurementData::SECONDARY].value(), 0.4);
    m_dc.setSecondaryMethod(Measurement::POWER_UNCERTAINTY);
    // 40 x |1 - 0.5²| = 30.
    EXPECT_DOUBLE_EQ(m_dc.processMeasurement(0.4).values[MeasurementData::SECONDARY].value(), 30.0);
    m_dc.setSecondaryMethod(Measurement::FREQUENCY);
    EXPECT_EQ(m_dc.processMeasurement(0.4).values[MeasurementData::SECONDARY].value(), NAN_READING);

    shunt.PowerRefLevel = 0.0;
    m_dc.setShuntData(shunt);
    EXPECT_EQ(m_dc.calculatePowerUncertainty(0.5), NAN_READING);
    EXPECT_FALSE(m_dc.processMeasurement(extended(0.4, 1e3)).values[MeasurementData::PRIMARY].isSet());
}

TEST_F(ShuntMeasurementTest, AcCurrentAlwaysIncludesTheInputLoading)
{
    m_ac.setShuntCorrections(false);
    struct Case
    {
        double hertz;
        double amperes;
        double tolerance;
    };
    const Case cases[] = {{0.0, 0.50000004, 1e-15}, {1e3, 0.50000004, 1e-12}, {1e6, 0.5000000804, 5e-11}};
    for (Case const& c : cases) {
        const MeasurementData data = m_ac.processMeasurement(extended(0.4, c.hertz));
        EXPECT_NEAR(data.values[MeasurementData::PRIMARY].value(), c.amperes, c.tolerance) << c.hertz;
        EXPECT_DOUBLE_EQ(data.rawSecondary, c.hertz);
        EXPECT_FALSE(data.timestamp.isSet());
    }
    // No points: corrections change nothing.
    m_ac.setShuntCorrections(true);
    EXPECT_NEAR(m_ac.processMeasurement(extended(0.4, 1e3)).values[MeasurementData::PRIMARY].value(), 0.50000004,
                1e-12);
    EXPECT_EQ(m_ac.processMeasurement(extended(OVERLOAD, 1e3)).values[MeasurementData::PRIMARY].value(), OVERLOAD);
    m_ac.setShuntData(shuntOf(0.0));
    EXPECT_EQ(m_ac.processMeasurement(extended(0.4, 1e3)).values[MeasurementData::PRIMARY].value(), NAN_READING);
    EXPECT_FALSE(m_ac.processMeasurement(0.4).values[MeasurementData::PRIMARY].isSet());
}

TEST_F(ShuntMeasurementTest, AcDcDifferenceIsInterpolatedBetweenPoints)
{
    struct Case
    {
        char const* name;
        QVector<AcDcDifferenceInfo> points;
        double hertz;
        double difference;
    };
    const QVector<AcDcDifferenceInfo> three{{1e3, 10.0}, {1e4, 20.0}, {1e5, 50.0}};
    const Case cases[] = {
        {"none", {}, 5e3, 0.0},
        {"between the first two", three, 5.5e3, 15.0},
        {"between the last two", three, 5.5e4, 35.0},
        {"above the last", three, 2e5, 20.0 + 30.0 * 190000.0 / 90000.0},
        {"below the first", three, 500.0, 10.0 - 10.0 * 500.0 / 9000.0},
        {"one point, below it", {{1e4, 20.0}}, 5e3, 10.0},
        {"one point, at it", {{1e4, 20.0}}, 1e4, 20.0},
        {"one point, above it", {{1e4, 20.0}}, 5e4, 20.0},
        {"one point at 0 Hz", {{0.0, 20.0}}, 0.0, 20.0},
        {"equal frequencies, above", {{1e3, 10.0}, {1e3, 30.0}}, 2e3, 30.0},
        {"equal frequencies, below", {{1e3, 10.0}, {1e3, 30.0}}, 500.0, 10.0},
        {"equal frequencies inside", {{1e3, 10.0}, {1e4, 20.0}, {1e4, 40.0}, {1e5, 50.0}}, 5e4, 40.0 + 10.0 * 4.0 / 9.0},
    };
    for (Case const& c : cases) {
        m_ac.setShuntData(shuntOf(0.8, c.points));
        EXPECT_NEAR(m_ac.linearInterpolatedAcDcDifference(c.hertz), c.difference, 1e-9) << c.name;
    }

    // The difference scales the corrected current.
    m_ac.setShuntData(shuntOf(0.8, three));
    const double plain = m_ac.calculateShuntCurrent(0.4, 1e4, false);
    EXPECT_DOUBLE_EQ(m_ac.calculateShuntCurrent(0.4, 1e4, true), plain * (1.0 + 20e-6));
    m_ac.setShuntCorrections(false);
    EXPECT_DOUBLE_EQ(m_ac.calculateShuntCurrent(0.4, 1e4, true), plain);
}

TEST_F(ShuntMeasurementTest, AcSecondaryReadings)
{
    ShuntData shunt = shuntOf(0.8, {{1e3, 100.0}});
    shunt.PowerRefLevel = 1.0;
    shunt.PowerCoefficient = 40.0;
    m_ac.setShuntData(shunt);
    const auto current = [&](double volts) { return m_ac.calculateShuntCurrent(volts, 1e3, true); };
    const InGuardMessage::EXTENDED_MEASUREMENT m = extended(0.4, 1e3, 0.6, -0.5);
    const double unloaded = m_ac.calculateShuntCurrent(0.4, 1e3, false);
    struct Case
    {
        Measurement::SECONDARY_METHOD method;
        double expected;
    };
    const Case cases[] = {
        {Measurement::FREQUENCY, 1e3},
        {Measurement::PERIOD, 1e-3},
        {Measurement::CREST_FACTOR, (current(0.6) - current(-0.5)) * 0.5 / current(0.4)},
        {Measurement::POSITIVE_PEAK, current(0.6)},
        {Measurement::NEGATIVE_PEAK, current(-0.5)},
        {Measurement::PEAK_TO_PEAK, current(1.1)},
        {Measurement::SINE_PEAK_TO_PEAK, current(0.4) * 2.828},
        {Measurement::SQUARE_PEAK_TO_PEAK, current(0.4) * 2.0},
        {Measurement::TRIANGLE_PEAK_TO_PEAK, current(0.4) * 3.464},
        {Measurement::TRUNCATED_SINE_PEAK_TO_PEAK, current(0.4) * 4.6188},
        {Measurement::RMS, 0.4},
        {Measurement::POWER_UNCERTAINTY, std::fabs(40.0 * (1.0 - unloaded * unloaded))},
        {Measurement::NO_SECONDARY, NAN_READING},
    };
    for (Case const& c : cases) {
        m_ac.setSecondaryMethod(c.method);
        EXPECT_DOUBLE_EQ(m_ac.processMeasurement(m).values[MeasurementData::SECONDARY].value(), c.expected)
            << int(c.method);
    }
    // A peak that is no number stays the reserved value it is.
    m_ac.setSecondaryMethod(Measurement::PEAK_TO_PEAK);
    EXPECT_EQ(m_ac.calculateSecondaryMeasurement(extended(0.4, 1e3, OVERLOAD, -0.5)), OVERLOAD);
    m_ac.setSecondaryMethod(Measurement::CREST_FACTOR);
    EXPECT_EQ(m_ac.calculateSecondaryMeasurement(extended(0.4, 1e3, 0.6, -OVERLOAD)), -OVERLOAD);
    m_ac.setSecondaryMethod(Measurement::PERIOD);
    EXPECT_EQ(m_ac.calculateSecondaryMeasurement(extended(0.4, 0.0)), 0.0);
}

TEST_F(ShuntMeasurementTest, AcScanCombinesFrontAndRear)
{
    InGuardMessage::EXTENDED_SCAN_MEASUREMENT scan{};
    scan.values[0] = 0.4;
    scan.values[1] = 0.1;
    scan.values[2] = 1e3;
    scan.values[5] = 10.0;
    scan.timeOffset = 42;
    m_ac.setShuntCorrections(false);
    const MeasurementData data = m_ac.processMeasurement(scan);
    EXPECT_NEAR(data.values[MeasurementData::PRIMARY].value(), 0.50000004, 1e-12);
    EXPECT_TRUE(data.timestamp.isSet());
    EXPECT_EQ(data.timestamp.timestamp(), 42u);
}

} // namespace
