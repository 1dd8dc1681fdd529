#pragma once

#include "calculations/StatisticsCalculation.h"

#include <QList>

namespace Kestrune {

class AcSettings;
class AdjustOperation;
class DevorizeRanges;
class DigitizeOperation;
class FunctionManager;
class GlobalSetupOperation;
class MemorySetupOperation;
class PrimaryOperation;
class SecondaryOperation;

// The I/O manager's calls that the operations make directly; the I/O manager
// implements them and says from which threads each may be called. They are
// virtual, so the model reaches them without linking the hardware.
class MeasurementIo
{
public:
    virtual ~MeasurementIo() = default;

    // The I/O manager, or null while there is none (or no I/O side is linked).
    static MeasurementIo* ioManager();

    virtual bool setDisplay(bool on) = 0;
    virtual bool isDisplayEnabled() const = 0;
    virtual void enableStatistics(bool on) = 0;
    virtual bool isStatisticsEnabled() const = 0;
    virtual void setEmulationMode(int mode) = 0;
    virtual unsigned measurementsQueued() const = 0;

    virtual bool nextPrimaryMeasurementWithTimestamp(double& value, double& seconds) = 0;
    virtual void resetReadCursor() = 0;
    virtual bool hasReset() = 0;
    // A function change begins: no reading of the function before is
    // answered from here on.
    virtual void leaveFunction() = 0;
    virtual StatisticsCalculation::STATISTICS_SUMMARY getStatsSummary(bool inPpm) const = 0;
    virtual bool areReadingsTimestamped() const = 0;

    virtual void setPrimaryDisplayRange(DevorizeRanges* pRanges) = 0;
    virtual void setDisplayRanges(DevorizeRanges* pPrimary, DevorizeRanges* pSecondary) = 0;

    virtual bool isRfSensorInitialized() const = 0;
    virtual void rfAbort() = 0;
    virtual void rfReset() = 0;
    virtual bool rfSetFrequency(double hertz) = 0;
    virtual double rfFrequency() const = 0;
    virtual bool rfSetAverageCount(unsigned count) = 0;
    // The power of the sensor's last reading, in watts, whatever unit and
    // reference it was shown in; not a number before one.
    virtual double rfPresentPower() const = 0;
};

// The typed signal and slot connections between model objects and the I/O
// manager. The I/O side, which knows both, installs them; the model makes each
// when it always has. Without an I/O side there is nothing to connect.
struct MeasurementIoLinks {
    MeasurementIo* (*ioManager)();
    void (*functionManager)(FunctionManager* pManager, QList<PrimaryOperation*> const& primaries,
        QList<SecondaryOperation*> const& secondaries);
    void (*acSettings)(AcSettings* pSettings, MeasurementIo* pIo);
    void (*adjustOperation)(AdjustOperation* pOperation, MeasurementIo* pIo);
    void (*digitizeOperation)(DigitizeOperation* pOperation, MeasurementIo* pIo);
    void (*globalSetupOperation)(GlobalSetupOperation* pOperation);
    void (*memorySetupOperation)(MemorySetupOperation* pOperation);

    static bool install(MeasurementIoLinks const& links);
    static MeasurementIoLinks const& installed();
};

} // namespace Kestrune
