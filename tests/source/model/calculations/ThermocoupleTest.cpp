#include "calculations/Thermocouple.h"
#include "calculations/ThermocoupleTables.h"

#include "Its90TableData.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quarl::thermocouple;

namespace {

constexpr double OUT_OF_RANGE = 9.9E37;
constexpr double FAILED_TEMPERATURE = -273.15;

uint32_t codeOf(char type)
{
    switch (type) {
    case 'K': return 1;
    case 'T': return 2;
    case 'J': return 3;
    case 'N': return 4;
    case 'E': return 5;
    case 'S': return 6;
    case 'R': return 8;
    case 'B': return 10;
    default: return 0;
    }
}

} // namespace

TEST(Thermocouple, ReferenceFunctionsMatchThePublishedTables)
{
    ASSERT_EQ(Testing::its90Tables().size(), 8u);
    for (Testing::Its90Table const& table : Testing::its90Tables()) {
        SCOPED_TRACE(table.type);
        _TcPar_t const par{codeOf(table.type), {}};
        ASSERT_GT(table.points.size(), 200u);
        int mismatches = 0;
        for (Testing::Its90Point const& point : table.points) {
            short error = 0;
            double const mv = TcMvFromTemp(point.temperature, &par, &error);
            double const difference = std::fabs(mv * 1000.0 - point.microvolts);
            // The tables are rounded to 1 uV.
            if (error != 0 || difference > 0.5 + 1e-6) {
                if (++mismatches <= 5)
                    ADD_FAILURE() << point.temperature << " degrees C: " << mv << " mV against "
                                  << point.microvolts << " uV";
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

namespace {

struct RoundTrip
{
    char const* kind;
    uint32_t type;
    double accurateFrom;
    double coldEndTolerance;
};

// Towards the cold end the emf curve flattens and the solver's single secant
// step no longer reaches a thousandth of a degree: below accurateFrom the
// looser tolerance applies. Type B's emf turns back below 21 degrees C, so its
// inverse is ambiguous up to about 42 degrees C; it is checked from 50.
const RoundTrip roundTrips[] = {
    {"K", 1, -268.5, 0.02},  {"T", 2, -269.5, 0.005}, {"J", 3, -210.1, 0.0},
    {"N", 4, -270.0, 0.005}, {"E", 5, -270.1, 0.0},   {"S", 6, -50.1, 0.0},
    {"R", 8, -50.1, 0.0},    {"B", 10, 50.0, 0.0},    {"C", 11, -0.1, 0.0},
    {"L", 14, -196.0, 0.005}, {"U", 16, -200.1, 0.0}, {"Au", 18, -0.1, 0.0},
};

} // namespace

TEST(Thermocouple, VoltageToTemperatureRoundTripsOverTheValidRange)
{
    for (RoundTrip const& kind : roundTrips) {
        SCOPED_TRACE(kind.kind);
        _TcPar_t const par{kind.type, {}};
        TcTypeSpec_t const& spec = TcTypeSpec[kind.type];
        double const first = kind.type == 10 ? 50.0 : spec.validLow;
        int failures = 0;
        for (int step = 0;; ++step) {
            double const t = std::min(first + step * 0.1, spec.validHigh);
            short error = 0;
            double const mv = TcMvFromTemp(t, &par, &error);
            double const solved = TcSolveTempFromMv(mv, &par, &error);
            double const tolerance = t < kind.accurateFrom ? kind.coldEndTolerance : 0.001;
            if ((error != 0 || std::fabs(solved - t) > tolerance) && ++failures <= 5)
                ADD_FAILURE() << kind.kind << " " << t << " degrees C came back as " << solved << ", error " << error;
            if (t >= spec.validHigh)
                break;
        }
        EXPECT_EQ(failures, 0);
    }
}

TEST(Thermocouple, InstrumentConversionEdgeCases)
{
    struct Case
    {
        unsigned char letter;
        double volts;
        bool result;
        double temperature;
    };
    const Case cases[] = {
        {'K', 0.0, true, 0.0},
        {'K', 4.096e-3, true, 99.994},
        {'K', 41.276e-3, true, 1000.010},
        {'K', 100e-3, false, OUT_OF_RANGE},
        {'K', -100e-3, false, -OUT_OF_RANGE},
        // About 411 degrees C: a temperature, but above the valid range.
        {'T', 21.5e-3, true, OUT_OF_RANGE},
        // The first guess lies above the reference domain.
        {'T', 24e-3, false, OUT_OF_RANGE},
        {'C', 0.0, true, 0.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.letter << " at " << c.volts << " V");
        double temperature = 12345.0;
        EXPECT_EQ(temperatureFromVoltage(temperature, c.volts, c.letter, 0, 0, 0, 0, 0, 0), c.result);
        if (std::fabs(c.temperature) == OUT_OF_RANGE) {
            EXPECT_EQ(temperature, c.temperature);
        } else {
            EXPECT_NEAR(temperature, c.temperature, 0.0015);
        }
    }

    double untouched = 12.5;
    EXPECT_TRUE(temperatureFromVoltage(untouched, 1e-3, 'X', 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(untouched, 12.5);
}

TEST(Thermocouple, ReferenceJunctionAddsItsEmf)
{
    _TcPar_t const k{1, {}};
    double const mv = TcMvFromTemp(100.0, &k, nullptr) - TcMvFromTemp(25.0, &k, nullptr);
    short inRange = 0;
    short error = 0;
    EXPECT_NEAR(TcCalcTemp(mv, 25.0, &k, &inRange, &error), 100.0, 0.001);
    EXPECT_EQ(inRange, 1);
    EXPECT_EQ(error, 0);

    // A reference junction outside the reference domain fails.
    EXPECT_EQ(TcCalcTemp(mv, 2000.0, &k, &inRange, &error), FAILED_TEMPERATURE);
    EXPECT_EQ(inRange, 0);
    EXPECT_EQ(error, 1);
}

TEST(Thermocouple, DeviationFunctionShiftsTheReference)
{
    for (uint32_t type : {7u, 9u, 18u}) {
        SCOPED_TRACE(type);
        _TcPar_t const calibrated{type, {0.005, 2e-5, -1e-8, 0.0}};
        double const t = 700.0;
        double const deviation = 0.005 + 2e-5 * t - 1e-8 * t * t;
        double const expected = TcRefFunc(t, &calibrated, nullptr) + deviation;
        EXPECT_NEAR(TcMvFromTemp(t, &calibrated, nullptr), expected, 1e-12);

        // The reference junction at 0 degrees C carries the deviation c0.
        double const measured = expected - TcMvFromTemp(0.0, &calibrated, nullptr);
        short inRange = 0;
        short error = 0;
        EXPECT_NEAR(TcCalcTemp(measured, 0.0, &calibrated, &inRange, &error), t, 0.001);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(inRange, 1);
    }
}

TEST(Thermocouple, CoefficientLimitsAreChecked)
{
    struct Case
    {
        _TcPar_t par;
        bool valid;
    };
    const Case cases[] = {
        {{7, {0.1, 1e-3, 1e-5, 1e-7}}, true},
        {{7, {0.11, 0, 0, 0}}, false},
        {{9, {0, 0, 0, -2e-7}}, false},
        {{18, {0, NAN, 0, 0}}, false},
        // The standard kinds ignore the coefficients.
        {{1, {5, 5, 5, 5, 5, 5, 5}}, true},
        {{19, {1, 0.1, 0.01, 1e-3, 1e-4, 1e-5, 1e-6}}, true},
        {{19, {0, 0, 0, 0, 0, 0, 2e-6}}, false},
        {{20, {}}, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.par.type);
        _TcPar_t copy{};
        short error = 0;
        EXPECT_EQ(TcValidatePar(&c.par, &copy, &error), c.valid);
        EXPECT_EQ(error, c.valid ? 0 : 1);
        EXPECT_EQ(copy.type, c.par.type);
    }
    _TcPar_t copy{};
    short error = 0;
    EXPECT_FALSE(TcValidatePar(nullptr, &copy, &error));
    EXPECT_EQ(error, 1);
}

TEST(Thermocouple, UserPolynomialIsSolvedByNewton)
{
    _TcPar_t const par{19, {0.0, 0.04, 2e-5, -1e-9, 0, 0, 0}};
    for (double t : {-200.0, 0.0, 150.0, 200.0, 900.0, 1500.0}) {
        SCOPED_TRACE(t);
        short error = 0;
        double const mv = TcPoly(t, &par, &error);
        EXPECT_NEAR(mv, 0.04 * t + 2e-5 * t * t - 1e-9 * t * t * t, 1e-12);
        EXPECT_NEAR(TcSolveTempFromMv(mv, &par, &error), t, 0.001);
        EXPECT_EQ(error, 0);
    }
    EXPECT_NEAR(TcCalcPolySlope(100.0, &par), 0.04 + 4e-5 * 100.0 - 3e-9 * 100.0 * 100.0, 1e-15);

    // No temperature in the domain gives 500 mV.
    short error = 0;
    EXPECT_EQ(TcSolveTempFromMv(500.0, &par, &error), FAILED_TEMPERATURE);
    EXPECT_EQ(error, 1);

    // A flat polynomial has no slope to follow.
    _TcPar_t const flat{19, {0.5, 0, 0, 0, 0, 0, 0}};
    error = 0;
    EXPECT_EQ(TcSolvePoly(1.0, &flat, &error), FAILED_TEMPERATURE);
    EXPECT_EQ(error, 1);

    error = 0;
    EXPECT_EQ(TcPoly(3001.0, &par, &error), 0.0);
    EXPECT_EQ(error, 1);
}

TEST(Thermocouple, KindsWithoutFunctionsFail)
{
    // 0 is "none"; D, G and M (12, 13, 15, 17) carry no functions; 20 is no code.
    for (uint32_t type : {0u, 12u, 13u, 15u, 17u, 20u}) {
        SCOPED_TRACE(type);
        _TcPar_t const par{type, {}};
        short error = 0;
        short inRange = 1;
        EXPECT_EQ(TcCalcTemp(1.0, 0.0, &par, &inRange, &error), FAILED_TEMPERATURE);
        EXPECT_EQ(error, 1);
        EXPECT_EQ(inRange, 0);
    }
    EXPECT_FALSE(TcTempIsInRange(100.0, nullptr));
    _TcPar_t const none{0, {}};
    EXPECT_FALSE(TcTempIsInRange(0.0, &none));
    short error = 0;
    EXPECT_EQ(TcSolveTempFromMv(1.0, nullptr, &error), FAILED_TEMPERATURE);
    EXPECT_EQ(error, 1);
    // Null flags are allowed.
    EXPECT_EQ(TcMvFromTemp(5000.0, nullptr, nullptr), 0.0);
}

TEST(Thermocouple, DomainsAreInclusiveAndRejectNan)
{
    _TcPar_t const k{1, {}};
    short error = 0;
    TcRefFunc(1410.0, &k, &error);
    TcInvFunc(60.0, &k, &error);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(TcTempIsInRange(1372.1, &k));
    EXPECT_FALSE(TcTempIsInRange(1372.2, &k));

    TcRefFunc(1410.5, &k, &error);
    EXPECT_EQ(error, 1);
    error = 0;
    TcInvFunc(NAN, &k, &error);
    EXPECT_EQ(error, 1);
    double temperature = 0.0;
    EXPECT_FALSE(temperatureFromVoltage(temperature, NAN, 'K', 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(temperature, -OUT_OF_RANGE);
}
