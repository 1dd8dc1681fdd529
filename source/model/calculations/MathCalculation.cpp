#include "MathCalculation.h"

#include "MeasurementStatus.h"

#include <cmath>

namespace Kestrune {

namespace {

// Reference power of each dBm type as V^2 / R in 1 mW, 50, 75 and 600 ohm.
constexpr double DBM_50_OHM_REFERENCE = 0.05;
constexpr double DBM_75_OHM_REFERENCE = 0.075;
constexpr double DBM_600_OHM_REFERENCE = 0.6;

double ordinaryOrNan(double value)
{
    return MeasurementStatus::isNotInfinite(value) ? value : MeasurementStatus::scpiNan();
}

double dbm(double volts, double reference)
{
    return 10.0 * std::log10(volts * volts / reference);
}

} // namespace

double MathCalculation::applyMath(double value)
{
    m_isAddToQueue = true;
    if (!m_isMathActivated)
        return value;

    double y = value;
    switch (m_averagingType) {
    case BLOCK_AVERAGING:
        y = blockAverage(value);
        m_isAddToQueue = m_isBlockComplete;
        break;
    case ROLLING_AVERAGING:
        y = rollingAverage(value);
        break;
    case NO_AVERAGING:
        break;
    }

    if (!MeasurementStatus::isNotInfinite(y))
        return y;
    y = scale(y);
    if (m_isUnitConversionActivated && MeasurementStatus::isNotInfinite(y))
        y = convertUnit(y);
    return y;
}

double MathCalculation::scale(double value) const
{
    return ordinaryOrNan((m_m * value - m_c) / m_z);
}

double MathCalculation::convertUnit(double value) const
{
    switch (m_referenceType) {
    case PERCENT:
        return ordinaryOrNan(value * 100.0);
    case DBM_50_OHM:
        return ordinaryOrNan(dbm(value, DBM_50_OHM_REFERENCE));
    case DBM_75_OHM:
        return ordinaryOrNan(dbm(value, DBM_75_OHM_REFERENCE));
    case DBM_600_OHM:
        return ordinaryOrNan(dbm(value, DBM_600_OHM_REFERENCE));
    case DB_UNITY:
        return ordinaryOrNan(20.0 * std::log10(std::fabs(value)));
    case NO_REFERENCE:
        break;
    }
    return value;
}

uint32_t MathCalculation::averageCount() const
{
    // A count of 0 would never complete a block nor hold a window.
    return m_averageCount == 0 ? 1 : m_averageCount;
}

double MathCalculation::blockAverage(double value)
{
    m_isBlockComplete = false;
    if (!MeasurementStatus::isNotInfinite(value)) {
        // Pass the invalid reading on at once and start a new block.
        reset();
        m_isBlockComplete = true;
        return MeasurementStatus::toScpiDouble(value);
    }
    m_runningSum += value;
    ++m_readingsCounted;
    if (m_readingsCounted < averageCount())
        return 0.0;
    double const average = m_runningSum / m_readingsCounted;
    m_runningSum = 0.0;
    m_readingsCounted = 0;
    m_isBlockComplete = true;
    return average;
}

void MathCalculation::CompensatedSum::add(double value)
{
    // Knuth's two-sum: the rounded sum and its exact error.
    double const sum = m_high + value;
    double const virtualValue = sum - m_high;
    double const error = (m_high - (sum - virtualValue)) + (value - virtualValue);
    // Fold the error in and renormalise, so the low part stays below half an
    // ulp of the high part.
    double const low = m_low + error;
    m_high = sum + low;
    m_low = low - (m_high - sum);
}

double MathCalculation::rollingAverage(double value)
{
    if (!MeasurementStatus::isNotInfinite(value)) {
        reset();
        return MeasurementStatus::toScpiDouble(value);
    }
    m_rollingWindow.push_back(value);
    m_rollingSum.add(value);
    if (m_rollingWindow.size() > averageCount()) {
        m_rollingSum.add(-m_rollingWindow.front());
        m_rollingWindow.pop_front();
    }
    m_readingsCounted = uint32_t(m_rollingWindow.size());
    return m_rollingSum.value() / m_readingsCounted;
}

void MathCalculation::reset()
{
    m_runningSum = 0.0;
    m_readingsCounted = 0;
    m_isBlockComplete = false;
    m_rollingSum.clear();
    m_rollingWindow.clear();
}

void MathCalculation::clear()
{
    reset();
}

void MathCalculation::setScaling(double m, double c, double z, bool isNormalized)
{
    m_m = m;
    m_c = c;
    m_z = z;
    m_isNormalized = isNormalized;
}

void MathCalculation::setReferenceType(REFERENCE_TYPE referenceType)
{
    m_referenceType = referenceType;
}

void MathCalculation::setAveraging(AVERAGING_TYPE averagingType, uint32_t count)
{
    m_averagingType = averagingType;
    m_averageCount = count;
    reset();
}

void MathCalculation::setMathActivated(bool isActivated)
{
    m_isMathActivated = isActivated;
}

void MathCalculation::setUnitConversionActivated(bool isActivated)
{
    m_isUnitConversionActivated = isActivated;
}

} // namespace Kestrune
