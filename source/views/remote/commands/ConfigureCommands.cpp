// CONFigure: a measurement function selected with its range and resolution
// (gate time for the counter, type for the thermocouple) in one step.
#include "ConfigureCommands.h"

#include "native_dispatch.h"
#include "parser_errors.h"
#include "parser_extract.h"
#include "parser_query.h"
#include "uoutput.h"

// After the parser's headers: Qt's keywords would rename their fields.
#include "MResult.h"
#include "RemoteFunctionView.h"
#include "RemoteManager.h"
#include "StringOrNumericParam.h"

#include <cmath>

namespace Parser {
namespace {

using Kestrune::RemoteFunctionView;
using Kestrune::RemoteManager;
using Kestrune::StringOrNumericParam;

// The thermocouple types in the order of the command's choice list.
const char THERMOCOUPLE_TYPES[] = "JRENUCLTBKS";

short configure(REMOTE_FUNCTION function, StringOrNumericParam const& param)
{
    RemoteFunctionView* pView = RemoteManager::functionConfiguration();
    return pView != nullptr ? pView->setConfiguration(function, param) : short(PARSER_ERR_UNAVAILABLE);
}

// An optional number or MIN/MAX/DEF: the keyword, or the number in value.
// The value stays -1 when the parameter is absent.
short numberOrKeyword(strParam* param, double& value, std::string& keyword)
{
    const char* which = nullptr;
    value = -1.0;
    if (const short error = extractOptionalNumberOrMinMixDef(param, &value, which))
        return error;
    if (which != nullptr)
        keyword = which;
    return 0;
}

// The resolution parameter; only the range-and-resolution form refuses a
// negative number.
short resolutionParameter(strParam* param, StringOrNumericParam& configuration, bool isSignChecked)
{
    if (const short error = numberOrKeyword(param, configuration.resolution, configuration.resolutionKeyword))
        return error;
    if (isSignChecked && param->type == PARAM_NUMERIC && configuration.resolution < 0)
        return Kestrune::MR_INV_PARAM;
    return 0;
}

// A DEFault placeholder: absent or the one choice; true when it was given.
short defaultPlaceholder(const strParam& param, bool& isGiven)
{
    isGiven = param.type == PARAM_CHAR_DATA;
    return isGiven || param.type == PARAM_ABSENT ? short(0) : short(SCPI_ERR_WRONG_TYPE);
}

// The DC functions take a negative range by its magnitude.
bool isSignedRange(REMOTE_FUNCTION function)
{
    return function == REMOTE_FN_DCV || function == REMOTE_FN_DCI || function == REMOTE_FN_DCI_SHUNT;
}

short command_handle_CONF(strParam* params, REMOTE_FUNCTION function)
{
    StringOrNumericParam param;
    if (const short error = numberOrKeyword(&params[0], param.range, param.rangeKeyword))
        return error;
    if (params[0].type == PARAM_NUMERIC && param.range < 0) {
        if (!isSignedRange(function))
            return Kestrune::MR_INV_PARAM;
        param.range = std::fabs(param.range);
    }
    if (const short error = resolutionParameter(&params[1], param, true))
        return error;
    return configure(function, param);
}

short command_handle_COUNTER_CONF(strParam* params, REMOTE_FUNCTION function)
{
    StringOrNumericParam param;
    bool isDefault = false;
    if (const short error = defaultPlaceholder(params[0], isDefault))
        return error;
    if (isDefault)
        param.rangeKeyword = "DEF";
    if (const short error = resolutionParameter(&params[1], param, false))
        return error;
    return configure(function, param);
}

short command_handle_TEMP_PRT_CONF(strParam* params, REMOTE_FUNCTION function)
{
    StringOrNumericParam param;
    bool isGiven = false;
    // The transducer type placeholder.
    if (const short error = defaultPlaceholder(params[0], isGiven))
        return error;
    if (const short error = defaultPlaceholder(params[1], isGiven))
        return error;
    if (isGiven)
        param.rangeKeyword = "DEF";
    if (const short error = resolutionParameter(&params[2], param, false))
        return error;
    return configure(function, param);
}

short command_handle_TEMP_TC_CONF(strParam* params)
{
    StringOrNumericParam param;
    if (params[0].type != PARAM_ABSENT) {
        if (params[0].type != PARAM_CHAR_DATA || params[0].charData.index >= sizeof(THERMOCOUPLE_TYPES) - 1)
            return SCPI_ERR_WRONG_TYPE;
        param.rangeKeyword = std::string(1, THERMOCOUPLE_TYPES[params[0].charData.index]);
        bool isGiven = false;
        if (const short error = defaultPlaceholder(params[1], isGiven))
            return error;
        if (isGiven) {
            if (const short error = resolutionParameter(&params[2], param, false))
                return error;
        }
    }
    return configure(REMOTE_FN_THERMOCOUPLE, param);
}

short command_handle_CONFQRY(const NativeCall&)
{
    if (const short refused = queryPreamble())
        return refused;
    RemoteFunctionView* pView = RemoteManager::functionConfiguration();
    Uprintfast_response(pView != nullptr ? pView->configurationAsString().c_str() : "\"\"");
    return pView != nullptr ? short(0) : short(PARSER_ERR_UNAVAILABLE);
}

} // namespace

short reconfigure(strParam* params, REMOTE_FUNCTION function)
{
    switch (function) {
    case REMOTE_FN_FREQUENCY:
    case REMOTE_FN_PERIOD:
        return command_handle_COUNTER_CONF(params, function);
    case REMOTE_FN_THERMOCOUPLE:
        return command_handle_TEMP_TC_CONF(params);
    case REMOTE_FN_TWO_WIRE_PRT:
    case REMOTE_FN_THREE_WIRE_PRT:
    case REMOTE_FN_FOUR_WIRE_PRT:
        return command_handle_TEMP_PRT_CONF(params, function);
    default:
        return command_handle_CONF(params, function);
    }
}

} // namespace Parser

namespace Kestrune {
namespace {

// The function code the command's entry passes.
REMOTE_FUNCTION function(const NativeCall& call)
{
    return static_cast<REMOTE_FUNCTION>(call.constant);
}

} // namespace

void installConfigureCommands()
{
    Parser::installNativeHandlers({
        {NH_CONF, [](const NativeCall& call) { return Parser::command_handle_CONF(call.params, function(call)); }},
        {NH_COUNTER_CONF,
            [](const NativeCall& call) { return Parser::command_handle_COUNTER_CONF(call.params, function(call)); }},
        {NH_TEMP_PRT_CONF,
            [](const NativeCall& call) { return Parser::command_handle_TEMP_PRT_CONF(call.params, function(call)); }},
        {NH_TEMP_TC_CONF, [](const NativeCall& call) { return Parser::command_handle_TEMP_TC_CONF(call.params); }},
        {NH_CONFQRY, Parser::command_handle_CONFQRY},
    });
}

} // namespace Kestrune
