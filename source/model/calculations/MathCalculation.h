#pragma once

#include <cstdint>
#include <deque>

namespace Kestrune {

// Applies the user's math to each reading on the I/O thread: block or rolling
// averaging, the (M x - C) / Z scaling and a percent or decibel conversion.
// Each reading costs constant time. The measurement queue writes the settings
// under its own locks; this class has none.
class MathCalculation
{
public:
    enum REFERENCE_TYPE : uint8_t {
        NO_REFERENCE = 0,
        PERCENT = 1,
        DBM_50_OHM = 2,
        DBM_75_OHM = 3,
        DBM_600_OHM = 4,
        DB_UNITY = 5,
    };

    enum AVERAGING_TYPE : uint8_t {
        NO_AVERAGING = 0,
        BLOCK_AVERAGING = 1,
        ROLLING_AVERAGING = 2,
    };

    double applyMath(double value);

    // False when the last reading left a block average incomplete.
    bool addToQueue() const { return m_isAddToQueue; }
    void setAddToQueue(bool isAddToQueue) { m_isAddToQueue = isAddToQueue; }

    void reset();
    void clear();

    void setScaling(double m, double c, double z, bool isNormalized);
    void setReferenceType(REFERENCE_TYPE referenceType);
    // A new averaging setting starts a fresh average.
    void setAveraging(AVERAGING_TYPE averagingType, uint32_t count);
    void setMathActivated(bool isActivated);
    void setUnitConversionActivated(bool isActivated);

    // The remote formatter picks ranges for math results from these.
    double m() const { return m_m; }
    double c() const { return m_c; }
    double z() const { return m_z; }
    bool isNormalized() const { return m_isNormalized; }
    REFERENCE_TYPE referenceType() const { return m_referenceType; }
    bool isMathActivated() const { return m_isMathActivated; }
    bool isUnitConversionActivated() const { return m_isUnitConversionActivated; }
    // The percent or decibel value of a scaled result.
    double convertUnit(double value) const;

private:
    // A sum carried as an unevaluated pair of doubles: each addition's
    // rounding error is kept in the low part, so readings that leave the
    // window take exactly what they brought.
    class CompensatedSum
    {
    public:
        void add(double value);
        double value() const { return m_high + m_low; }
        void clear() { m_high = m_low = 0.0; }

    private:
        double m_high = 0.0;
        double m_low = 0.0;
    };

    double blockAverage(double value);
    double rollingAverage(double value);
    double scale(double value) const;
    uint32_t averageCount() const;

    double m_m = 1.0;
    double m_c = 0.0;
    double m_z = 1.0;
    double m_runningSum = 0.0;
    REFERENCE_TYPE m_referenceType = NO_REFERENCE;
    AVERAGING_TYPE m_averagingType = NO_AVERAGING;
    bool m_isMathActivated = false;
    bool m_isUnitConversionActivated = false;
    bool m_isNormalized = false;
    bool m_isAddToQueue = true;
    bool m_isBlockComplete = false;
    uint32_t m_averageCount = 0;
    uint32_t m_readingsCounted = 0;
    CompensatedSum m_rollingSum;
    std::deque<double> m_rollingWindow;
};

} // namespace Kestrune
