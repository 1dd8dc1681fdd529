#pragma once

#include "language/InternationalString.h"

#include <QObject>

#include <cstdint>
#include <utility>
#include <vector>

namespace Kestrune {

// The bars of the analyze function's histogram chart and, for digitized
// waveforms, of its harmonics chart with the total harmonic distortion, plus
// the histogram settings the user edits. Lives on the GUI thread.
class HistogramBinning : public QObject
{
    Q_OBJECT

public:
    enum AUTO_BINNING { AUTO_BINNING_ON = 0, AUTO_BINNING_OFF = 1 };
    enum HISTOGRAM_BINS { HISTOGRAM_BINS_LOW_HIGH = 0, HISTOGRAM_BINS_CENTRE_SPAN = 1 };
    enum HISTOGRAM_LOW_CENTRE_BIN { HISTOGRAM_BIN_LOW = 0, HISTOGRAM_BIN_CENTRE = 1 };
    enum HISTOGRAM_HIGH_SPAN_BIN { HISTOGRAM_BIN_HIGH = 0, HISTOGRAM_BIN_SPAN = 1 };

    static constexpr unsigned MIN_BIN_COUNT = 1;
    static constexpr unsigned MAX_BIN_COUNT = 100;

    explicit HistogramBinning(QObject* parent = nullptr);

    void setFunctionRange(double low, double high);
    short setLowRange(double value);
    short setHighRange(double value);
    short setSpanRange(double value);
    short setCentreRange(double value);
    void setSpanRangeUnchecked(double value);
    // What each limit may be set to now, low to high: within the function's
    // range and, for low and high, on its side of the other limit. A span
    // must also be above 0.
    std::pair<double, double> lowRangeLimits() const { return {m_functionLow, m_high}; }
    std::pair<double, double> highRangeLimits() const { return {m_low, m_functionHigh}; }
    std::pair<double, double> centreRangeLimits() const { return {m_functionLow, m_functionHigh}; }
    std::pair<double, double> spanRangeLimits() const;
    short setManualBinCount(unsigned char count);
    short setAutoBinning(AUTO_BINNING value);
    short updateHistogramBinType(bool automatic);
    short setHistogramBins(HISTOGRAM_BINS value);
    short setHistogramLowCentreBin(HISTOGRAM_LOW_CENTRE_BIN value);
    short setHistogramHighSpanBin(HISTOGRAM_HIGH_SPAN_BIN value);
    void reset();

    void calculateHistogram(std::vector<double> const& samples, double dataMinimum,
                            double dataMaximum, unsigned char binLimit);
    void calculateHarmonics(std::vector<double> const& samples);
    static uint8_t sturgesAlgorithm(std::vector<double> const& samples);
    // The same rule for a count of samples.
    static uint8_t sturgesBinCount(double sampleCount);
    // The samples of a record that the harmonics use: the largest even count,
    // not above the given one, whose half has no prime factor above 5.
    static std::size_t transformLength(std::size_t count);

    unsigned char manualBinCount() const { return m_manualBinCount; }
    AUTO_BINNING autoBinning() const { return m_autoBinning; }
    bool isAutoBinning() const { return m_autoBinning == AUTO_BINNING_ON; }
    HISTOGRAM_BINS histogramBins() const { return m_limitMode; }
    bool histogramLowCentreBin() const { return m_limitMode != HISTOGRAM_BINS_LOW_HIGH; }
    bool histogramHighSpanBin() const { return m_limitMode != HISTOGRAM_BINS_LOW_HIGH; }
    double getLowRange() const { return m_low; }
    double getHighRange() const { return m_high; }
    double getCentreRange() const { return m_centre; }
    double getSpanRange() const { return m_span; }
    std::vector<double> const& histogramData() const { return m_histogram; }
    std::vector<double> const& harmonicsData() const { return m_harmonics; }
    double getMaxBinCount() const { return m_maxBinCount; }
    uint32_t getHistogramSampleCount() const { return m_histogramSampleCount; }
    double getTotalHarmonicsDist() const { return m_totalHarmonicDistortion; }
    uint32_t getHarmonicsSampleCount() const { return m_harmonicsSampleCount; }

    static INTERNATIONAL_STRING convertToStringEnum(AUTO_BINNING value);
    static INTERNATIONAL_STRING convertToStringEnum(HISTOGRAM_LOW_CENTRE_BIN value);
    static INTERNATIONAL_STRING convertToStringEnum(HISTOGRAM_HIGH_SPAN_BIN value);

private:
    int binOf(double sample, double low, double high, unsigned int binCount) const;
    // The fundamental's frequency in bins, searched from bin 1; 0 for silence.
    static double fundamentalBin(std::vector<double> const& magnitudes);
    // A negative lobe width means the Hann window's, from the fundamental.
    static double totalHarmonicDistortion(std::vector<double> const& magnitudes, double fundamental,
                                          long lobeHalfWidth);

    double m_functionHigh = 0.0;
    double m_functionLow = 0.0;
    double m_low = 0.0;
    double m_high = 0.0;
    double m_centre = 0.0;
    double m_span = 0.0;
    uint8_t m_manualBinCount = 100;
    uint8_t m_autoBinCount = 1;
    uint8_t m_previousBinCount = 0;
    double m_dataMinimum = 0.0;
    double m_dataMaximum = 0.0;
    double m_limitsUsed[2] = {0.0, 0.0};
    std::vector<double> m_histogram;
    std::vector<double> m_harmonics;
    uint32_t m_maxBinCount = 0;
    uint32_t m_histogramSampleCount = 0;
    uint32_t m_harmonicsSampleCount = 0;
    AUTO_BINNING m_autoBinning = AUTO_BINNING_ON;
    HISTOGRAM_BINS m_limitMode = HISTOGRAM_BINS_CENTRE_SPAN;
    double m_totalHarmonicDistortion = 0.0;
};

} // namespace Kestrune
