#include "calculations/HistogramBinning.h"

#include "MResult.h"
#include "MeasurementStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numeric>
#include <utility>

using Kestrune::HistogramBinning;

namespace {

constexpr double PI = 3.141592653589793;

std::vector<double> sine(std::size_t count, double periods, double thirdHarmonic = 0.0,
                         double offset = 0.0)
{
    std::vector<double> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        double const phase = 2.0 * PI * periods * i / count;
        samples[i] = offset + std::sin(phase) + thirdHarmonic * std::sin(3.0 * phase + 0.3);
    }
    return samples;
}

// Manual low/high limits with the given bin count.
void useManualLimits(HistogramBinning& binning, double low, double high, unsigned char bins)
{
    binning.setFunctionRange(-1000.0, 1000.0);
    binning.reset();
    ASSERT_EQ(binning.updateHistogramBinType(false), Kestrune::MR_OK);
    ASSERT_EQ(binning.setManualBinCount(bins), Kestrune::MR_OK);
    ASSERT_EQ(binning.setLowRange(low), Kestrune::MR_OK);
    ASSERT_EQ(binning.setHighRange(high), Kestrune::MR_OK);
}

} // namespace

TEST(HistogramBinning, SturgesRule)
{
    EXPECT_EQ(HistogramBinning::sturgesAlgorithm(std::vector<double>(1)), 1);
    EXPECT_EQ(HistogramBinning::sturgesAlgorithm(std::vector<double>(1000)), 10);
    EXPECT_EQ(HistogramBinning::sturgesAlgorithm({}), 100);
    EXPECT_EQ(HistogramBinning::sturgesBinCount(std::ldexp(1.0, 99)), 100);
    EXPECT_EQ(HistogramBinning::sturgesBinCount(std::ldexp(1.0, 98)), 99);
}

TEST(HistogramBinning, AutomaticBinCountIsCappedByTheBinLimit)
{
    HistogramBinning binning;
    std::vector<double> const samples{1, 2, 3, 4, 5, 6, 7, 8};
    binning.calculateHistogram(samples, 1.0, 8.0, 3);
    ASSERT_EQ(binning.histogramData().size(), 3u);
    // Bins centred on 1, 4.5 and 8.
    EXPECT_EQ(binning.histogramData(), (std::vector<double>{2, 4, 2}));
    EXPECT_EQ(binning.getMaxBinCount(), 4.0);
    EXPECT_EQ(binning.getHistogramSampleCount(), 8u);
}

TEST(HistogramBinning, ManualLimitsDropSamplesBeyondHalfABin)
{
    HistogramBinning binning;
    useManualLimits(binning, 0.0, 10.0, 11);
    std::vector<double> const samples{5.04, 10.4, 10.6, -0.4, -0.6, -3.0, 300.0, -2600.0,
                                      Kestrune::MeasurementStatus::scpiOverRange(), NAN};
    binning.calculateHistogram(samples, -2600.0, 300.0, 255);
    std::vector<double> expected(11, 0.0);
    expected[5] = 1;  // 5.04
    expected[10] = 1; // 10.4
    expected[0] = 1;  // -0.4
    EXPECT_EQ(binning.histogramData(), expected);
    EXPECT_EQ(binning.getHistogramSampleCount(), samples.size());

    // A single bin spans the limits.
    useManualLimits(binning, 0.0, 10.0, 1);
    binning.calculateHistogram({0.0, 10.0, 5.0, 10.5, -1.0}, -1.0, 10.5, 255);
    EXPECT_EQ(binning.histogramData(), std::vector<double>{3});
}

TEST(HistogramBinning, EqualSamplesGoToTheMiddleBin)
{
    HistogramBinning binning;
    binning.setManualBinCount(5);
    binning.updateHistogramBinType(false);
    binning.setFunctionRange(0.0, 10.0);
    binning.setHistogramBins(HistogramBinning::HISTOGRAM_BINS_LOW_HIGH);
    binning.setLowRange(4.0);
    binning.setHighRange(4.0);
    binning.calculateHistogram({4.0, 4.0, 4.0, 7.0}, 4.0, 7.0, 255);
    EXPECT_EQ(binning.histogramData(), (std::vector<double>{0, 0, 3, 0, 0}));

    // Automatic limits from equal data.
    HistogramBinning automatic;
    automatic.calculateHistogram(std::vector<double>(20, 2.5), 2.5, 2.5, 5);
    EXPECT_EQ(automatic.histogramData(), (std::vector<double>{0, 0, 20, 0, 0}));
}

