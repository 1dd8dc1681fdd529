#include "measurement/AcMeasurement.h"
#include "measurement/AdjustMeasurement.h"
#include "measurement/CounterMeasurement.h"
#include "measurement/DcMeasurement.h"
#include "measurement/RfPowerMeasurement.h"

#include "calculations/MathCalculation.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Kestrune;

namespace {

constexpr double OVERLOAD = 9.9e37;
constexpr double NAN_READING = 9.91e37;
constexpr quint32 TIME_WORD = 0x89ABCDEF;

InGuardMessage::EXTENDED_MEASUREMENT extended(double rms, double frequency, double positivePeak, double negativePeak)
{
    return {rms, frequency, positivePeak, negativePeak, TIME_WORD};
}

void expectEmpty(MeasurementData const& data, char const* what)
{
    EXPECT_EQ(data.rawPrimary, 0.0) << what;
    EXPECT_EQ(data.rawSecondary, 0.0) << what;
    for (MeasurementValue const& value : data.values) {
        EXPECT_FALSE(value.isSet()) << what;
        EXPECT_EQ(value.value(), NAN_READING) << what;
    }
    EXPECT_FALSE(data.timestamp.isSet()) << what;
}

class MeasurementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Doubling shows which values went through the math chain.
        m_math.setMathActivated(true);
        m_math.setScaling(2.0, 0.0, 1.0, true);
    }

    MathCalculation m_math;
};

} // namespace

TEST_F(MeasurementTest, SingleValueProcessorsRunTheMathChain)
{
    std::vector<std::unique_ptr<Measurement>> processors;
    processors.emplace_back(new DcvMeasurement(&m_math));
    processors.emplace_back(new DciMeasurement(&m_math));
    processors.emplace_back(new OhmsMeasurement(&m_math));
    processors.emplace_back(new CapacitanceMeasurement(&m_math));
    processors.emplace_back(new CounterMeasurement(&m_math));
    for (auto const& processor : processors) {
        MeasurementData const plain = processor->processMeasurement(1.5);
        EXPECT_EQ(plain.rawPrimary, 1.5);
        EXPECT_EQ(plain.values[MeasurementData::PRIMARY].value(), 3.0);
        EXPECT_FALSE(plain.values[MeasurementData::SECONDARY].isSet());
        EXPECT_FALSE(plain.timestamp.isSet());

        MeasurementData const stamped = processor->processMeasurement(InGuardMessage::TIMESTAMPED_MEASUREMENT{2.5, TIME_WORD});
        EXPECT_EQ(stamped.values[MeasurementData::PRIMARY].value(), 5.0);
        ASSERT_TRUE(stamped.timestamp.isSet());
        EXPECT_EQ(stamped.timestamp.timestamp(), TIME_WORD);

        MeasurementData const scan = processor->processMeasurement(InGuardMessage::SCAN_MEASUREMENT{1.0, -4.0, 7, 1, 2});
        EXPECT_EQ(scan.rawPrimary, -4.0);
        EXPECT_EQ(scan.values[MeasurementData::PRIMARY].value(), -8.0);
        EXPECT_EQ(scan.timestamp.timestamp(), 7u);

        expectEmpty(processor->processMeasurement(extended(1, 2, 3, 4)), "extended");
        expectEmpty(processor->processMeasurement(InGuardMessage::EXTENDED_SCAN_MEASUREMENT{{1, 2, 3, 4, 5, 6, 7, 8}, 9, 1, 2}),
            "extended scan");
    }
}

TEST_F(MeasurementTest, ScanCombination)
{
    struct Case
    {
        Measurement::SCAN_METHOD method;
        double front;
        double rear;
        double expected;
    };
    Case const cases[] = {
        {Measurement::LARGER_MAGNITUDE, 1.0, -2.0, -2.0},
        {Measurement::LARGER_MAGNITUDE, 3.0, -2.0, 3.0},
        {Measurement::LARGER_MAGNITUDE, 2.0, -2.0, -2.0},
        {Measurement::LARGER_MAGNITUDE, -1e40, 5.0, -OVERLOAD},
        {Measurement::DIFFERENCE, 5.0, 3.0, 2.0},
        {Measurement::DIFFERENCE, OVERLOAD, 3.0, OVERLOAD},
        {Measurement::RATIO, 6.0, 3.0, 2.0},
        {Measurement::RATIO, 6.0, 0.0, 6.0},
        {Measurement::RATIO, 1e39, 2.0, OVERLOAD},
        {Measurement::RELATIVE_DIFFERENCE, 6.0, 3.0, 1.0},
        {Measurement::RELATIVE_DIFFERENCE, 0.5, 0.0, 0.5},
        {Measurement::RELATIVE_DIFFERENCE, 0.5, NAN_READING, NAN_READING},
    };
    DcvMeasurement processor(&m_math);
    for (Case const& c : cases) {
        processor.setScanMethod(c.method);
        EXPECT_EQ(processor.scanResult(c.front, c.rear), c.expected)
            << "method " << int(c.method) << ": " << c.front << ", " << c.rear;
    }
}

