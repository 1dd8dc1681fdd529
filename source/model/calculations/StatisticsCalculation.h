#pragma once

#include <cstdint>

namespace Kestrune {

// Running count, extremes, mean and standard deviation of the readings, in
// constant time per reading and safe against large offsets (Welford's update).
// A reading that is not an ordinary number invalidates the figures until the
// next reset; from then on only the count grows.
class StatisticsCalculation
{
public:
    struct STATISTICS_SUMMARY
    {
        double maximum;
        double minimum;
        double mean;
        double standardDeviation; // in ppm of the mean when isPpm is set
        uint32_t count;
        bool isPpm;

        STATISTICS_SUMMARY();
        void reset();
    };

    StatisticsCalculation();

    bool addMeasurement(double value);
    void resetMinimum();
    void resetMaximum();
    void reset();

    bool isValid() const { return m_isValid; }
    bool isNewMinimum() const { return m_isNewMinimum; }
    bool isNewMaximum() const { return m_isNewMaximum; }
    double mean() const;
    double variance() const;
    double standardDeviation() const;
    double standardDeviationAsPpm() const;
    STATISTICS_SUMMARY dataSet(bool isPpm) const;
    uint32_t numberOfMeasurements() const { return m_count; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }

private:
    bool m_isValid = true;
    bool m_isNewMinimum = false;
    bool m_isNewMaximum = false;
    double m_maximum = 0.0;
    double m_minimum = 0.0;
    double m_mean = 0.0;
    double m_runningMean = 0.0;
    double m_sumOfSquares = 0.0;
    double m_runningSumOfSquares = 0.0;
    uint32_t m_count = 0;
};

} // namespace Kestrune
