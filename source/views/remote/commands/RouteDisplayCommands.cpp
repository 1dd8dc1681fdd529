/*
 * Binds the display, memory location, input, scan calculation and trigger output commands to the
 * remote global view. Nearly the whole table is made of ViewHandlers instances, each fixed at
 * compile time to one view method and one kind of value. Two handlers are written by hand: the
 * display switch, which drops the view's result, and a query that answers a constant without
 * touching the view.
 */
#include "RouteDisplayCommands.h"

// The parser's headers come before Qt's, whose "slots" they would meet.
#include "ViewHandlers.h"

#include "RemoteGlobalView.h"
#include "RemoteManager.h"

namespace Parser {

using Kestrune::RemoteManager;

// Switched on the parser thread; nothing waits for the GUI thread.
short command_handle_DISP(const NativeCall& call)
{
    // The view is looked up before the parameter is read, so without a view even a malformed
    // parameter reports the unavailable error.
    Kestrune::RemoteGlobalView* view = RemoteManager::globalConfiguration();
    if (!view)
        return PARSER_ERR_UNAVAILABLE;
    bool on = false;
    // The value is required here; an error from the extraction leaves the display as it was.
    if (const short error = extractValue(call.params, &on, 0))
        return error;
    // No result is taken from the view: once the parameter is valid the command reports success.
    view->setDisplay(on);
    return 0;
}

short command_handle_DUMMYQRY(const NativeCall&)
{
    // The preamble must accept the query before anything is written; its refusal code is returned
    // with no response text.
    if (const short refused = queryPreamble())
        return refused;
    // Fixed text, the same whatever the instrument's state.
    Uprintfast_response("1.0000");
    return 0;
}

} // namespace Parser

namespace Kestrune {

void installRouteDisplayCommands()
{
    using Global = ViewHandlers<RemoteGlobalView, &RemoteManager::globalConfiguration>;
    using View = RemoteGlobalView;
    // The accessor globalConfiguration is given to the template as a function, not called here, so
    // the table can be installed without a view. The template chosen must fit the method's value:
    // setChoice for a setting picked from a list, setReal, setUnsigned or setBoolean for the
    // others, and call for the output pulse, an action with no query beside it.
    Parser::installNativeHandlers({
        {NH_DISP, Parser::command_handle_DISP},
        {NH_DISPQRY, Global::queryBoolean<&View::isDisplayEnabled>},
        {NH_DISP_BRIG, Global::setUnsigned<&View::setDisplayBrightness>},
        {NH_DISP_BRIGQRY, Global::queryUnsigned<&View::displayBrightness>},
        {NH_DISP_CMAP_SCH, Global::setUnsigned<&View::setDisplayColorScheme>},
        {NH_DISP_CMAP_SCHQRY, Global::queryUnsigned<&View::displayColorScheme>},
        {NH_DISP_DTIM, Global::setUnsigned<&View::setDisplayDimmerTimeout>},
        {NH_DISP_DTIMQRY, Global::queryUnsigned<&View::displayDimmerTimeout>},
        {NH_MEM_LOC, Global::setChoice<&View::setMemoryLocation>},
        {NH_MEM_LOCQRY, Global::queryString<&View::memoryLocationAsString>},
        {NH_INP_FDEL, Global::setReal<&View::setFrontDelayPeriod>},
        {NH_INP_FDELQRY, Global::queryString<&View::frontDelayAsString>},
        {NH_INP_FDEL_AUTO_STAT, Global::setBoolean<&View::setFrontDelayState>},
        {NH_INP_FDEL_AUTO_STATQRY, Global::queryBoolean<&View::isFrontDelayAutomatic>},
        {NH_INP_GUAR, Global::setBoolean<&View::setExternalGuarding>},
        {NH_INP_GUARQRY, Global::queryBoolean<&View::isExternalGuardingEnabled>},
        {NH_INP_RDEL, Global::setReal<&View::setRearDelay>},
        {NH_INP_RDELQRY, Global::queryString<&View::rearDelayAsString>},
        {NH_INP_RDEL_AUTO_STAT, Global::setBoolean<&View::setRearDelayState>},
        {NH_INP_RDEL_AUTO_STATQRY, Global::queryBoolean<&View::isRearDelayAutomatic>},
        {NH_ROUT_INP_SCAN_CALC, Global::setChoice<&View::setScanCalculation>},
        {NH_ROUT_INP_SCAN_CALCQRY, Global::queryString<&View::scanCalculationAsString>},
        {NH_INP_TERM, Global::setChoice<&View::setInputTerminalRouting>},
        {NH_INP_TERMQRY, Global::queryString<&View::inputTerminalRoutingAsString>},
        {NH_ROUT_TOUT, Global::setChoice<&View::setTriggerOutputEvent>},
        {NH_ROUT_TOUTQRY, Global::queryString<&View::triggerOutputEventAsString>},
        {NH_ROUT_TOUT_ONC, Global::call<&View::generateTriggerOutputPulse>},
        {NH_ROUT_TOUT_SLOP, Global::setChoice<&View::setTriggerOutputSlope>},
        {NH_ROUT_TOUT_SLOPQRY, Global::queryString<&View::triggerOutputSlopeAsString>},
        {NH_DUMMYQRY, Parser::command_handle_DUMMYQRY},
    });
}

} // namespace Kestrune