TEST_F(MeasurementTest, AcSecondaryValues)
{
    struct Case
    {
        int method;
        InGuardMessage::EXTENDED_MEASUREMENT message;
        double expected;
    };
    auto const sine = extended(1.0, 50.0, 1.5, -1.4);
    Case const cases[] = {
        {Measurement::FREQUENCY, sine, 50.0},
        {Measurement::PERIOD, sine, 0.02},
        {Measurement::PERIOD, extended(1.0, 0.0, 1.5, -1.4), 0.0},
        {Measurement::CREST_FACTOR, sine, 1.45},
        {Measurement::CREST_FACTOR, extended(0.0, 50.0, 1.5, -1.4), 0.0},
        {Measurement::CREST_FACTOR, extended(1.0, 50.0, OVERLOAD, -1.4), OVERLOAD},
        {Measurement::CREST_FACTOR, extended(1.0, 50.0, 1.5, -OVERLOAD), -OVERLOAD},
        {Measurement::POSITIVE_PEAK, sine, 1.5},
        {Measurement::NEGATIVE_PEAK, sine, -1.4},
        {Measurement::PEAK_TO_PEAK, sine, 2.9},
        {Measurement::PEAK_TO_PEAK, extended(1.0, 50.0, 1.5, -OVERLOAD), -OVERLOAD},
        {Measurement::SINE_PEAK_TO_PEAK, sine, 2.828},
        {Measurement::SQUARE_PEAK_TO_PEAK, sine, 2.0},
        {Measurement::TRIANGLE_PEAK_TO_PEAK, sine, 3.464},
        {Measurement::TRUNCATED_SINE_PEAK_TO_PEAK, sine, 4.6188},
        {Measurement::RMS, sine, 1.0},
        {Measurement::POWER_UNCERTAINTY, sine, 0.0},
        {Measurement::NO_SECONDARY, sine, NAN_READING},
        {13, sine, NAN_READING},
    };
    AcvMeasurement processor(&m_math);
    for (Case const& c : cases) {
        processor.setSecondaryMethod(Measurement::SECONDARY_METHOD(c.method));
        MeasurementData const data = processor.processMeasurement(c.message);
        EXPECT_DOUBLE_EQ(data.values[MeasurementData::SECONDARY].value(), c.expected) << "method " << c.method;
        EXPECT_EQ(data.rawPrimary, c.message.rms);
        EXPECT_EQ(data.rawSecondary, c.message.frequency);
        EXPECT_EQ(data.values[MeasurementData::PRIMARY].value(), 2.0 * c.message.rms);
        EXPECT_FALSE(data.timestamp.isSet());
    }
}

TEST_F(MeasurementTest, AcReadingKinds)
{
    AciMeasurement processor(&m_math);
    processor.setSecondaryMethod(Measurement::NEGATIVE_PEAK);
    processor.setScanMethod(Measurement::DIFFERENCE);
    expectEmpty(processor.processMeasurement(1.0), "plain");
    expectEmpty(processor.processMeasurement(InGuardMessage::TIMESTAMPED_MEASUREMENT{1.0, 1}), "timestamped");
    expectEmpty(processor.processMeasurement(InGuardMessage::SCAN_MEASUREMENT{1.0, 2.0, 1, 1, 2}), "scan");

    // rms from e1 and e2, frequency from e3 and e6, positive peak e5, negative peak e4.
    InGuardMessage::EXTENDED_SCAN_MEASUREMENT const scan{{5.0, 2.0, 60.0, -7.0, 9.0, 10.0, 0.0, 0.0}, TIME_WORD, 1, 2};
    MeasurementData const data = processor.processMeasurement(scan);
    EXPECT_EQ(data.rawPrimary, 3.0);
    EXPECT_EQ(data.rawSecondary, 50.0);
    EXPECT_EQ(data.values[MeasurementData::PRIMARY].value(), 6.0);
    EXPECT_EQ(data.values[MeasurementData::SECONDARY].value(), -7.0);
    EXPECT_EQ(data.timestamp.timestamp(), TIME_WORD);
    processor.setSecondaryMethod(Measurement::POSITIVE_PEAK);
    EXPECT_EQ(processor.processMeasurement(scan).values[MeasurementData::SECONDARY].value(), 9.0);
}

TEST_F(MeasurementTest, CounterPeriod)
{
    m_math.setMathActivated(false);
    CounterMeasurement processor(&m_math);
    EXPECT_EQ(processor.processMeasurement(4.0).values[MeasurementData::PRIMARY].value(), 4.0);
    processor.setPrimaryUnitType(Measurement::SECONDS);
    EXPECT_EQ(processor.processMeasurement(4.0).values[MeasurementData::PRIMARY].value(), 0.25);
    MeasurementData const zero = processor.processMeasurement(0.0);
    EXPECT_EQ(zero.rawPrimary, 0.0);
    EXPECT_EQ(zero.values[MeasurementData::PRIMARY].value(), NAN_READING);
    EXPECT_EQ(processor.processMeasurement(OVERLOAD).values[MeasurementData::PRIMARY].value(), NAN_READING);
}

