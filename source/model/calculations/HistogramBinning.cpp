#include "calculations/HistogramBinning.h"

#include "MResult.h"
#include "MathHelpers.h"
#include "MeasurementStatus.h"

#include <kissfft/kissfft.hh>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numeric>

namespace Kestrune {

namespace {

constexpr std::size_t MAX_HARMONIC_BARS = 100;
constexpr double TWO_PI = 6.283185307179586;
constexpr double THD_LIMIT = 100.0;

template <typename T>
short storeIfValid(T& field, T value, bool valid)
{
    if (!valid)
        return MR_INV_PARAM;
    field = value;
    return MR_OK;
}

bool isWithin(double value, std::pair<double, double> const& limits)
{
    return limits.first <= value && value <= limits.second;
}

} // namespace

HistogramBinning::HistogramBinning(QObject* parent)
    : QObject(parent)
{
    m_histogram.reserve(255);
}

void HistogramBinning::setFunctionRange(double low, double high)
{
    m_functionLow = low;
    m_functionHigh = high;
    m_low = low;
    m_high = high;
    m_centre = (low + high) / 2.0;
    m_span = high - low;
}

short HistogramBinning::setLowRange(double value)
{
    return storeIfValid(m_low, value, isWithin(value, lowRangeLimits()));
}

short HistogramBinning::setHighRange(double value)
{
    return storeIfValid(m_high, value, isWithin(value, highRangeLimits()));
}

// The window centre +/- span/2 stays inside the function's range.
std::pair<double, double> HistogramBinning::spanRangeLimits() const
{
    return {0.0, 2.0 * std::min(m_centre - m_functionLow, m_functionHigh - m_centre)};
}

short HistogramBinning::setSpanRange(double value)
{
    return storeIfValid(m_span, value,
                        value > 0.0 && m_centre + value / 2.0 <= m_functionHigh
                            && m_centre - value / 2.0 >= m_functionLow);
}

short HistogramBinning::setCentreRange(double value)
{
    if (!MathHelpers::approximatelyEqual(value, m_centre) && value - m_span / 2.0 >= m_functionLow
        && value + m_span / 2.0 <= m_functionHigh) {
        m_centre = value;
        return MR_OK;
    }
    if (!isWithin(value, centreRangeLimits()))
        return MR_INV_PARAM;
    // Shrink the window so that it stays inside the function's range.
    m_centre = value;
    m_span = 2.0 * std::min(value - m_functionLow, m_functionHigh - value);
    return MR_OK;
}

void HistogramBinning::setSpanRangeUnchecked(double value)
{
    m_span = value;
}

short HistogramBinning::setManualBinCount(unsigned char count)
{
    return storeIfValid(m_manualBinCount, uint8_t(count), count >= MIN_BIN_COUNT && count <= MAX_BIN_COUNT);
}

short HistogramBinning::setAutoBinning(AUTO_BINNING value)
{
    return storeIfValid(m_autoBinning, value, value == AUTO_BINNING_ON || value == AUTO_BINNING_OFF);
}

short HistogramBinning::updateHistogramBinType(bool automatic)
{
    return setAutoBinning(automatic ? AUTO_BINNING_ON : AUTO_BINNING_OFF);
}

short HistogramBinning::setHistogramBins(HISTOGRAM_BINS value)
{
    return storeIfValid(m_limitMode, value,
                        value == HISTOGRAM_BINS_LOW_HIGH || value == HISTOGRAM_BINS_CENTRE_SPAN);
}

short HistogramBinning::setHistogramLowCentreBin(HISTOGRAM_LOW_CENTRE_BIN value)
{
    return setHistogramBins(static_cast<HISTOGRAM_BINS>(value));
}

short HistogramBinning::setHistogramHighSpanBin(HISTOGRAM_HIGH_SPAN_BIN value)
{
    return setHistogramBins(static_cast<HISTOGRAM_BINS>(value));
}

void HistogramBinning::reset()
{
    m_limitsUsed[0] = std::numeric_limits<double>::max();
    m_limitsUsed[1] = -std::numeric_limits<double>::max();
    m_manualBinCount = MAX_BIN_COUNT;
    m_limitMode = HISTOGRAM_BINS_LOW_HIGH;
    m_maxBinCount = 0;
    m_histogramSampleCount = 0;
    m_histogram.clear();
    m_harmonics.clear();
}

uint8_t HistogramBinning::sturgesAlgorithm(std::vector<double> const& samples)
{
    return sturgesBinCount(double(samples.size()));
}

uint8_t HistogramBinning::sturgesBinCount(double sampleCount)
{
    if (!(sampleCount >= 1.0))
        return MAX_BIN_COUNT;
    double const bins = std::fabs(std::log2(sampleCount)) + 1.0;
    return bins >= MAX_BIN_COUNT ? MAX_BIN_COUNT : uint8_t(bins);
}

int HistogramBinning::binOf(double sample, double low, double high, unsigned int binCount) const
{
    if (MathHelpers::approximatelyZero(high - low))
        return MathHelpers::approximatelyEqual(sample, low) ? int(binCount / 2) : -1;
    if (binCount == 1)
        return sample >= std::min(low, high) && sample <= std::max(low, high) ? 0 : -1;
    // Bins are centred on low + j (high - low) / (B - 1); a sample more than
    // half a bin outside the limits belongs to no bin.
    double const index = std::round((sample - low) / (high - low) * (binCount - 1));
    if (!(index >= 0.0 && index <= binCount - 1))
        return -1;
    return int(index);
}

void HistogramBinning::calculateHistogram(std::vector<double> const& samples, double dataMinimum,
                                          double dataMaximum, unsigned char binLimit)
{
    if (samples.empty())
        return;
    m_autoBinCount = std::min(sturgesAlgorithm(samples), uint8_t(binLimit));
    unsigned int binCount = isAutoBinning() ? m_autoBinCount : m_manualBinCount;
    binCount = std::clamp(binCount, 1u, MAX_BIN_COUNT);
    m_dataMinimum = dataMinimum;
    m_dataMaximum = dataMaximum;

    double low = dataMinimum;
    double high = dataMaximum;
    if (!isAutoBinning()) {
        low = m_limitMode == HISTOGRAM_BINS_LOW_HIGH ? m_low : m_centre - m_span / 2.0;
        high = m_limitMode == HISTOGRAM_BINS_LOW_HIGH ? m_high : m_centre + m_span / 2.0;
    }

    // A shorter vector than already binned means the data started over.
    bool restart = !MathHelpers::approximatelyEqual(low, m_limitsUsed[0])
                   || !MathHelpers::approximatelyEqual(high, m_limitsUsed[1])
                   || binCount != m_previousBinCount || samples.size() < m_histogramSampleCount;
    m_limitsUsed[0] = low;
    m_limitsUsed[1] = high;
    m_previousBinCount = uint8_t(binCount);
    if (m_histogram.size() != binCount) {
        m_histogram.resize(binCount);
        restart = true;
    }
    if (restart) {
        std::fill(m_histogram.begin(), m_histogram.end(), 0.0);
        m_histogramSampleCount = 0;
        m_maxBinCount = 0;
    }

    for (std::size_t i = m_histogramSampleCount; i < samples.size(); ++i) {
        if (MeasurementStatus::isNotInfinite(samples[i])) {
            int const bin = binOf(samples[i], low, high, binCount);
            if (bin >= 0)
                m_histogram[bin] += 1.0;
        }
        ++m_histogramSampleCount;
    }
    m_maxBinCount = uint32_t(*std::max_element(m_histogram.begin(), m_histogram.end()));
}

std::size_t HistogramBinning::transformLength(std::size_t count)
{
    // The transform runs on half the length; a half with a large prime factor
    // would make it quadratic.
    for (std::size_t half = count / 2; half > 0; --half) {
        std::size_t rest = half;
        for (std::size_t factor : {2, 3, 5}) {
            while (rest % factor == 0)
                rest /= factor;
        }
        if (rest == 1)
            return 2 * half;
    }
    return 0;
}

namespace {

// The magnitudes of the real transform of a record of even length, its mean
// taken out first so that no DC leaks into the low bins; with a Hann window
// or without one.
std::vector<double> magnitudesOf(std::vector<double> const& samples, std::size_t count, bool hann)
{
    std::size_t const half = count / 2;
    std::vector<double> magnitudes(half + 1, 0.0);
    if (count < 2)
        return magnitudes;
    double const mean = std::accumulate(samples.begin(), samples.begin() + count, 0.0) / count;
    std::vector<double> record(count);
    for (std::size_t i = 0; i < count; ++i) {
        double const window = hann ? 0.5 * (1.0 - std::cos(TWO_PI * i / (count - 1))) : 1.0;
        record[i] = (samples[i] - mean) * window;
    }
    std::vector<std::complex<double>> spectrum(half + 1);
    kissfft<double>(half, false).transform_real(record.data(), spectrum.data());
    // Output 0 carries the DC term in its real part and the Nyquist term in
    // its imaginary part.
    magnitudes[0] = std::fabs(spectrum[0].real());
    for (std::size_t k = 1; k < half; ++k)
        magnitudes[k] = std::abs(spectrum[k]);
    magnitudes[half] = std::fabs(spectrum[0].imag());
    return magnitudes;
}

} // namespace

void HistogramBinning::calculateHarmonics(std::vector<double> const& samples)
{
    if (samples.empty())
        return;
    std::size_t const count = transformLength(samples.size());
    std::size_t const half = count / 2;
    std::vector<double> const magnitudes = magnitudesOf(samples, count, true);

    double sum = 0.0;
    for (std::size_t k = 1; k <= half; ++k)
        sum += magnitudes[k];
    m_harmonics.clear();
    if (sum > 0.0) {
        std::size_t const bars = std::min(half + 1, MAX_HARMONIC_BARS);
        for (std::size_t k = 1; k < bars; ++k)
            m_harmonics.push_back(magnitudes[k] / sum);
    }
    m_harmonicsSampleCount = uint32_t(samples.size() / 2 + 1);

    double const fundamental = fundamentalBin(magnitudes);
    // Below two bins the window's lobes of neighbouring harmonics overlap;
    // such a short record is measured without the window, where whole
    // cycles put each harmonic into a bin of its own.
    if (fundamental > 0.0 && fundamental < 2.0)
        m_totalHarmonicDistortion
            = totalHarmonicDistortion(magnitudesOf(samples, count, false), std::max(1.0, std::round(fundamental)), 0);
    else
        m_totalHarmonicDistortion = totalHarmonicDistortion(magnitudes, fundamental, -1);
}

double HistogramBinning::fundamentalBin(std::vector<double> const& magnitudes)
{
    std::size_t const last = magnitudes.size() - 1;
    if (last < 1)
        return 0.0;
    std::size_t peak = 1;
    for (std::size_t k = 1; k <= last; ++k) {
        if (magnitudes[k] > magnitudes[peak])
            peak = k;
    }
    if (!(magnitudes[peak] > 0.0))
        return 0.0;
    // The frequency in bins, from the power in the main lobe.
    double weighted = 0.0;
    double power = 0.0;
    for (std::size_t k = peak - 1; k <= std::min(last, peak + 1); ++k) {
        weighted += k * magnitudes[k] * magnitudes[k];
        power += magnitudes[k] * magnitudes[k];
    }
    return weighted / power;
}

double HistogramBinning::totalHarmonicDistortion(std::vector<double> const& magnitudes, double fundamental,
                                                 long lobeHalfWidth)
{
    if (!(fundamental > 0.0))
        return THD_LIMIT;
    long const last = long(magnitudes.size()) - 1;
    // Each tone spreads over the window's main lobe; the lobes of neighbouring
    // harmonics must not overlap.
    long const halfWidth
        = lobeHalfWidth >= 0 ? lobeHalfWidth : std::clamp((std::lround(fundamental) - 1) / 2, 0L, 2L);
    auto lobePower = [&](long centre) {
        double sum = 0.0;
        for (long k = std::max(1L, centre - halfWidth); k <= std::min(last, centre + halfWidth); ++k)
            sum += magnitudes[k] * magnitudes[k];
        return sum;
    };
    double const fundamentalPower = lobePower(std::lround(fundamental));
    double harmonicPower = 0.0;
    for (int harmonic = 2;; ++harmonic) {
        long const centre = std::lround(harmonic * fundamental);
        if (centre - halfWidth > last)
            break;
        harmonicPower += lobePower(centre);
    }
    double const thd = std::sqrt(harmonicPower / fundamentalPower) * 100.0;
    return std::isfinite(thd) ? std::min(thd, THD_LIMIT) : THD_LIMIT;
}

INTERNATIONAL_STRING HistogramBinning::convertToStringEnum(AUTO_BINNING value)
{
    return value == AUTO_BINNING_ON ? STR_SK_ON : STR_SK_OFF;
}

INTERNATIONAL_STRING HistogramBinning::convertToStringEnum(HISTOGRAM_LOW_CENTRE_BIN value)
{
    return value == HISTOGRAM_BIN_LOW ? STR_LOW : STR_CENTER;
}

INTERNATIONAL_STRING HistogramBinning::convertToStringEnum(HISTOGRAM_HIGH_SPAN_BIN value)
{
    return value == HISTOGRAM_BIN_HIGH ? STR_HIGH : STR_SPAN;
}

} // namespace Kestrune
