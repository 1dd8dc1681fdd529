#pragma once

#include <string>

class QDateTime;

namespace Quarl {
class Clock;
}

namespace Kestrune {

class FunctionManager;
class IoManager;
class RemoteManager;

// The instrument-wide settings remote commands reach: line frequency, input
// terminals and delays, guarding, time stamping, the reading memory, the
// rear trigger output, the display, date and time, the self test, the
// ambient temperatures and the modification level. Model settings go
// through actions on the GUI thread; the display switch and the clock texts
// are handled on the calling thread.
class RemoteGlobalView
{
public:
    // A date or time of day that does not exist.
    static constexpr short MR_INVALID_DATE = -31707;
    static constexpr short MR_INVALID_TIME = -31708;

    explicit RemoteGlobalView(RemoteManager* pManager);
    virtual ~RemoteGlobalView();

    // Takes the I/O manager the display operations call.
    void initialize();
    // The clock the date and time texts read (the machine's by default).
    void setClock(Quarl::Clock const* pClock);

    // Above 55.0 Hz selects 60 Hz, anything else 50 Hz.
    short setLineFrequency(double hz);
    short setLineFrequencyAuto(unsigned char value);
    // 0 front, 1 rear, 2 scan (the type follows the scan calculation), 3 isolated.
    short setInputTerminalRouting(unsigned char index);
    short setScanCalculation(unsigned char index);
    short setExternalGuarding(bool on);
    short setFrontDelayState(bool automatic);
    short setRearDelayState(bool automatic);
    short setFrontDelayPeriod(double seconds);
    short setRearDelay(double seconds);
    short setTimestampingState(bool on);
    short setMemoryLocation(unsigned char index);
    short setTriggerOutputEvent(unsigned char index);
    short setTriggerOutputSlope(unsigned char index);
    short generateTriggerOutputPulse();
    // Directly on the calling thread; true when the display state changed.
    bool setDisplay(bool on);
    short setDisplayColorScheme(unsigned scheme);
    short setDisplayBrightness(unsigned value);
    short setDisplayDimmerTimeout(unsigned minutes);
    short setTime(unsigned char hour, unsigned char minute, unsigned char second);
    short setDate(unsigned short year, unsigned char month, unsigned char day);
    // One pass of the self test, then back to the last primary function
    // whatever its outcome; true when the self test failed.
    bool initiateSelftest();

    double lineFrequency() const;
    std::string lineFrequencyAsString() const;
    std::string lineFrequencyAutoAsString() const;
    std::string inputTerminalRoutingAsString() const;
    std::string scanCalculationAsString() const;
    bool isExternalGuardingEnabled() const;
    bool isFrontDelayAutomatic() const;
    bool isRearDelayAutomatic() const;
    std::string frontDelayAsString() const;
    std::string rearDelayAsString() const;
    bool isTimestampingEnabled() const;
    std::string memoryLocationAsString() const;
    std::string triggerOutputEventAsString() const;
    std::string triggerOutputSlopeAsString() const;
    bool isDisplayEnabled() const;
    unsigned displayColorScheme() const;
    unsigned displayBrightness() const;
    unsigned displayDimmerTimeout() const;
    std::string systemTemperatureAsString() const;
    float systemTemperature() const;
    std::string modificationLevelAsString() const;
    // "hour,minute,second" and "year,month,day" of the local clock, without
    // leading zeros; "0,0,0" without a valid local time.
    std::string timeAsString() const;
    std::string dateAsString() const;

    // The 4470A emulation's line frequency (50 Hz, 60 Hz), input terminals
    // and guarding choices. A scan routing is refused (-31701) while DCI,
    // ACI or PRT is active; the terminal and guarding settings report success
    // whatever the model answered.
    short set4470LineFrequency(unsigned char index);
    short set4470InputTerminalRouting(unsigned char index);
    short set4470InputGuarding(unsigned char index);

private:
    // The fields of the local time, or "0,0,0" without one.
    std::string clockText(std::string (*fields)(QDateTime const&)) const;

    RemoteManager* m_pManager;
    IoManager* m_pIoManager = nullptr;
    FunctionManager* m_pFunctionManager = nullptr;
    Quarl::Clock const* m_pClock;
};

} // namespace Kestrune
