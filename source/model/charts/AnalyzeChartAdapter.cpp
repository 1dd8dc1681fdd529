#include "charts/AnalyzeChartAdapter.h"

#include "AnalyzeOperation.h"
#include "DisplayNumbers.h"
#include "MeasurementStatus.h"
#include "NumericUnit.h"
#include "primary/ranges/DevorizeRanges.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Kestrune {

AnalyzeChartAdapter::AnalyzeChartAdapter(AnalyzeOperation* pOperation)
    : m_pOperation(pOperation)
{
}

AnalyzeChartAdapter::~AnalyzeChartAdapter() = default;

void AnalyzeChartAdapter::setRanges(DevorizeRanges const* pRanges)
{
    m_pRanges.reset(pRanges != nullptr ? pRanges->clone() : nullptr);
    m_pAxisRanges.reset(pRanges != nullptr ? pRanges->clone() : nullptr);
}

// The value as the display shows it: in the prefix of the active resolution,
// to its decimal places.
double AnalyzeChartAdapter::roundedAsDisplayed(double value)
{
    if (!m_pRanges)
        return value;
    if (m_pRanges->isInguardAutoRangingActive())
        m_pRanges->setDevorizeIndex(m_pRanges->findDevorizeIndex(value));
    const Resolution resolution = m_pRanges->resolution();
    const double prefix = std::pow(10.0, NumericUnit::asExponent(resolution.unitPrefix()));
    const double places = std::pow(10.0, resolution.decimalPlaces());
    return std::round(value / prefix * places) / places * prefix;
}

void AnalyzeChartAdapter::countLevels()
{
    if (!m_pRanges)
        return;
    const double step =
        m_pRanges->resolution().fullScaleLimit() / std::pow(10.0, m_pRanges->resolutionAsDigits());
    if (!(step > 0.0))
        return;
    const double levels = (m_dataMaximum - m_dataMinimum) / step + 1.0;
    m_levelCount = unsigned(std::min(levels, double(MAXIMUM_LEVEL_COUNT)));
}

void AnalyzeChartAdapter::appendPoint(double value)
{
    if (!MeasurementStatus::isNotInfinite(value)) {
        const double infinity = std::numeric_limits<double>::infinity();
        m_values.push_back(infinity);
        m_tree.append(infinity);
        m_isInfinite = true;
        return;
    }
    const double rounded = roundedAsDisplayed(value);
    m_values.push_back(rounded);
    m_tree.append(rounded);
    m_dataMinimum = std::min(m_dataMinimum, rounded);
    m_dataMaximum = std::max(m_dataMaximum, rounded);
    countLevels();
}

void AnalyzeChartAdapter::appendTimestamp(double seconds)
{
    if (std::isfinite(seconds))
        m_timestamps.push_back(seconds);
}

std::pair<double, double> AnalyzeChartAdapter::autoVerticalRange() const
{
    // Nothing ordinary charted yet: the manual range stands in.
    if (m_dataMaximum < m_dataMinimum)
        return {m_verticalMin, m_verticalMax};
    double margin = (m_dataMaximum - m_dataMinimum) / 10.0;
    // A flat series would give an axis without a span, both ends labelled
    // alike: it gets one around its value instead, or around zero within
    // the range.
    if (margin == 0.0)
        margin = m_dataMaximum != 0.0 ? std::fabs(m_dataMaximum) / 10.0 : m_rangeValue / 10.0;
    if (margin == 0.0)
        margin = 1.0;
    return {m_dataMinimum - margin, m_dataMaximum + margin};
}

std::pair<double, double> AnalyzeChartAdapter::getVerticalLimits() const
{
    return m_isAutoScale ? autoVerticalRange() : std::make_pair(m_verticalMin, m_verticalMax);
}

void AnalyzeChartAdapter::setVerticalRange(double minimum, double maximum)
{
    m_verticalMin = minimum;
    m_verticalMax = maximum;
}

void AnalyzeChartAdapter::setHorizontalRange(double minimum, double maximum)
{
    m_horizontalMin = minimum;
    m_horizontalMax = maximum;
}

void AnalyzeChartAdapter::autoOnceVerticalRange()
{
    std::tie(m_verticalMin, m_verticalMax) = autoVerticalRange();
}

