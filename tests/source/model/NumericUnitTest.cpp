/*
 * Checks how a unit is written and how values are converted into it. A NumericUnit holds a type, a
 * prefix and an engineering flag; the texts come from type and prefix together, the conversions
 * from the type alone. Most checks run over tables of cases, including numbers outside the
 * enumerations, which must give a defined answer. The conversions exist as static functions taking
 * a type and as members using the unit's own type, and both forms are held to the same results.
 */
#include "NumericUnit.h"

#include <gtest/gtest.h>

using Kestrune::NumericUnit;

namespace {

// The Greek letter mu, U+03BC. The micro sign U+00B5 looks the same but compares as different, so
// the texts must use this one.
const QChar MICRO(0x03BC);

} // namespace

TEST(NumericUnit, DefaultIsNoUnit)
{
    const NumericUnit unit;
    EXPECT_EQ(unit.type(), NumericUnit::NONE);
    EXPECT_EQ(unit.prefix(), NumericUnit::NO_PREFIX);
    EXPECT_FALSE(unit.isEngineering());
    EXPECT_TRUE(unit.asPrefixedString().isEmpty());
    // The exponent is written out even when it is zero, while the prefixed text of the same unit
    // is empty.
    EXPECT_EQ(unit.asPrefixedExponentString(), QStringLiteral("E+0"));
}

TEST(NumericUnit, AssigningATypeResetsPrefixAndEngineering)
{
    NumericUnit unit(NumericUnit::AMPS_RMS, true);
    unit.setPrefix(NumericUnit::MILLI);
    EXPECT_EQ(unit.asPrefixedString(), QStringLiteral("mA"));
    EXPECT_EQ(unit.asPrefixedExponentString(), QStringLiteral("E-3"));
    EXPECT_EQ(unit.prefixAsExponent(), -3);

    // Assigning a bare type starts the unit afresh: the milli prefix set above must not carry over
    // and turn ohms into milliohms.
    unit = NumericUnit::OHMS;
    EXPECT_EQ(unit.type(), NumericUnit::OHMS);
    EXPECT_EQ(unit.prefix(), NumericUnit::NO_PREFIX);
    EXPECT_FALSE(unit.isEngineering());
}

TEST(NumericUnit, UnitTexts)
{
    struct Case
    {
        NumericUnit::UNIT_TYPE type;
        NumericUnit::UNIT_PREFIX prefix;
        QString prefixed;
    };
    // The text is the prefix followed by the unit, with no space between. Types that differ only
    // in how they are measured share a symbol, as DC and peak-to-peak volts both give V. The last
    // two rows use types outside the enumeration: the unit part is then empty, but a prefix is
    // still written, so -1 with milli gives m.
    const Case cases[] = {
        {NumericUnit::HERTZ, NumericUnit::KILO, QStringLiteral("kHz")},
        {NumericUnit::VOLTS_DC, NumericUnit::MICRO, QString(MICRO) + QStringLiteral("V")},
        {NumericUnit::VOLTS_PEAK_TO_PEAK, NumericUnit::NO_PREFIX, QStringLiteral("V")},
        {NumericUnit::AMPS_DC, NumericUnit::NANO, QStringLiteral("nA")},
        {NumericUnit::WATTS, NumericUnit::PICO, QStringLiteral("pW")},
        {NumericUnit::DBM, NumericUnit::NO_PREFIX, QStringLiteral("dBm")},
        {NumericUnit::DECIBEL_RELATIVE, NumericUnit::NO_PREFIX, QStringLiteral("dB (Rel)")},
        {NumericUnit::DBUV, NumericUnit::NO_PREFIX, QStringLiteral("dB") + MICRO + QStringLiteral("V")},
        {NumericUnit::OHMS, NumericUnit::KILO, QStringLiteral("k") + QChar(0x2126)},
        {NumericUnit::OHMS, NumericUnit::GIGA, QStringLiteral("G") + QChar(0x2126)},
        {NumericUnit::FARADS, NumericUnit::FEMTO, QStringLiteral("fF")},
        {NumericUnit::CELSIUS, NumericUnit::NO_PREFIX, QString(QChar(0x2103))},
        {NumericUnit::FAHRENHEIT, NumericUnit::NO_PREFIX, QString(QChar(0x2109))},
        {NumericUnit::KELVIN, NumericUnit::NO_PREFIX, QStringLiteral("K")},
        {NumericUnit::SECONDS, NumericUnit::MEGA, QStringLiteral("Ms")},
        {NumericUnit::PPM, NumericUnit::TERA, QStringLiteral("Tppm")},
        {NumericUnit::PERCENT, NumericUnit::PETA, QStringLiteral("P%")},
        {NumericUnit::MICROAMPS_PER_AMP, NumericUnit::NO_PREFIX, QString(MICRO) + QStringLiteral("A/A")},
        {NumericUnit::UNIT_TYPE(-1), NumericUnit::MILLI, QStringLiteral("m")},
        {NumericUnit::UNIT_TYPE(22), NumericUnit::NO_PREFIX, QString()},
    };
    for (Case const& c : cases) {
        NumericUnit unit(c.type, false);
        // The constructor takes only the type and the engineering flag, so the prefix has to be
        // set afterwards.
        unit.setPrefix(c.prefix);
        EXPECT_EQ(unit.asPrefixedString(), c.prefixed) << int(c.type);
    }
}

