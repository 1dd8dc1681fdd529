/*
 * Answers the native commands for thermocouple type and secondary reading, the PRT zero reference
 * and the temperature units. Each handler pairs functionView() with a pointer to one
 * RemoteFunctionView member and leaves the parameter or response work to a parser template.
 * Setters pass their outcome through assertedResult, while queries return the template's result
 * directly. Nothing is kept here between commands, and the handlers become reachable through the
 * table that installTemperatureCommands registers.
 */
#include "TemperatureCommands.h"

// The parser's headers come before any Qt header: a parser record has a
// field named as a Qt keyword.
#include "native_dispatch.h"
#include "parser_templates.h"

#include "FunctionCommandForms.h"
#include "RemoteFunctionView.h"

using Kestrune::RemoteFunctionView;

namespace Parser {

short command_handle_SENS_TEMP_TC_TYPE(const NativeCall& call)
{
    return assertedResult(setEnumeratedState(functionView(), &RemoteFunctionView::setThermocoupleType, call.params));
}

short command_handle_SENS_TEMP_TC_TYPEQRY(const NativeCall&)
{
    return queryValueAsString(functionView(), &RemoteFunctionView::thermocoupleTypeAsString);
}

short command_handle_SENS_TEMP_TC_SEC(const NativeCall& call)
{
    return assertedResult(
        setBooleanState(functionView(), &RemoteFunctionView::setThermocoupleSecondaryState, call.params));
}

short command_handle_SENS_TEMP_TC_SECQRY(const NativeCall&)
{
    return queryBooleanState(functionView(), &RemoteFunctionView::isThermocoupleSecondaryStateEnabled);
}

// The three PRT nodes share one probe.
short command_handle_SENS_TEMP_PRT_RZERO(const NativeCall& call)
{
    return assertedResult(setEnumeratedState(functionView(), &RemoteFunctionView::setPrtReferenceZero, call.params));
}

short command_handle_SENS_TEMP_PRT_RZEROQRY(const NativeCall&)
{
    return queryValueAsString(functionView(), &RemoteFunctionView::prtReferenceZeroAsString);
}

// The thermocouple keeps its own unit; the PRT nodes share one.
short command_handle_TEMP_UNITS(const NativeCall& call)
{
    // One handler serves both sensors: call.constant tells which function the command belongs to,
    // and every constant other than REMOTE_FN_THERMOCOUPLE takes the PRT setter. A further sensor
    // with a unit of its own needs a branch here.
    const auto set = call.constant == REMOTE_FN_THERMOCOUPLE ? &RemoteFunctionView::setThermocoupleUnits
                                                             : &RemoteFunctionView::setPrtUnits;
    return assertedResult(setEnumeratedState(functionView(), set, call.params));
}

short command_handle_TEMP_UNITSQRY(const NativeCall& call)
{
    // The same test as in the setter; if the two differed, a query would report the other sensor's
    // unit.
    const auto get = call.constant == REMOTE_FN_THERMOCOUPLE ? &RemoteFunctionView::thermocoupleUnitsAsString
                                                             : &RemoteFunctionView::prtUnitsAsString;
    return queryValueAsString(functionView(), get);
}

} // namespace Parser

namespace Kestrune {

void installTemperatureCommands()
{
    using namespace Parser;
    installNativeHandlers({
        {NH_SENS_TEMP_TC_TYPE, command_handle_SENS_TEMP_TC_TYPE},
        {NH_SENS_TEMP_TC_TYPEQRY, command_handle_SENS_TEMP_TC_TYPEQRY},
        {NH_SENS_TEMP_TC_SEC, command_handle_SENS_TEMP_TC_SEC},
        {NH_SENS_TEMP_TC_SECQRY, command_handle_SENS_TEMP_TC_SECQRY},
        {NH_SENS_TEMP_PRT_RZERO, command_handle_SENS_TEMP_PRT_RZERO},
        {NH_SENS_TEMP_PRT_RZEROQRY, command_handle_SENS_TEMP_PRT_RZEROQRY},
        {NH_TEMP_UNITS, command_handle_TEMP_UNITS},
        {NH_TEMP_UNITSQRY, command_handle_TEMP_UNITSQRY},
    });
}

} // namespace Kestrune
