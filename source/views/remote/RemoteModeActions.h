#pragma once

#include "CommandAction.h"
#include "InputsOperation.h"
#include "OperationBase.h"
#include "RemoteHelpers.h"
#include "primary/AcquisitionSettings.h"
#include "primary/OhmsSenseGroup.h"

namespace Kestrune {

// The mode, input and self-test requests of the remote views. A setting the
// model refuses completes at once with the model's code; a setting sent to
// the hardware completes with its acknowledgement.

// The aperture mode of a function.
class RemoteApertureModeAction : public CommandAction
{
public:
    RemoteApertureModeAction(REMOTE_FUNCTION function, AcquisitionSettings::APERTURE_MODE mode)
        : m_function(function)
        , m_mode(mode)
    {
    }
    MRESULT execute() override;

private:
    REMOTE_FUNCTION m_function;
    AcquisitionSettings::APERTURE_MODE m_mode;
};

// The ohms mode of a sensing's group.
class RemoteOhmsModeAction : public CommandAction
{
public:
    RemoteOhmsModeAction(OperationBase::TERMINAL_SENSING sensing, OhmsSenseGroup::OHMS_MODE mode)
        : m_sensing(sensing)
        , m_mode(mode)
    {
    }
    MRESULT execute() override;

protected:
    OperationBase::TERMINAL_SENSING m_sensing;
    OhmsSenseGroup::OHMS_MODE m_mode;
};

// As above, for a change that also changes the sensing of the active
// function: it completes when the function change is complete.
class RemoteOhmsTerminalSenseModeAction : public RemoteOhmsModeAction
{
public:
    using RemoteOhmsModeAction::RemoteOhmsModeAction;
    MRESULT execute() override;
};

// The input terminals by choice: front, rear, scan (as the scan calculation
// says) or isolated.
class RemoteInputSelectionAction : public CommandAction
{
public:
    explicit RemoteInputSelectionAction(unsigned char choice)
        : m_choice(choice)
    {
    }
    MRESULT execute() override;

private:
    unsigned char m_choice;
};

class Remote4470InputTerminalAction : public CommandAction
{
public:
    explicit Remote4470InputTerminalAction(InputsOperation::INPUT_TYPE type)
        : m_type(type)
    {
    }
    MRESULT execute() override;

private:
    InputsOperation::INPUT_TYPE m_type;
};

// Whether the front (0) or the rear (any other value) terminals are selected.
class RemoteInputTerminalQueryAction : public CommandAction
{
public:
    explicit RemoteInputTerminalQueryAction(unsigned char rear)
        : m_isRearAsked(rear != 0)
    {
    }
    MRESULT execute() override;

private:
    bool m_isRearAsked;
};

// One pass of the customer self test, shown in the diagnostics popup;
// completes when the test ends.
class RemoteSelftestAction : public CommandAction
{
public:
    MRESULT execute() override;
};

// 0 while an AC function is active, else MR_AC_FUNCTION_NOT_ACTIVE.
class RemoteCheckAcActiveAction : public CommandAction
{
public:
    static constexpr MRESULT MR_AC_FUNCTION_NOT_ACTIVE = -31700;
    MRESULT execute() override;
};

// Rolling averaging over a count of readings.
class Remote4470RollingAverageAction : public CommandAction
{
public:
    explicit Remote4470RollingAverageAction(unsigned count)
        : m_count(count)
    {
    }
    MRESULT execute() override;

private:
    unsigned m_count;
};

} // namespace Kestrune