TEST(NumericUnit, PrefixExponents)
{
    // The sign is always written, so kilo is E+3 and not E3.
    const std::pair<NumericUnit::UNIT_PREFIX, QString> cases[] = {
        {NumericUnit::FEMTO, QStringLiteral("E-15")},
        {NumericUnit::MICRO, QStringLiteral("E-6")},
        {NumericUnit::NO_PREFIX, QStringLiteral("E+0")},
        {NumericUnit::KILO, QStringLiteral("E+3")},
        {NumericUnit::PETA, QStringLiteral("E+15")},
    };
    for (auto const& c : cases) {
        NumericUnit unit;
        unit.setPrefix(c.first);
        EXPECT_EQ(unit.asPrefixedExponentString(), c.second);
    }
    EXPECT_EQ(NumericUnit::asExponent(NumericUnit::FEMTO), -15);
    EXPECT_EQ(NumericUnit::asExponent(NumericUnit::PETA), 15);

    // A prefix outside the table reads as none.
    for (int outside : {NumericUnit::PETA + 1, 200, 255}) {
        NumericUnit unit(NumericUnit::OHMS, false);
        unit.setPrefix(NumericUnit::UNIT_PREFIX(outside));
        // Comparing with asString() shows that the unit itself stays and only the prefix drops
        // out.
        EXPECT_EQ(unit.asPrefixedString(), unit.asString()) << outside;
        EXPECT_EQ(unit.asPrefixedExponentString(), QStringLiteral("E+0")) << outside;
    }
}

TEST(NumericUnit, TypePredicates)
{
    struct Case
    {
        // A plain int, so that a row can hold -1, which is no member of the enumeration.
        int type;
        bool none, dc, power, temperature, ratio;
    };
    // The flags are in the order none, dc, power, temperature, ratio. Type -1 counts as no unit,
    // just like 0. Types 4 and 21 have no flag set: they are units, but belong to none of the
    // groups. The rows 15 to 17 cover the temperatures up to Kelvin, whose index 17 is checked
    // below.
    const Case cases[] = {
        {-1, true, false, false, false, false},
        {0, true, false, false, false, false},
        {2, false, true, false, false, false},
        {4, false, false, false, false, false},
        {5, false, true, false, false, false},
        {8, false, false, true, false, false},
        {9, false, false, true, false, false},
        {15, false, false, false, true, false},
        {16, false, false, false, true, false},
        {17, false, false, false, true, false},
        {19, false, false, false, false, true},
        {20, false, false, false, false, true},
        {21, false, false, false, false, false},
    };
    for (Case const& c : cases) {
        const NumericUnit unit(NumericUnit::UNIT_TYPE(c.type), false);
        EXPECT_EQ(unit.isNone(), c.none) << c.type;
        EXPECT_EQ(unit.isDc(), c.dc) << c.type;
        EXPECT_EQ(unit.isPower(), c.power) << c.type;
        EXPECT_EQ(unit.isTemperature(), c.temperature) << c.type;
        EXPECT_EQ(unit.isRatio(), c.ratio) << c.type;
    }
    EXPECT_TRUE(NumericUnit(NumericUnit::HERTZ, false).isHertz());
    EXPECT_TRUE(NumericUnit(NumericUnit::VOLTS_PEAK_TO_PEAK, false).isVpp());
    EXPECT_TRUE(NumericUnit(NumericUnit::VOLTS_RMS, false).isVrms());
    EXPECT_TRUE(NumericUnit(NumericUnit::WATTS, false).isWatts());
    EXPECT_TRUE(NumericUnit(NumericUnit::DBM, false).isDbm());
    EXPECT_TRUE(NumericUnit(NumericUnit::DECIBEL, false).isDecibel());
    EXPECT_TRUE(NumericUnit(NumericUnit::PPM, false).isPpm());
    EXPECT_EQ(NumericUnit(NumericUnit::KELVIN, false).asIndex(), 17);
}