TEST(HistogramBinning, BinsIncrementallyAndRestartsOnNewLimits)
{
    HistogramBinning binning;
    useManualLimits(binning, 0.0, 10.0, 11);
    std::vector<double> samples{1.0, 2.0};
    binning.calculateHistogram(samples, 1.0, 2.0, 255);
    samples.push_back(2.0);
    binning.calculateHistogram(samples, 1.0, 2.0, 255);
    EXPECT_EQ(binning.histogramData()[2], 2.0);
    EXPECT_EQ(binning.getHistogramSampleCount(), 3u);

    // New limits rebin every sample.
    binning.setHighRange(20.0);
    binning.calculateHistogram(samples, 1.0, 2.0, 255);
    EXPECT_EQ(binning.histogramData()[1], 3.0);
    EXPECT_EQ(binning.getHistogramSampleCount(), 3u);

    // A vector shorter than already binned starts over.
    binning.calculateHistogram({20.0}, 20.0, 20.0, 255);
    EXPECT_EQ(binning.histogramData()[10], 1.0);
    EXPECT_EQ(binning.getMaxBinCount(), 1.0);
}

TEST(HistogramBinning, Settings)
{
    HistogramBinning binning;
    EXPECT_EQ(binning.manualBinCount(), 100);
    EXPECT_TRUE(binning.isAutoBinning());
    EXPECT_EQ(binning.histogramBins(), HistogramBinning::HISTOGRAM_BINS_CENTRE_SPAN);
    EXPECT_EQ(binning.setManualBinCount(0), Kestrune::MR_INV_PARAM);
    EXPECT_EQ(binning.setManualBinCount(101), Kestrune::MR_INV_PARAM);
    EXPECT_EQ(binning.setManualBinCount(100), Kestrune::MR_OK);
    EXPECT_EQ(binning.setAutoBinning(static_cast<HistogramBinning::AUTO_BINNING>(2)),
              Kestrune::MR_INV_PARAM);
    EXPECT_EQ(binning.setHistogramLowCentreBin(HistogramBinning::HISTOGRAM_BIN_LOW), Kestrune::MR_OK);
    EXPECT_FALSE(binning.histogramHighSpanBin());

    binning.setFunctionRange(0.0, 10.0);
    EXPECT_EQ(binning.getCentreRange(), 5.0);
    EXPECT_EQ(binning.getSpanRange(), 10.0);
    EXPECT_EQ(binning.setLowRange(-1.0), Kestrune::MR_INV_PARAM);
    EXPECT_EQ(binning.setLowRange(2.0), Kestrune::MR_OK);
    EXPECT_EQ(binning.setHighRange(1.0), Kestrune::MR_INV_PARAM);
    EXPECT_EQ(binning.setHighRange(11.0), Kestrune::MR_INV_PARAM);
    EXPECT_EQ(binning.setSpanRange(12.0), Kestrune::MR_INV_PARAM);
    EXPECT_EQ(binning.setSpanRange(0.0), Kestrune::MR_INV_PARAM);
    EXPECT_EQ(binning.setSpanRange(4.0), Kestrune::MR_OK);

    // The window 6 +/- 2 fits; 9 +/- 2 would leave the range, so it shrinks.
    EXPECT_EQ(binning.setCentreRange(6.0), Kestrune::MR_OK);
    EXPECT_EQ(binning.getSpanRange(), 4.0);
    EXPECT_EQ(binning.setCentreRange(9.0), Kestrune::MR_OK);
    EXPECT_EQ(binning.getCentreRange(), 9.0);
    EXPECT_EQ(binning.getSpanRange(), 2.0);
    EXPECT_EQ(binning.setCentreRange(11.0), Kestrune::MR_INV_PARAM);

    binning.setManualBinCount(7);
    binning.reset();
    EXPECT_EQ(binning.manualBinCount(), 100);
    EXPECT_EQ(binning.histogramBins(), HistogramBinning::HISTOGRAM_BINS_LOW_HIGH);
    EXPECT_TRUE(binning.histogramData().empty());

    EXPECT_EQ(HistogramBinning::convertToStringEnum(HistogramBinning::AUTO_BINNING_ON), STR_SK_ON);
    EXPECT_EQ(HistogramBinning::convertToStringEnum(HistogramBinning::AUTO_BINNING_OFF), STR_SK_OFF);
    EXPECT_EQ(HistogramBinning::convertToStringEnum(HistogramBinning::HISTOGRAM_BIN_CENTRE),
              STR_CENTER);
    EXPECT_EQ(HistogramBinning::convertToStringEnum(HistogramBinning::HISTOGRAM_BIN_SPAN), STR_SPAN);
}

