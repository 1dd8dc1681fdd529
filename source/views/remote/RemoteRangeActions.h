#pragma once

#include "CommandAction.h"
#include "RemoteHelpers.h"

#include <functional>

namespace Kestrune {

class DevorizeRanges;
class PrimaryOperation;

// The range, auto-range and resolution requests of the remote views. Each
// finds the function's range table and operation on the GUI thread. A change
// of the table in use completes with the inguard's acknowledgement of the
// range (or of operation complete when only the resolution moved); a change
// of a table not in use is only stored and completes at once.
class RemoteRangeOrResolutionAction : public CommandAction
{
public:
    using Change = std::function<short(DevorizeRanges&)>;

    explicit RemoteRangeOrResolutionAction(REMOTE_FUNCTION function)
        : m_function(function)
    {
    }

protected:
    // True ohms over the scanned inputs measures on fixed ranges.
    static bool isTrueOhmsActiveWithScan();
    // Makes a change of the function's table and hands its code to the
    // waiting sender: 2 sends the range and waits for the acknowledgement
    // while the table is in use, 0 refreshes the resolution of the table in
    // use and waits for operation complete, anything else completes at once.
    // A range the settings file cannot keep is not taken: the table is put
    // back and the sender gets MR_SAVE_FAILED.
    static void setPendingAction(REMOTE_FUNCTION function, Change const& change);

    REMOTE_FUNCTION m_function;
};

class RemoteAutoRangingRequestAction : public RemoteRangeOrResolutionAction
{
public:
    RemoteAutoRangingRequestAction(REMOTE_FUNCTION function, bool on)
        : RemoteRangeOrResolutionAction(function)
        , m_isOn(on)
    {
    }
    MRESULT execute() override;

private:
    bool m_isOn;
};

// Whether inguard auto-ranging is on, for a function or (without one) for
// the active function.
class RemoteAutoRangingResponseAction : public RemoteRangeOrResolutionAction
{
public:
    explicit RemoteAutoRangingResponseAction(REMOTE_FUNCTION function = REMOTE_FN_NONE)
        : RemoteRangeOrResolutionAction(function)
    {
    }
    MRESULT execute() override;
};

// The default range; auto-ranging stays as it is.
class RemoteDefaultRangeRequestAction : public RemoteRangeOrResolutionAction
{
public:
    using RemoteRangeOrResolutionAction::RemoteRangeOrResolutionAction;
    MRESULT execute() override;
};

// A preset of the range table: the minimum or maximum range, the default,
// lowest or highest resolution.
class RemotePresetRangeOrResolutionRequestAction : public RemoteRangeOrResolutionAction
{
public:
    using Preset = MRESULT (DevorizeRanges::*)();
    RemotePresetRangeOrResolutionRequestAction(Preset preset, REMOTE_FUNCTION function)
        : RemoteRangeOrResolutionAction(function)
        , m_preset(preset)
    {
    }
    MRESULT execute() override;

private:
    Preset m_preset;
};

// A range or resolution from a value.
class RemoteRangeOrResolutionRequestAction : public RemoteRangeOrResolutionAction
{
public:
    using Setter = MRESULT (DevorizeRanges::*)(double);
    RemoteRangeOrResolutionRequestAction(Setter setter, double value, REMOTE_FUNCTION function)
        : RemoteRangeOrResolutionAction(function)
        , m_setter(setter)
        , m_value(value)
    {
    }
    MRESULT execute() override;

private:
    Setter m_setter;
    double m_value;
};

// A range or resolution factor of the table, as a double.
class RemoteRangeOrResolutionResponseAction : public RemoteRangeOrResolutionAction
{
public:
    using Getter = double (DevorizeRanges::*)() const;
    RemoteRangeOrResolutionResponseAction(Getter getter, REMOTE_FUNCTION function)
        : RemoteRangeOrResolutionAction(function)
        , m_getter(getter)
    {
    }
    MRESULT execute() override;

private:
    Getter m_getter;
};

class RemoteResolutionAsDigitsAction : public RemoteRangeOrResolutionAction
{
public:
    RemoteResolutionAsDigitsAction(REMOTE_FUNCTION function, unsigned char digits)
        : RemoteRangeOrResolutionAction(function)
        , m_digits(digits)
    {
    }
    MRESULT execute() override;

private:
    unsigned char m_digits;
};

// The resolution in digits, as an unsigned char.
class RemoteResolutionDigitsQueryAction : public CommandAction
{
public:
    explicit RemoteResolutionDigitsQueryAction(REMOTE_FUNCTION function)
        : m_function(function)
    {
    }
    MRESULT execute() override;

private:
    REMOTE_FUNCTION m_function;
};

// The resolution as a percentage of the range.
class Remote3458ResPercentageAction : public CommandAction
{
public:
    Remote3458ResPercentageAction(REMOTE_FUNCTION function, double percent)
        : m_function(function)
        , m_percent(percent)
    {
    }
    MRESULT execute() override;

private:
    REMOTE_FUNCTION m_function;
    double m_percent;
};

// A range of the counter's AC voltage or AC current input path.
class RemoteCounterRangeAction : public CommandAction
{
public:
    RemoteCounterRangeAction(REMOTE_FUNCTION function, double range)
        : m_function(function)
        , m_range(range)
    {
    }
    MRESULT execute() override;

private:
    REMOTE_FUNCTION m_function;
    double m_range;
};

} // namespace Kestrune
