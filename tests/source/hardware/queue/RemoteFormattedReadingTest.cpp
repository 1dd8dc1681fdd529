#include "queue/RemoteFormattedReading.h"

#include "calculations/MathCalculation.h"
#include "primary/ranges/DevorizeRanges.h"
#include "primary/ranges/RangeFactories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using namespace Kestrune;

namespace {

Resolution resolutionOf(DevorizeRanges* (*factory)())
{
    std::unique_ptr<DevorizeRanges> pRanges(factory());
    pRanges->initialize(false);
    return pRanges->resolution();
}

} // namespace

class RemoteFormattedReadingTest : public testing::Test
{
protected:
    MathCalculation math;
    RemoteFormattedReading reading{&math};
};

TEST_F(RemoteFormattedReadingTest, BinaryScaleMapsFullScaleToTheLargestItem)
{
    reading.setResolution(Resolution(6, NumericUnit::NO_PREFIX, 2.02));
    struct Case
    {
        RemotePorts::DATA_FORMAT format;
        unsigned itemSize;
        double largest;
    };
    const Case cases[] = {
        {RemotePorts::FORMAT_PACKED_16, 2, 32767.0},
        {RemotePorts::FORMAT_PACKED_32, 4, 2147483647.0},
        {RemotePorts::FORMAT_REAL_32, 4, 3.4028234e38},
        {RemotePorts::FORMAT_REAL_64, 8, 1.7976931348623157e308},
    };
    for (Case const& c : cases) {
        reading.setBinaryScalingFromFormat(c.format, true);
        const RemoteFormattedReading::BINARY_SCALING scaling = reading.binaryScaling();
        EXPECT_EQ(scaling.binaryItemSize, c.itemSize);
        EXPECT_EQ(scaling.binaryScale, 2.02 / c.largest);
        EXPECT_TRUE(scaling.littleEndian);
        uint8_t out[8];
        unsigned length = 0;
        reading.toBinary(2.02, 0, out, length);
        EXPECT_EQ(length, c.itemSize);
    }
    // Text keeps the last binary scaling.
    reading.setBinaryScalingFromFormat(RemotePorts::FORMAT_ASCII, false);
    EXPECT_EQ(reading.binaryScaling().binaryItemSize, 8u);
}

TEST_F(RemoteFormattedReadingTest, DirectTransferScalesByTheRunsFactor)
{
    reading.setScalingFactor(1e-6);
    reading.setDirectBinaryTransfer(true);
    EXPECT_EQ(reading.savedBinaryScale(), 1e-6);
    reading.setScalingFactor(2e-6);
    EXPECT_EQ(reading.savedBinaryScale(), 2e-6);
    reading.setBinaryScalingFromFormat(RemotePorts::FORMAT_PACKED_32, false);
    EXPECT_EQ(reading.binaryScaling().binaryScale, 2e-6);
    EXPECT_TRUE(reading.binaryScaling().directBinaryTransfer);
}

TEST_F(RemoteFormattedReadingTest, SourcesPickTheirResolution)
{
    reading.setDisplayRanges(dcvRangeFactory(), acvRangeFactory());
    reading.setResolutionFromSource(5);
    EXPECT_EQ(reading.resolution().decimalPlaces(), 8);
    EXPECT_EQ(reading.resolution().unitPrefix(), NumericUnit::NO_PREFIX);
    EXPECT_EQ(reading.toNR3(0.5), "+5.0000000E-1");

    reading.setResolutionFromSource(2);
    EXPECT_NE(reading.activeRanges(), nullptr);
    EXPECT_EQ(reading.resolution().decimalPlaces(), reading.secondaryResolution().decimalPlaces());
    reading.setResolutionFromSource(1);
    EXPECT_EQ(reading.resolution().decimalPlaces(), reading.primaryResolution().decimalPlaces());
    EXPECT_EQ(reading.resolution().fullScaleLimit(), reading.primaryResolution().fullScaleLimit());
}

TEST_F(RemoteFormattedReadingTest, UnitConversionPicksTheMathRanges)
{
    reading.setPrimaryDisplayRange(dcvRangeFactory());
    math.setUnitConversionActivated(true);
    math.setReferenceType(MathCalculation::PERCENT);
    reading.setResolutionFromSource(1);
    EXPECT_EQ(reading.resolution().decimalPlaces(), resolutionOf(mathPercentageRangeFactory).decimalPlaces());
    math.setReferenceType(MathCalculation::DB_UNITY);
    reading.setResolutionFromSource(1);
    EXPECT_EQ(reading.resolution().decimalPlaces(), resolutionOf(mathDbRangeFactory).decimalPlaces());
}