// A record of whole cycles with the given harmonics (harmonic, amplitude
// relative to the fundamental) on a DC offset.
std::vector<double> wholeCycles(std::size_t count, int cycles, std::vector<std::pair<int, double>> const& harmonics,
                                double offset)
{
    std::vector<double> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        double const phase = 2.0 * PI * cycles * double(i) / double(count);
        samples[i] = offset + std::sin(phase + 0.2);
        for (auto const& [harmonic, amplitude] : harmonics)
            samples[i] += amplitude * std::sin(harmonic * phase + 0.7 * harmonic);
    }
    return samples;
}

// The distortion of a record of whole cycles from a direct transform without
// a window: each harmonic lies in a bin of its own.
double directThd(std::vector<double> const& samples, int cycles)
{
    std::size_t const count = samples.size();
    auto magnitude = [&](std::size_t bin) {
        std::complex<double> sum;
        for (std::size_t i = 0; i < count; ++i)
            sum += samples[i] * std::polar(1.0, -2.0 * PI * double(bin * i) / double(count));
        return std::abs(sum);
    };
    double harmonicPower = 0.0;
    for (std::size_t bin = 2 * cycles; bin <= count / 2; bin += cycles)
        harmonicPower += magnitude(bin) * magnitude(bin);
    return std::sqrt(harmonicPower) / magnitude(cycles) * 100.0;
}

TEST(HistogramBinning, HarmonicDistortionOfWholeCyclesMatchesADirectTransform)
{
    struct Case
    {
        std::size_t count;
        int cycles;
        std::vector<std::pair<int, double>> harmonics;
        double offset;
    };
    const Case cases[] = {
        {4096, 16, {}, 1000.0},
        {1024, 16, {{3, 0.1}}, 0.0},
        {1024, 16, {{2, 0.05}, {3, 0.08}, {5, 0.02}}, -3.0},
        {512, 2, {{3, 0.1}}, 0.0},
        {512, 2, {{2, 0.1}}, 250.0},
        {512, 1, {{2, 0.1}}, 0.0},
        {500, 1, {{3, 0.1}, {4, 0.03}}, 1000.0},
        {4000, 1, {}, -40.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " samples, " << c.cycles << " cycles, offset " << c.offset);
        std::vector<double> const samples = wholeCycles(c.count, c.cycles, c.harmonics, c.offset);
        double const expected = directThd(samples, c.cycles);
        HistogramBinning binning;
        binning.calculateHarmonics(samples);
        EXPECT_NEAR(binning.getTotalHarmonicsDist(), expected, 0.05 + 0.02 * expected);
    }
}

