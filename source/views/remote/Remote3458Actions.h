#pragma once

#include "CommandAction.h"
#include "RemoteHelpers.h"
#include "setup/TriggerSettings.h"

namespace Kestrune {

class DevorizeRanges;

// The 3458A commands that change several model settings at once. Each runs
// on the GUI thread and completes its sender's request with the first
// refusal, or once the measuring side has taken the change.

// SWEEP: both arm layers immediate, the trigger layer timed by the interval,
// and the reading count per trigger.
class Remote3458SweepAction : public CommandAction
{
public:
    Remote3458SweepAction(double interval, unsigned count);
    ~Remote3458SweepAction() override;
    MRESULT execute() override;

private:
    double m_interval;
    unsigned m_count;
};

// TARM: the event source of arm layer 2 and the arm cycles it runs: a single
// arm runs count cycles, one event each, any other arm one cycle per event.
class RemoteTArmEventSourceAction : public CommandAction
{
public:
    RemoteTArmEventSourceAction(TriggerSettings::EVENT_SOURCE source, unsigned count, bool single);
    ~RemoteTArmEventSourceAction() override;
    MRESULT execute() override;

private:
    TriggerSettings::EVENT_SOURCE m_source;
    unsigned m_count;
    bool m_single;
};

// TRIG: the event source of arm layer 1.
class RemoteTriggerEventSourceAction : public CommandAction
{
public:
    explicit RemoteTriggerEventSourceAction(TriggerSettings::EVENT_SOURCE source);
    ~RemoteTriggerEventSourceAction() override;
    MRESULT execute() override;

private:
    TriggerSettings::EVENT_SOURCE m_source;
};

// RESET: the instrument's remote reset, then the 3458A's own defaults on top.
class Remote3458ResetAction : public CommandAction
{
public:
    Remote3458ResetAction();
    ~Remote3458ResetAction() override;
    MRESULT execute() override;
};

// MATH: one 3458A math operation on the instrument's math operation.
class RemoteMathFunctionAction : public CommandAction
{
public:
    // Positions in the 3458A math map.
    enum EM_3458_MATH_FUNCTIONS : unsigned char {
        MATH_OFF = 0,
        MATH_CONT = 1,
        MATH_CTHRM = 2,
        MATH_DB = 3,
        MATH_DBM = 4,
        MATH_FILTER = 5,
        MATH_FTHRM = 6,
        MATH_NULL = 7,
        MATH_PERC = 8,
        MATH_PFAIL = 9,
        MATH_RMS = 10,
        MATH_SCALE = 11,
        MATH_STAT = 12,
    };

    RemoteMathFunctionAction(EM_3458_MATH_FUNCTIONS operation, double value);
    ~RemoteMathFunctionAction() override;
    MRESULT execute() override;

private:
    EM_3458_MATH_FUNCTIONS m_operation;
    double m_value;
};

// SMATH: a math register that has a counterpart in the math operation.
class RemoteStoreMathFunctionAction : public CommandAction
{
public:
    // The 3458A registers counted from 0.
    enum EM_3458_SMATH_FUNCTIONS : unsigned char {
        SMATH_DEGREE = 0,
        SMATH_LOWER = 1,
        SMATH_MAX = 2,
        SMATH_MEAN = 3,
        SMATH_MIN = 4,
        SMATH_NSAMP = 5,
        SMATH_OFFSET = 6,
        SMATH_PERC = 7,
        SMATH_REF = 8,
        SMATH_RES = 9,
        SMATH_SCALE = 10,
        SMATH_SDEV = 11,
        SMATH_UPPER = 12,
        SMATH_HIRES = 13,
        SMATH_PFAILNUM = 14,
    };

    RemoteStoreMathFunctionAction(EM_3458_SMATH_FUNCTIONS reg, double value);
    ~RemoteStoreMathFunctionAction() override;
    MRESULT execute() override;

private:
    EM_3458_SMATH_FUNCTIONS m_register;
    double m_value;
};

} // namespace Kestrune
