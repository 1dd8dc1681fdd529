/*
 * Connects the parser's calculate commands to RemoteMathView. installCalculateCommands hands the
 * parser one table that pairs each command id with a handler. Most handlers are instances of the
 * ViewHandlers templates, bound to a view method at compile time; the limit clear and the standard
 * deviation query are written out by hand above the table. At run time a handwritten handler asks
 * RemoteManager for the view, calls it and returns a code to the parser.
 */
#include "CalculateCommands.h"

// The parser's headers come before Qt's, whose "slots" they would meet.
#include "ViewHandlers.h"

#include "RemoteManager.h"
#include "RemoteMathView.h"

namespace Parser {

using Kestrune::RemoteManager;

// The view's code passes through: a refused alarm reset is reported.
short command_handle_CALC_LIM_CLEAR(const NativeCall&)
{
    // The view is asked for on each call, and a null pointer ends the command with
    // PARSER_ERR_UNAVAILABLE.
    Kestrune::RemoteMathView* view = RemoteManager::mathConfiguration();
    return view ? view->clearLimits() : short(PARSER_ERR_UNAVAILABLE);
}

// "PPM" asks for the deviation relative to the mean; without a text from
// the statistics the answer is the not-a-number value.
short command_handle_CALC_SST_SDEVQRY(const NativeCall& call)
{
    // The view is tested before queryPreamble, so a missing view ends the query with an error code
    // and sends no answer.
    Kestrune::RemoteMathView* view = RemoteManager::mathConfiguration();
    if (!view)
        return PARSER_ERR_UNAVAILABLE;
    // A nonzero code from queryPreamble stops the query here, before the statistics are read.
    if (const short refused = queryPreamble())
        return refused;
    // The word itself is not compared: character data of whatever spelling in the first parameter
    // selects the relative value, and a parameter of another type selects the plain deviation.
    const bool ppm = call.params[0].type == PARAM_CHAR_DATA;
    std::string answer = view->statisticsStandardDeviationAsString(ppm);
    // An empty text would leave the controller without a number to read, so the not-a-number value
    // takes its place. The command still returns 0.
    if (answer.empty())
        answer = RemoteManager::undefinedValueAsString();
    Uprintfast_response(answer.c_str());
    return 0;
}

} // namespace Parser

namespace Kestrune {

// The two aliases only shorten the table. ViewHandlers receives the address of mathConfiguration,
// not its result, so installing the table does not itself ask for the view.
void installCalculateCommands()
{
    using Math = ViewHandlers<RemoteMathView, &RemoteManager::mathConfiguration>;
    using View = RemoteMathView;
    // A command and its query are separate rows with separate ids, so a new setting needs one row
    // for each. The C and Z factors name two setters in their row, one of them taking the value
    // from a reading, while the M factor has a single setter.
    Parser::installNativeHandlers({
        {NH_CALC_AVER_COUN, Math::setUnsigned<&View::setAveragingCount>},
        {NH_CALC_AVER_COUNQRY, Math::queryString<&View::averagingCountString>},
        {NH_CALC_AVER_STAT, Math::setBoolean<&View::setAveragingState>},
        {NH_CALC_AVER_STATQRY, Math::queryBoolean<&View::isAveragingEnabled>},
        {NH_CALC_AVER_TCON, Math::setChoice<&View::setAveragingType>},
        {NH_CALC_AVER_TCONQRY, Math::queryString<&View::averagingTypeString>},
        {NH_CALC_LIM_CLEAR, Parser::command_handle_CALC_LIM_CLEAR},
        {NH_CALC_LIM_FAILQRY, Math::queryBoolean<&View::limitsFailed>},
        {NH_CALC_LIM_LOW, Math::setReal<&View::setLowerLimit>},
        {NH_CALC_LIM_LOWQRY, Math::queryString<&View::lowerLimitAsString>},
        {NH_CALC_LIM_LOW_STAT, Math::setBoolean<&View::setLowerLimitState>},
        {NH_CALC_LIM_LOW_STATQRY, Math::queryBoolean<&View::isLowerLimitEnabled>},
        {NH_CALC_LIM_STAT, Math::setBoolean<&View::setLimitsState>},
        {NH_CALC_LIM_STATQRY, Math::queryBoolean<&View::isLimitsEnabled>},
        {NH_CALC_LIM_UPP, Math::setReal<&View::setUpperLimit>},
        {NH_CALC_LIM_UPPQRY, Math::queryString<&View::upperLimitAsString>},
        {NH_CALC_LIM_UPP_STAT, Math::setBoolean<&View::setUpperLimitState>},
        {NH_CALC_LIM_UPP_STATQRY, Math::queryBoolean<&View::isUpperLimitEnabled>},
        {NH_CALC_MATH_CFAC, Math::setRealOrPreset<&View::setFactorC, &View::setFactorCFromReading>},
        {NH_CALC_MATH_CFACQRY, Math::queryString<&View::factorCAsString>},
        {NH_CALC_MATH_CFAC_STAT, Math::setBoolean<&View::setFactorCState>},
        {NH_CALC_MATH_CFAC_STATQRY, Math::queryBoolean<&View::isFactorCEnabled>},
        {NH_CALC_MATH_MFAC, Math::setReal<&View::setFactorM>},
        {NH_CALC_MATH_MFACQRY, Math::queryString<&View::factorMAsString>},
        {NH_CALC_MATH_MFAC_STAT, Math::setBoolean<&View::setFactorMState>},
        {NH_CALC_MATH_MFAC_STATQRY, Math::queryBoolean<&View::isFactorMEnabled>},
        {NH_CALC_MATH_MUN, Math::setChoice<&View::setUnit>},
        {NH_CALC_MATH_MUNQRY, Math::queryString<&View::unitAsString>},
        {NH_CALC_MATH_MUN_STAT, Math::setBoolean<&View::setUnitOverrideState>},
        {NH_CALC_MATH_MUN_STATQRY, Math::queryBoolean<&View::isUnitOverrideEnabled>},
        {NH_CALC_MATH_RES, Math::call<&View::resetMathFactors>},
        {NH_CALC_MATH_STAT, Math::setBoolean<&View::setMathState>},
        {NH_CALC_MATH_STATQRY, Math::queryBoolean<&View::isMathEnabled>},
        {NH_CALC_MATH_ZFAC, Math::setRealOrPreset<&View::setFactorZ, &View::setFactorZFromReading>},
        {NH_CALC_MATH_ZFACQRY, Math::queryString<&View::factorZAsString>},
        {NH_CALC_MATH_ZFAC_STAT, Math::setBoolean<&View::setFactorZState>},
        {NH_CALC_MATH_ZFAC_STATQRY, Math::queryBoolean<&View::isFactorZEnabled>},
        {NH_CALC_SST_AVERQRY, Math::queryString<&View::statisticsMeanAsString>},
        {NH_CALC_SST_COUNQRY, Math::queryString<&View::statisticsCountAsString>},
        {NH_CALC_SST_MAXQRY, Math::queryString<&View::statisticsMaximumAsString>},
        {NH_CALC_SST_MINQRY, Math::queryString<&View::statisticsMinimumAsString>},
        {NH_CALC_SST_SDEVQRY, Parser::command_handle_CALC_SST_SDEVQRY},
        {NH_CALC_SST_SPANQRY, Math::queryString<&View::statisticsSpanAsString>},
        {NH_CALC_SST_STAT, Math::setBoolean<&View::setStatisticsState>},
        {NH_CALC_SST_STATQRY, Math::queryBoolean<&View::isStatisticsEnabled>},
    });
}

} // namespace Kestrune