TEST(HistogramBinning, HarmonicDistortion)
{
    struct Case
    {
        char const* what;
        std::vector<double> samples;
        double thd;
        double tolerance;
    };
    const Case cases[] = {
        {"pure sine", sine(1024, 16.0), 0.0, 0.1},
        {"10 % third harmonic", sine(1024, 16.0, 0.1), 10.0, 0.5},
        {"10 % third harmonic, no whole periods", sine(1000, 20.37, 0.1), 10.0, 0.5},
        {"large DC offset", sine(1024, 16.0, 0.0, 1000.0), 0.0, 0.5},
        {"large DC offset, no whole periods", sine(4000, 20.37, 0.0, 1000.0), 0.0, 0.5},
        {"odd count", sine(1023, 15.0, 0.1), 10.0, 0.5},
        {"half of the count is prime", sine(131074, 40.0, 0.1, 5.0), 10.0, 0.5},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        HistogramBinning binning;
        binning.calculateHarmonics(c.samples);
        EXPECT_NEAR(binning.getTotalHarmonicsDist(), c.thd, c.tolerance);
        ASSERT_EQ(binning.harmonicsData().size(), 99u);
    }

    HistogramBinning binning;
    binning.calculateHarmonics(sine(1024, 16.0));
    std::vector<double> const& bars = binning.harmonicsData();
    // Bar k - 1 shows bin k.
    EXPECT_EQ(std::max_element(bars.begin(), bars.end()) - bars.begin(), 15);
    EXPECT_EQ(binning.getHarmonicsSampleCount(), 513u);
}

TEST(HistogramBinning, TransformLengthHasOnlySmallFactors)
{
    const std::pair<std::size_t, std::size_t> cases[] = {
        {0, 0}, {1, 0}, {2, 2}, {3, 2}, {1024, 1024}, {1023, 1000}, {15, 12}, {30, 30},
        {131074, 131072}, {1000018, 1000000}, {1048576, 1048576},
    };
    for (auto const& [count, length] : cases)
        EXPECT_EQ(HistogramBinning::transformLength(count), length) << count;
}

TEST(HistogramBinning, SmallAndDegenerateInputs)
{
    for (std::size_t count : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(count);
        HistogramBinning binning;
        std::vector<double> samples(count, 0.0);
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = std::cos(double(i));
        binning.calculateHarmonics(samples);
        double const thd = binning.getTotalHarmonicsDist();
        EXPECT_TRUE(std::isfinite(thd));
        EXPECT_GE(thd, 0.0);
        EXPECT_LE(thd, 100.0);
        for (double bar : binning.harmonicsData())
            EXPECT_TRUE(std::isfinite(bar));
    }
    HistogramBinning single;
    single.calculateHarmonics({3.0});
    EXPECT_EQ(single.getTotalHarmonicsDist(), 100.0);
    EXPECT_TRUE(single.harmonicsData().empty());

    HistogramBinning silent;
    silent.calculateHarmonics(std::vector<double>(64, 0.0));
    EXPECT_EQ(silent.getTotalHarmonicsDist(), 100.0);
}

TEST(HistogramBinning, MagnitudesMatchADirectTransform)
{
    for (std::size_t count : {8u, 16u, 15u, 30u}) {
        SCOPED_TRACE(count);
        std::vector<double> samples(count);
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = std::sin(0.7 * i) + 0.3 * std::cos(2.1 * i) + 0.05 * i;
        // The transform takes the record's mean out and uses a length whose
        // half has small factors only.
        std::size_t const even = HistogramBinning::transformLength(count);
        double const mean = std::accumulate(samples.begin(), samples.begin() + even, 0.0) / even;
        std::vector<double> magnitudes;
        for (std::size_t k = 1; k <= even / 2; ++k) {
            std::complex<double> sum;
            for (std::size_t i = 0; i < even; ++i) {
                double const window = 0.5 * (1.0 - std::cos(2.0 * PI * i / (even - 1)));
                sum += (samples[i] - mean) * window * std::polar(1.0, -2.0 * PI * k * i / even);
            }
            magnitudes.push_back(std::abs(sum));
        }
        double total = 0.0;
        for (double m : magnitudes)
            total += m;

        HistogramBinning binning;
        binning.calculateHarmonics(samples);
        ASSERT_EQ(binning.harmonicsData().size(), magnitudes.size());
        for (std::size_t k = 0; k < magnitudes.size(); ++k)
            EXPECT_NEAR(binning.harmonicsData()[k], magnitudes[k] / total, 1e-12) << "bin " << k + 1;
    }
}