TEST_F(MeasurementTest, RfPowerUnits)
{
    struct Case
    {
        Measurement::UNIT_TYPE unit;
        bool isRelative;
        double reference;
        double watts;
        double expected;
    };
    Case const cases[] = {
        {Measurement::WATTS, false, 0.0, -0.001, 0.001},
        {Measurement::DBM, false, 0.0, -0.001, 0.0},
        {Measurement::DBM, true, 10.0, -0.001, -10.0},
        {Measurement::NATIVE_UNIT, false, 0.0, -0.001, -0.001},
        {Measurement::VOLTS_RMS, false, 0.0, 0.02, 1.0},
        {Measurement::VOLTS_PEAK_TO_PEAK, false, 0.0, 0.02, 2.8284271247461903},
        {Measurement::DBUV, false, 0.0, 0.02, 120.0},
        {Measurement::WATTS, true, 0.5, 2.0, 1.5},
        {Measurement::DBM, false, 0.0, 0.0, NAN_READING},
        {Measurement::DBM, true, 10.0, -OVERLOAD, -OVERLOAD},
    };
    RfPowerMeasurement processor(&m_math);
    for (Case const& c : cases) {
        processor.setPrimaryUnitType(c.unit);
        processor.setRelative(c.isRelative);
        processor.setReferenceLevel(c.reference);
        MeasurementData const data = processor.processMeasurement(c.watts);
        EXPECT_EQ(data.rawPrimary, c.watts);
        EXPECT_NEAR(data.values[MeasurementData::PRIMARY].value(), c.expected, 1e-9)
            << "unit " << int(c.unit) << ", " << c.watts << " W";
    }
}

TEST_F(MeasurementTest, RfPowerReadingsAreAlwaysQueued)
{
    m_math.setAveraging(MathCalculation::BLOCK_AVERAGING, 4);
    DcvMeasurement dcv(&m_math);
    dcv.processMeasurement(1.0);
    ASSERT_FALSE(m_math.addToQueue());

    RfPowerMeasurement processor(&m_math);
    processor.processMeasurement(1.0);
    EXPECT_TRUE(m_math.addToQueue());
    MeasurementData const stamped = processor.processMeasurement(InGuardMessage::TIMESTAMPED_MEASUREMENT{1.0, TIME_WORD});
    EXPECT_TRUE(m_math.addToQueue());
    EXPECT_EQ(stamped.timestamp.timestamp(), TIME_WORD);
}

TEST_F(MeasurementTest, AdjustmentTakesRawValuesAndIsAlwaysQueued)
{
    m_math.setAveraging(MathCalculation::BLOCK_AVERAGING, 4);
    DcvMeasurement dcv(&m_math);
    AdjustMeasurement processor(&m_math);

    dcv.processMeasurement(1.0);
    MeasurementData const plain = processor.processMeasurement(1.25);
    EXPECT_TRUE(m_math.addToQueue());
    EXPECT_EQ(plain.rawPrimary, 1.25);
    EXPECT_EQ(plain.values[MeasurementData::PRIMARY].value(), 1.25);

    dcv.processMeasurement(1.0);
    MeasurementData const ac = processor.processMeasurement(extended(1.0, 50.0, 1.5, -1.5));
    EXPECT_TRUE(m_math.addToQueue());
    EXPECT_EQ(ac.rawPrimary, 1.0);
    EXPECT_EQ(ac.rawSecondary, 50.0);
    EXPECT_EQ(ac.values[MeasurementData::PRIMARY].value(), 1.0);
    EXPECT_EQ(ac.values[MeasurementData::SECONDARY].value(), 50.0);

    dcv.processMeasurement(1.0);
    MeasurementData const stamped = processor.processMeasurement(InGuardMessage::TIMESTAMPED_MEASUREMENT{2.0, TIME_WORD});
    EXPECT_TRUE(m_math.addToQueue());
    EXPECT_EQ(stamped.values[MeasurementData::PRIMARY].value(), 2.0);
    EXPECT_EQ(stamped.timestamp.timestamp(), TIME_WORD);

    dcv.processMeasurement(1.0);
    MeasurementData const scan = processor.processMeasurement(InGuardMessage::SCAN_MEASUREMENT{3.0, 1.0, 5, 1, 2});
    EXPECT_TRUE(m_math.addToQueue());
    EXPECT_EQ(scan.values[MeasurementData::PRIMARY].value(), 3.0);

    dcv.processMeasurement(1.0);
    InGuardMessage::EXTENDED_SCAN_MEASUREMENT const extendedScan{{5.0, 2.0, 60.0, -7.0, 9.0, 10.0, 0.0, 0.0}, TIME_WORD, 1, 2};
    MeasurementData const both = processor.processMeasurement(extendedScan);
    EXPECT_TRUE(m_math.addToQueue());
    EXPECT_EQ(both.values[MeasurementData::PRIMARY].value(), 5.0);
    EXPECT_EQ(both.values[MeasurementData::SECONDARY].value(), 60.0);
    EXPECT_EQ(both.timestamp.timestamp(), TIME_WORD);
}
