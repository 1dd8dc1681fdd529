#pragma once

#include "CommandAction.h"
#include "RemoteActions.h"
#include "StringOrNumericParam.h"

namespace Kestrune {

class CounterOperation;
class DevorizeRanges;
class PrimaryOperation;
class ThermocoupleOperation;

// CONFigure: selects a measurement function and applies its range and
// resolution (gate time for the counter, type for the thermocouple) in one
// step. The request completes when the model has taken the change, or with
// the inguard's acknowledgement of the range or the function change. While
// function changes are locked the action stays queued and runs again.
class RemoteFunctionConfigurationAction : public CommandAction
{
public:
    RemoteFunctionConfigurationAction(REMOTE_FUNCTION function, StringOrNumericParam const& param);
    MRESULT execute() override;

    // The function manager's setter of a configurable function; null for any
    // other code.
    static RemoteHelpers::FunctionSetter mapToFunction(REMOTE_FUNCTION function);

private:
    MRESULT invalidFunction();
    MRESULT setRangeResolutionAndFunction(REMOTE_FUNCTION function);
    MRESULT setCapacitanceFunction();
    MRESULT setCounterFunction(REMOTE_FUNCTION function);
    MRESULT setThermocoupleFunction();
    MRESULT setPrtFunction(REMOTE_FUNCTION function);
    MRESULT setFunction(REMOTE_FUNCTION function);

    MRESULT configureRangeAndResolution(DevorizeRanges const* pRanges, PrimaryOperation* pOperation);
    MRESULT configureResolution(DevorizeRanges const* pRanges, PrimaryOperation* pOperation);
    MRESULT configureThermocoupleTypeAndResolution(DevorizeRanges const* pRanges, ThermocoupleOperation* pOperation);
    MRESULT configureCounterGateTime(CounterOperation* pOperation) const;
    void setPresetRangeLimits(DevorizeRanges const* pRanges);
    void setPresetResolutionLimits(DevorizeRanges const* pRanges);

    // The settings of the active function changed: done with the range
    // change; otherwise the function changes with them.
    MRESULT respond(bool isActive, MRESULT code, REMOTE_FUNCTION function);
    MRESULT configureFunction(MRESULT code, REMOTE_FUNCTION function);

    REMOTE_FUNCTION m_function;
    double m_range;
    double m_resolution;
    std::string m_rangeKeyword;
    std::string m_resolutionKeyword;
    double m_computedRange = -1.0;
    double m_computedResolution = -1.0;
};

// CONFigure?: the active function's name with its range and resolution (or
// its gate time, type letter, ...) between double quotes.
class RemoteFunctionConfigurationQueryAction : public CommandAction
{
public:
    MRESULT execute() override;
};

} // namespace Kestrune