TEST_F(RemoteFormattedReadingTest, WithoutRangesTheDefaultResolutionHolds)
{
    reading.setResolutionFromSource(1);
    EXPECT_EQ(reading.resolution().decimalPlaces(), 5);
    EXPECT_EQ(reading.toNR3(1.0), "+1.00000E+0");
    EXPECT_EQ(reading.toNR3(-9.9e37), "-9.90E+37");
}

namespace {

// An item of the given format, most significant byte first, as a number.
double decodeItem(RemotePorts::DATA_FORMAT format, uint8_t const* item, unsigned length)
{
    std::uint64_t bits = 0;
    for (unsigned byte = 0; byte < length; ++byte)
        bits = bits << 8 | item[byte];
    switch (format) {
    case RemotePorts::FORMAT_REAL_32: {
        const std::uint32_t narrow = std::uint32_t(bits);
        float value = 0.0f;
        std::memcpy(&value, &narrow, sizeof value);
        return value;
    }
    case RemotePorts::FORMAT_REAL_64: {
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    default: {
        // Sign-extended from the item's width.
        const unsigned shift = 64 - 8 * length;
        return double(std::int64_t(bits << shift) >> shift);
    }
    }
}

} // namespace

// A shunt's current is shown on the row of the shunt's largest current, while
// the voltage range it is measured on can give more (here 20.2 V across
// 0.8 ohm): every format carries such a reading as its text does, not as the
// overload item, over the scale reported before the first reading.
TEST_F(RemoteFormattedReadingTest, ItemsCarryAReadingBeyondItsRowAsItsText)
{
    DevorizeRanges* pShunt = dciShuntRangeFactory();
    pShunt->initialize(false);
    const uint8_t row = pShunt->findDevorizeIndex(1.0);
    pShunt->setDevorizeIndex(row);
    pShunt->setReadingReach(20.2 / 0.8);
    reading.setPrimaryDisplayRange(pShunt);
    reading.setResolutionFromSource(1);
    const RemotePorts::DATA_FORMAT formats[] = {RemotePorts::FORMAT_PACKED_16, RemotePorts::FORMAT_PACKED_32,
        RemotePorts::FORMAT_REAL_32, RemotePorts::FORMAT_REAL_64};
    for (const double value : {6.875001, -6.875001, 1.5, 19.9, -20.2 / 0.8}) {
        const std::string text = reading.toNR3(value, row);
        for (const RemotePorts::DATA_FORMAT format : formats) {
            SCOPED_TRACE(text + ", format " + std::to_string(format));
            reading.setBinaryScalingFromFormat(format, false);
            reading.scaleItemsOfConfiguration();
            const double scale = reading.binaryScaling().binaryScale;
            uint8_t item[8];
            unsigned length = 0;
            reading.toBinary(value, row, item, length);
            EXPECT_EQ(reading.binaryScaling().binaryScale, scale);
            // The text is rounded to its last digit (of 1e-6 A), an integer
            // item to its step, a single-precision one to its 24 bits.
            const double tolerance = std::max({scale, 0.5e-6, std::fabs(value) * 1e-7});
            EXPECT_NEAR(decodeItem(format, item, length) * scale, std::stod(text), tolerance);
        }
        EXPECT_EQ(reading.toNR3(value, row), text);
    }
}

// The scale a client learns before the first reading of a configuration is
// the one every item of that configuration goes over: the counter's readings,
// whose rows follow their values, a shunt's current beyond its row, and
// statistics and averaging results, which go over the math range that holds
// the function's full scale.
TEST_F(RemoteFormattedReadingTest, TheScaleBeforeTheFirstReadingIsThatOfTheItems)
{
    // The shunt's current shows on its 20.2 A row, and its voltage range
    // lets up to 202 A through it.
    const struct {
        const char* name;
        DevorizeRanges* (*factory)();
        bool isMath;
        double reach;
        double values[3];
    } cases[] = {
        {"frequency", frequencyRangeFactory, false, 0.0, {5.5, 0.5, 5.5e6}},
        {"period", periodRangeFactory, false, 0.0, {0.18, 1.1e-6, 0.9}},
        {"dc volts", dcvRangeFactory, false, 0.0, {5.5, -1.25, 19.9}},
        {"dc volts, statistics", dcvRangeFactory, true, 0.0, {5.5, -1.25, 19.9}},
        {"frequency, statistics", frequencyRangeFactory, true, 0.0, {5.5, 0.5, 1.1}},
        {"shunt current", dciShuntRangeFactory, false, 202.0, {55.0, -150.0, 0.5}},
        {"shunt current, statistics", dciShuntRangeFactory, true, 202.0, {55.0, -150.0, 0.5}},
    };
    for (const auto& c : cases) {
        math.setMathActivated(c.isMath);
        DevorizeRanges* pRanges = c.factory();
        pRanges->initialize(false);
        pRanges->setDevorizeIndex(pRanges->findDevorizeIndex(10.0));
        pRanges->setReadingReach(c.reach);
        reading.setPrimaryDisplayRange(pRanges);
        reading.setResolutionFromSource(1);
        for (const RemotePorts::DATA_FORMAT format : {RemotePorts::FORMAT_PACKED_16, RemotePorts::FORMAT_PACKED_32}) {
            reading.setBinaryScalingFromFormat(format, false);
            reading.scaleItemsOfConfiguration();
            const double scale = reading.binaryScaling().binaryScale;
            for (const double value : c.values) {
                SCOPED_TRACE(std::string(c.name) + ", format " + std::to_string(format) + ", " + std::to_string(value));
                uint8_t item[8];
                unsigned length = 0;
                reading.toBinary(value, reading.primaryRowFor(value), item, length);
                EXPECT_EQ(reading.binaryScaling().binaryScale, scale);
                EXPECT_NEAR(decodeItem(format, item, length) * scale, value, scale);
            }
        }
    }
}

// Every math result of a configuration goes over the one math range the
// scale asked before its first reading names, whatever its value: a factor
// or divisor, an offset, percent and decibels of readings anywhere within the
// 10 V range's full scale, down to one step of its resolution.
TEST_F(RemoteFormattedReadingTest, MathResultsGoOverTheScaleAskedBeforeTheFirst)
{
    const struct {
        const char* name;
        double m, c, z;
        bool isNormalized;
        MathCalculation::REFERENCE_TYPE reference;
    } maths[] = {
        {"statistics", 1.0, 0.0, 1.0, false, MathCalculation::NO_REFERENCE},
        {"factor", 2.0, 0.0, 1.0, true, MathCalculation::NO_REFERENCE},
        {"factor and divisor", 2.0, 0.0, 1e-3, true, MathCalculation::NO_REFERENCE},
        {"offset", 1.0, -15.0, 1.0, false, MathCalculation::NO_REFERENCE},
        {"percent", 1.0, 10.0, 10.0, true, MathCalculation::PERCENT},
        {"dBm into 50 ohm", 1.0, 0.0, 1.0, false, MathCalculation::DBM_50_OHM},
        {"dBm into 600 ohm", 1.0, 0.0, 1.0, false, MathCalculation::DBM_600_OHM},
        {"dB", 1.0, 0.0, 1.0, false, MathCalculation::DB_UNITY},
        {"dB of a factor", 1e-3, 0.0, 1.0, true, MathCalculation::DB_UNITY},
    };
    DevorizeRanges* pDcv = dcvRangeFactory();
    pDcv->setDevorizeIndex(pDcv->findDevorizeIndex(10.0));
    reading.setPrimaryDisplayRange(pDcv);
    reading.setResolutionFromSource(1);
    const uint8_t row = reading.primaryIndex();
    // The 20.2 V row resolves a microvolt.
    ASSERT_EQ(reading.primaryResolution().decimalPlaces(), 6);
    const double step = 1e-6;
    math.setMathActivated(true);
    for (const auto& mode : maths) {
        math.setScaling(mode.m, mode.c, mode.z, mode.isNormalized);
        math.setUnitConversionActivated(mode.reference != MathCalculation::NO_REFERENCE);
        math.setReferenceType(mode.reference);
        for (const RemotePorts::DATA_FORMAT format : {RemotePorts::FORMAT_PACKED_16, RemotePorts::FORMAT_PACKED_32}) {
            reading.setBinaryScalingFromFormat(format, false);
            reading.scaleItemsOfConfiguration();
            const double scale = reading.binaryScaling().binaryScale;
            for (const double volts : {5.5, -0.15, 20.2, -20.2, step}) {
                const double result = math.applyMath(volts);
                SCOPED_TRACE(std::string(mode.name) + ", format " + std::to_string(format) + ", "
                             + std::to_string(volts) + " V gives " + reading.toNR3(result, row));
                uint8_t item[8];
                unsigned length = 0;
                reading.toBinary(result, row, item, length);
                EXPECT_EQ(reading.binaryScaling().binaryScale, scale);
                EXPECT_NEAR(decodeItem(format, item, length) * scale, result, scale);
            }
        }
    }
}