QString AnalyzeChartAdapter::limitAsString(double limit) const
{
    if (!m_pAxisRanges)
        return DisplayNumbers::significant(limit, 6);
    if (m_pAxisRanges->isInguardAutoRangingActive())
        m_pAxisRanges->setDevorizeIndex(m_pAxisRanges->findDevorizeIndex(limit));
    const Resolution resolution = m_pAxisRanges->resolution();
    NumericUnit unit = m_pAxisRanges->unit();
    unit.setPrefix(resolution.unitPrefix());
    const double scaled = limit / std::pow(10.0, unit.prefixAsExponent());
    return QStringLiteral("%L1").arg(scaled, 0, 'f', resolution.decimalPlaces()) + QLatin1Char(' ')
           + (unit.isEngineering() ? unit.asPrefixedExponentString() : unit.asPrefixedString());
}

QString AnalyzeChartAdapter::getVerticalMaxAsString() const
{
    return limitAsString(m_isAutoScale ? getVerticalLimits().second : DisplayNumbers::asEnteredInSinglePrecision(m_verticalMax));
}

QString AnalyzeChartAdapter::getVerticalMinAsString() const
{
    return limitAsString(m_isAutoScale ? getVerticalLimits().first : DisplayNumbers::asEnteredInSinglePrecision(m_verticalMin));
}

void AnalyzeChartAdapter::calculateHarmonics()
{
    m_histogram.calculateHarmonics(m_values);
}

void AnalyzeChartAdapter::calculateHistogram()
{
    m_histogram.calculateHistogram(m_values, m_dataMinimum, m_dataMaximum, uint8_t(m_levelCount));
}

void AnalyzeChartAdapter::init()
{
    reset();
    setPrimaryActive();
}

void AnalyzeChartAdapter::setPrimaryActive()
{
    if (m_pRanges)
        m_rangeValue = m_pRanges->rangeUpperLimit();
    resetVerticalRange();
    resetHorizontalRange();
    m_histogram.setFunctionRange(m_verticalMin, m_verticalMax);
}

void AnalyzeChartAdapter::reset()
{
    m_values.clear();
    m_timestamps.clear();
    m_tree.clear();
    m_isInfinite = false;
    m_accumulatedDuration = -1;
    m_dataMinimum = std::numeric_limits<double>::max();
    m_dataMaximum = -std::numeric_limits<double>::max();
    m_histogram.reset();
    resetVerticalRange();
    resetHorizontalRange();
}

void AnalyzeChartAdapter::start()
{
    updateTrendScaleType(true);
    updateHorizontalScaleType();
}

void AnalyzeChartAdapter::resetVerticalRange()
{
    m_verticalMax = m_rangeValue;
    m_verticalMin = -m_rangeValue;
}

void AnalyzeChartAdapter::updateHorizontalScaleType()
{
    const bool isTimeSpan =
        m_pOperation->getTrendSetupHorizontalSpanType() == AnalyzeOperation::TREND_SETUP_HORIZONTAL_SPAN_TIME;
    if (isTimeSpan == m_isTimeScale)
        return;
    m_isTimeScale = isTimeSpan && isTimeScaleDataAvailable();
}

double AnalyzeChartAdapter::roundUp(double value, double step)
{
    return double(int64_t(value / step) + 1) * step;
}

double AnalyzeChartAdapter::roundDown(double value, double step)
{
    return double(int64_t(value / step)) * step;
}

namespace {

// The first decade of the list not above |value|, else 1.
template <std::size_t N>
double firstDecadeNotAbove(double const (&decades)[N], double value)
{
    const double magnitude = std::fabs(value);
    for (double decade : decades) {
        if (decade <= magnitude)
            return decade;
    }
    return 1.0;
}

} // namespace

double AnalyzeChartAdapter::findVRange(double value)
{
    static constexpr double DECADES[] = {1e6, 1e5, 1e4, 1000, 100, 10, 1, 0.1, 0.01, 0.001, 1e-4, 1e-5, 1e-6};
    return firstDecadeNotAbove(DECADES, value);
}

double AnalyzeChartAdapter::findHRange(double value)
{
    static constexpr double DECADES[] = {1e6, 1e5, 1e4, 1000, 100, 10};
    return firstDecadeNotAbove(DECADES, value);
}

} // namespace Kestrune
