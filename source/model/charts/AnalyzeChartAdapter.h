#pragma once

#include "calculations/HistogramBinning.h"
#include "calculations/MinMaxTree.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

class QString;

namespace Kestrune {

class AnalyzeOperation;
class DevorizeRanges;

// The data behind the analyze charts: the readings (rounded as the display
// shows them) with their time stamps, the min/max tree the trend chart draws
// from, the histogram and harmonics bins, and the chart ranges. Drawing is
// the overlays' business. GUI thread.
class AnalyzeChartAdapter
{
public:
    // The most distinct reading levels the histogram bins tell apart.
    static constexpr unsigned MAXIMUM_LEVEL_COUNT = 255;

    explicit AnalyzeChartAdapter(AnalyzeOperation* pOperation);
    ~AnalyzeChartAdapter();

    AnalyzeChartAdapter(AnalyzeChartAdapter const&) = delete;
    AnalyzeChartAdapter& operator=(AnalyzeChartAdapter const&) = delete;

    void appendPoint(double value);
    void appendTimestamp(double seconds);
    void autoOnceVerticalRange();
    void calculateHarmonics();
    void calculateHistogram();
    HistogramBinning& getHistogramData() { return m_histogram; }
    HistogramBinning const& getHistogramData() const { return m_histogram; }

    double getVerticalMin() const { return m_verticalMin; }
    double getVerticalMax() const { return m_verticalMax; }
    void setVerticalMin(double value) { m_verticalMin = value; }
    void setVerticalMax(double value) { m_verticalMax = value; }
    void setVerticalRange(double minimum, double maximum);
    // The range the trend chart spans: the data's own (widened by a tenth
    // of its span at each end; a flat series by a tenth of its value) under
    // automatic scale, else the manual one.
    std::pair<double, double> getVerticalLimits() const;
    std::pair<double, double> autoVerticalRange() const;
    // The vertical axis texts as the display writes the limits.
    QString getVerticalMaxAsString() const;
    QString getVerticalMinAsString() const;
    double getHorizontalMin() const { return m_horizontalMin; }
    double getHorizontalMax() const { return m_horizontalMax; }
    void setHorizontalMin(double value) { m_horizontalMin = value; }
    void setHorizontalMax(double value) { m_horizontalMax = value; }
    void setHorizontalRange(double minimum, double maximum);

    // Empties the data and takes the range of the active function.
    void init();
    void setPrimaryActive();
    // Empties the data; the level count stays, for the histogram to bin the
    // next readings as finely as the last.
    void reset();
    void stop() { reset(); }
    void start();
    void resetVerticalRange();
    void resetHorizontalRange() { setHorizontalRange(0.0, 0.0); }
    void setRangeValue(double value) { m_rangeValue = value; }
    double rangeValue() const { return m_rangeValue; }
    // Kept for the analyze operation; the charts do not read them.
    void setAccumulatedDuration(int64_t duration) { m_accumulatedDuration = duration; }
    int64_t accumulatedDuration() const { return m_accumulatedDuration; }
    void setCurrentResolutionAsDigits(uint8_t digits) { m_resolutionDigits = digits; }
    uint8_t currentResolutionAsDigits() const { return m_resolutionDigits; }
    // Keeps a copy: rounding re-selects the range for each reading and must
    // not move the active function's own range.
    void setRanges(DevorizeRanges const* pRanges);
    void updateHorizontalScaleType();
    void updateTrendScaleType(bool automatic) { m_isAutoScale = automatic; }

    bool isInfinite() const { return m_isInfinite; }
    bool isTimeScaleDataAvailable() const { return !m_timestamps.empty(); }
    bool getIsTimeScale() const { return m_isTimeScale; }
    bool isAutoScale() const { return m_isAutoScale; }
    unsigned levelCount() const { return m_levelCount; }
    double dataMinimum() const { return m_dataMinimum; }
    double dataMaximum() const { return m_dataMaximum; }
    std::vector<double> const& getPrimaryData() const { return m_values; }
    std::vector<double> const& curveData() const { return m_values; }
    std::vector<double> const& getTimeOffset() const { return m_timestamps; }
    MinMaxTree<double> const& getPrimaryDataTree() const { return m_tree; }

    // The next multiple of step above value, and the multiple at or below it
    // (toward zero for a negative value).
    static double roundUp(double value, double step);
    static double roundDown(double value, double step);
    // The largest decade, from 1e-6 to 1e6, not above |value| (1 when none);
    // the horizontal one from 10 to 1e6.
    static double findVRange(double value);
    static double findHRange(double value);

private:
    double roundedAsDisplayed(double value);
    QString limitAsString(double limit) const;
    void countLevels();

    AnalyzeOperation* m_pOperation;
    std::vector<double> m_values;
    std::vector<double> m_timestamps;
    MinMaxTree<double> m_tree;
    double m_dataMinimum = std::numeric_limits<double>::max();
    double m_dataMaximum = -std::numeric_limits<double>::max();
    bool m_isInfinite = false;
    unsigned m_levelCount = 1;
    int64_t m_accumulatedDuration = 0;
    HistogramBinning m_histogram;
    double m_horizontalMin = 0.0;
    double m_horizontalMax = 0.0;
    double m_verticalMin = 0.0;
    double m_verticalMax = 0.0;
    bool m_isAutoScale = true;
    bool m_isTimeScale = false;
    double m_rangeValue = 0.0;
    uint8_t m_resolutionDigits = 0;
    std::unique_ptr<DevorizeRanges> m_pRanges;
    // The axis texts pick their range on a copy of their own, so drawing
    // moves neither the function's range nor the one the readings round in.
    std::unique_ptr<DevorizeRanges> m_pAxisRanges;
};

} // namespace Kestrune