TEST(NumericUnit, TemperatureConversions)
{
    struct Case
    {
        double celsius;
        NumericUnit::UNIT_TYPE type;
        double expected;
    };
    // Fahrenheit is 9/5 of the value plus 32, so 100 gives 180 + 32 = 212, and -40 is where both
    // scales meet. Kelvin adds 273.15. A type that is no temperature returns the value unchanged,
    // as the VOLTS_DC row shows.
    const Case cases[] = {
        {100.0, NumericUnit::FAHRENHEIT, 212.0},
        {-40.0, NumericUnit::FAHRENHEIT, -40.0},
        {0.0, NumericUnit::KELVIN, 273.15},
        {-273.15, NumericUnit::KELVIN, 0.0},
        {25.0, NumericUnit::CELSIUS, 25.0},
        {25.0, NumericUnit::VOLTS_DC, 25.0},
    };
    for (Case const& c : cases) {
        EXPECT_DOUBLE_EQ(NumericUnit::convertFromCelsius(c.celsius, c.type), c.expected) << c.celsius;
        EXPECT_DOUBLE_EQ(NumericUnit(c.type, false).convertFromCelsius(c.celsius), c.expected) << c.celsius;
    }
}

TEST(NumericUnit, PowerConversionsIn50Ohm)
{
    // 0 dBm is 1 mW, 0.2236 V rms or 0.6325 V peak to peak into 50 ohm, and 107 dBuV.
    struct Case
    {
        double watts;
        NumericUnit::UNIT_TYPE type;
        double value;
    };
    // The rms voltage is the root of watts times 50: 0.02 W gives the root of 1, so 1 V. Peak to
    // peak is that times twice the root of 2. For dBm, 1 W is 1000 mW, and 10 times log10 of 1000
    // is 30.
    const Case cases[] = {
        {0.001, NumericUnit::DBM, 0.0},
        {0.001, NumericUnit::VOLTS_RMS, 0.22360679774997896},
        {0.001, NumericUnit::VOLTS_PEAK_TO_PEAK, 0.63245553203367588},
        {0.001, NumericUnit::WATTS, 0.001},
        {0.001, NumericUnit::DBUV, 106.98970004336019},
        {0.02, NumericUnit::VOLTS_RMS, 1.0},
        {1.0, NumericUnit::DBM, 30.0},
    };
    for (Case const& c : cases) {
        EXPECT_NEAR(NumericUnit::convertFromWatts(c.watts, c.type), c.value, 1e-12) << int(c.type);
        EXPECT_NEAR(NumericUnit(c.type, false).convertFromWatts(c.watts), c.value, 1e-12) << int(c.type);
        // The way back from dBuV uses a rounded constant and would miss the 1e-15 tolerance; the
        // round trip has its own test.
        if (c.type != NumericUnit::DBUV) {
            EXPECT_NEAR(NumericUnit::convertToWatts(c.value, c.type), c.watts, 1e-15) << int(c.type);
        }
    }
    // Zero dBm is a level, not the absence of power, so the result is 1 mW and not 0.
    EXPECT_DOUBLE_EQ(NumericUnit::convertToWatts(0.0, NumericUnit::DBM), 0.001);
    EXPECT_DOUBLE_EQ(NumericUnit::convertToWatts(1.0, NumericUnit::VOLTS_RMS), 0.02);
    EXPECT_DOUBLE_EQ(NumericUnit(NumericUnit::DBM, false).convertToWatts(0.0), 0.001);
}

TEST(NumericUnit, DbuvRoundTripUsesTheShortConstant)
{
    const double watts = NumericUnit::convertToWatts(100.0, NumericUnit::DBUV);
    // 100 dBuV is 0.1 V, 0.2 mW; the short constant comes back about 5e-5 low.
    EXPECT_NEAR(watts / 2e-4, 1.0 - 5.09e-5, 1e-6);
    const double back = NumericUnit::convertFromWatts(watts, NumericUnit::DBUV);
    // A power 5.09e-5 too low is about 0.00022 dB, so roughly 99.99978 comes back: not equal to
    // 100, but well within 1e-3.
    EXPECT_NE(back, 100.0);
    EXPECT_NEAR(back, 100.0, 1e-3);
}

TEST(NumericUnit, NonPowerTypesGiveNoReading)
{
    // DECIBEL is among them because a plain ratio has no reference level and so gives no power,
    // unlike DBM and DBUV.
    for (NumericUnit::UNIT_TYPE type : {NumericUnit::DECIBEL, NumericUnit::NONE, NumericUnit::OHMS}) {
        // Compared exactly: this value marks the missing reading and is never the result of a
        // calculation, so no tolerance is needed.
        EXPECT_EQ(NumericUnit::convertFromWatts(1.0, type), 9.91e37) << int(type);
        EXPECT_EQ(NumericUnit::convertToWatts(1.0, type), 9.91e37) << int(type);
    }
}
