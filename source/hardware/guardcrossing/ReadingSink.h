#pragma once

#include "guardcrossing/InGuardMessage.h"
#include "calculations/MathCalculation.h"

#include <mutex>

namespace Kestrune {

class DevorizeRanges;

// Where the guard-crossing port hands the inguard's readings: the measurement
// queue's producer side, as narrow as the port needs it.
class ReadingSink
{
public:
    virtual ~ReadingSink() = default;

    virtual void push(double reading) = 0;
    virtual void push(InGuardMessage::TIMESTAMPED_MEASUREMENT const& reading) = 0;
    virtual void push(InGuardMessage::EXTENDED_MEASUREMENT const& reading) = 0;
    virtual void push(InGuardMessage::SCAN_MEASUREMENT const& reading) = 0;
    virtual void push(InGuardMessage::EXTENDED_SCAN_MEASUREMENT const& reading) = 0;
    // Raw sample blocks, one call per packet.
    virtual void push(unsigned char* data, unsigned int length, unsigned short sampleSize) = 0;
    virtual void push(unsigned char* data, unsigned int length, unsigned short sampleSize,
                      unsigned short secondSize) = 0;

    // 0 stamped, 1 off; any other value takes no 64-bit block records.
    virtual int timestampMode() const = 0;
    virtual void timestampAndSetScale(double scale) = 0;
    // The terminals value carried by INPUT_SOURCE_CHANGE_TOKEN.
    virtual void setTerminals(unsigned short terminals) = 0;
    // The range the inguard confirmed (CHANGE_RANGE) at the end of the last
    // list sent: the readings from now on are taken on it. A report to a list
    // that another one follows is not passed on.
    virtual void confirmRange(uint8_t inguardIndex) = 0;
    // The inguard takes no more readings of the run it was initiated for: a
    // settings list restarts its trigger, or a frame that may have carried
    // one of them was lost.
    virtual void endTriggerRun() = 0;

    // Reconfigurations: each locks `readerMutex` together with the queue's own
    // mutex, so a change never lands in the middle of a parsed read. The
    // ranges become the queue's.
    virtual void setPrimaryDisplayRange(DevorizeRanges* pRanges, std::mutex& readerMutex) = 0;
    virtual void setDisplayRanges(DevorizeRanges* pPrimary, DevorizeRanges* pSecondary, std::mutex& readerMutex) = 0;
    virtual void setMathActivation(bool isActive, std::mutex& readerMutex) = 0;
    virtual void setMathScaling(double m, double c, double z, bool isNormalized, std::mutex& readerMutex) = 0;
    virtual void setMathAveraging(MathCalculation::AVERAGING_TYPE type, unsigned count, std::mutex& readerMutex) = 0;
    virtual void setMathUnits(bool isUsingUnits, MathCalculation::REFERENCE_TYPE reference,
                              std::mutex& readerMutex) = 0;
};

} // namespace Kestrune
