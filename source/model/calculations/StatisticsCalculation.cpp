#include "StatisticsCalculation.h"

#include "MathHelpers.h"
#include "MeasurementStatus.h"

#include <cmath>
#include <limits>

namespace Kestrune {

namespace {

constexpr double LARGEST = std::numeric_limits<double>::max();
constexpr double DOUBLE_EPSILON = std::numeric_limits<double>::epsilon();

} // namespace

StatisticsCalculation::STATISTICS_SUMMARY::STATISTICS_SUMMARY()
{
    reset();
}

void StatisticsCalculation::STATISTICS_SUMMARY::reset()
{
    maximum = -LARGEST;
    minimum = LARGEST;
    mean = 0.0;
    standardDeviation = 0.0;
    count = 0;
    isPpm = false;
}

// Starts in the reset state, so that extremes are right even if nobody resets first.
StatisticsCalculation::StatisticsCalculation()
{
    reset();
}

bool StatisticsCalculation::addMeasurement(double value)
{
    if (!m_isValid) {
        ++m_count;
        return false;
    }
    double const v = MeasurementStatus::toScpiDecimal(value);

    double const previousMinimum = m_minimum;
    double const previousMaximum = m_maximum;
    m_minimum = std::fmin(v, m_minimum);
    m_maximum = std::fmax(v, m_maximum);
    // Set when the extreme moved with this reading.
    m_isNewMinimum = !MathHelpers::approximatelyEqual(previousMinimum, m_minimum);
    m_isNewMaximum = !MathHelpers::approximatelyEqual(previousMaximum, m_maximum);

    if (!MeasurementStatus::isNotInfinite(v)) {
        m_isValid = false;
        m_mean = 0.0;
        m_runningMean = 0.0;
        m_runningSumOfSquares = 0.0;
        m_sumOfSquares = MeasurementStatus::scpiNan();
        ++m_count;
        return false;
    }

    if (m_count == 0) {
        m_runningMean = 0.0;
        m_runningSumOfSquares = 0.0;
    }
    ++m_count;
    double const delta = v - m_runningMean;
    m_runningMean += delta / m_count;
    m_runningSumOfSquares += (v - m_runningMean) * delta;
    m_mean = m_runningMean;
    m_sumOfSquares = m_runningSumOfSquares;
    return true;
}

void StatisticsCalculation::resetMinimum()
{
    m_minimum = LARGEST;
    m_isNewMinimum = false;
}

void StatisticsCalculation::resetMaximum()
{
    m_maximum = -LARGEST;
    m_isNewMaximum = false;
}

void StatisticsCalculation::reset()
{
    m_isValid = true;
    m_mean = 0.0;
    m_runningMean = 0.0;
    m_sumOfSquares = 0.0;
    m_runningSumOfSquares = 0.0;
    resetMinimum();
    resetMaximum();
    m_count = 0;
}

double StatisticsCalculation::mean() const
{
    return m_count == 0 ? 0.0 : m_mean;
}

double StatisticsCalculation::variance() const
{
    if (!MeasurementStatus::isNotInfinite(m_sumOfSquares))
        return MeasurementStatus::scpiNan();
    if (m_count <= 1)
        return 0.0;
    return m_sumOfSquares / (m_count - 1);
}

double StatisticsCalculation::standardDeviation() const
{
    double const v = variance();
    return MeasurementStatus::isNotInfinite(v) ? std::sqrt(v) : MeasurementStatus::scpiNan();
}

double StatisticsCalculation::standardDeviationAsPpm() const
{
    double const deviation = standardDeviation();
    double const m = mean();
    if (!MeasurementStatus::isNotInfinite(deviation) || !MeasurementStatus::isNotInfinite(m))
        return MeasurementStatus::scpiNan();
    if (!(std::fabs(m) > DOUBLE_EPSILON))
        return 0.0;
    return deviation / std::fabs(m) * 1e6;
}

StatisticsCalculation::STATISTICS_SUMMARY StatisticsCalculation::dataSet(bool isPpm) const
{
    STATISTICS_SUMMARY summary;
    summary.maximum = m_maximum;
    summary.minimum = m_minimum;
    summary.mean = mean();
    summary.standardDeviation = isPpm ? standardDeviationAsPpm() : standardDeviation();
    summary.count = m_count;
    summary.isPpm = isPpm;
    return summary;
}

} // namespace Kestrune
