#pragma once

#include <string>

namespace Kestrune {

class IoManager;
class RemoteManager;

// The remote side of the math scaling, averaging, primary limits and running
// statistics. Math, averaging and limits live in the model and are reached
// through actions on the GUI thread; the statistics live in the measurement
// queue and are read and switched directly on the calling thread.
class RemoteMathView
{
public:
    explicit RemoteMathView(RemoteManager* pManager);
    virtual ~RemoteMathView();

    // Takes the I/O manager the statistics operations call.
    void initialize();

    short setMathState(bool on);
    short setFactorMState(bool on);
    short setFactorCState(bool on);
    short setFactorZState(bool on);
    short setUnitOverrideState(bool on);
    short setAveragingState(bool on);
    short setUnit(unsigned char index);
    short setAveragingType(unsigned char index);
    short resetMathFactors();
    short setFactorM(double value);
    short setFactorC(double value);
    // The last reading becomes the factor.
    short setFactorCFromReading();
    short setFactorZ(double value);
    short setFactorZFromReading();
    // The rolling or the block count, whichever the averaging type selects.
    short setAveragingCount(unsigned count);
    short setLimitsState(bool on);
    short setUpperLimitState(bool on);
    short setLowerLimitState(bool on);
    short setUpperLimit(double value);
    short setLowerLimit(double value);
    short clearLimits();
    short setStatisticsState(bool on);

    bool isMathEnabled() const;
    bool isFactorMEnabled() const;
    bool isFactorCEnabled() const;
    bool isFactorZEnabled() const;
    bool isUnitOverrideEnabled() const;
    bool isAveragingEnabled() const;
    std::string unitAsString() const;
    std::string averagingTypeString() const;
    std::string averagingCountString() const;
    std::string factorMAsString() const;
    std::string factorCAsString() const;
    std::string factorZAsString() const;
    bool isLimitsEnabled() const;
    bool isUpperLimitEnabled() const;
    bool isLowerLimitEnabled() const;
    bool limitsFailed() const;
    std::string upperLimitAsString() const;
    std::string lowerLimitAsString() const;

    bool isStatisticsEnabled() const;
    std::string statisticsCountAsString() const;
    std::string statisticsMeanAsString() const;
    // With ppm, the deviation relative to the mean in parts per million.
    std::string statisticsStandardDeviationAsString(bool ppm) const;
    std::string statisticsMaximumAsString() const;
    std::string statisticsMinimumAsString() const;
    std::string statisticsSpanAsString() const;

private:
    using StatisticsText = void (IoManager::*)(std::string&);
    std::string statisticsText(StatisticsText text) const;

    RemoteManager* m_pManager;
    IoManager* m_pIoManager = nullptr;
};

} // namespace Kestrune
