#pragma once

#include "calculations/StatisticsCalculation.h"

namespace Kestrune {

class DevorizeRanges;

// The I/O manager's calls that the operations make directly; the I/O manager
// implements them and says from which threads each may be called. They are
// virtual, so the model reaches them without linking the hardware.
class MeasurementIo
{
public:
    virtual ~MeasurementIo() = default;

    virtual bool setDisplay(bool on) = 0;
    virtual void enableStatistics(bool on) = 0;
    virtual void setEmulationMode(int mode) = 0;
    virtual unsigned measurementsQueued() const = 0;

    virtual bool nextPrimaryMeasurementWithTimestamp(double& value, double& seconds) = 0;
    virtual void resetReadCursor() = 0;
    virtual bool hasReset() = 0;
    virtual StatisticsCalculation::STATISTICS_SUMMARY getStatsSummary(bool inPpm) const = 0;
    virtual int timestampMode() const = 0;

    virtual void setPrimaryDisplayRange(DevorizeRanges* pRanges) = 0;
    virtual void setDisplayRanges(DevorizeRanges* pPrimary, DevorizeRanges* pSecondary) = 0;

    virtual bool isRfSensorInitialized() const = 0;
    virtual void rfAbort() = 0;
    virtual void rfReset() = 0;
    virtual bool rfSetFrequency(double hertz) = 0;
    virtual double rfFrequency() const = 0;
    virtual bool rfSetAverageCount(unsigned count) = 0;
};

} // namespace Kestrune
