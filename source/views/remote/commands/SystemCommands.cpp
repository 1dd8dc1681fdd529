/*
 * Carries out the remote system commands, such as date, time, line frequency, self test and
 * preset. Most are plain setters or queries built from the ViewHandlers template over the global
 * view; the handwritten handlers cover those that need several parameters, a fixed return code or
 * a choice of preset. The handwritten ones that use the view fetch it on each call and return
 * PARSER_ERR_UNAVAILABLE when there is none, before reading a parameter. installSystemCommands
 * registers both kinds.
 */
#include "SystemCommands.h"

// The parser's headers come before Qt's, whose "slots" they would meet.
#include "ViewHandlers.h"
#include "native_handlers.h"

#include "RemoteGlobalView.h"
#include "RemoteManager.h"

#include <limits>

namespace Parser {
namespace {

using Kestrune::RemoteGlobalView;
using Kestrune::RemoteManager;

// Three whole numbers; a value too wide for its field is refused with
// `invalid` rather than cut to fit (a month of 257 is no January).
short extractTriple(const NativeCall& call, unsigned int (&values)[3], const unsigned int (&maximum)[3],
                    short invalid)
{
    for (unsigned char i = 0; i < 3; ++i) {
        if (const short error = extractValue(call.params, &values[i], i))
            return error;
        // The limit is the width of the target field, not the calendar: month 13 passes, being at
        // most 255, and goes on to setDate, while year 65536 exceeds 65535 and is refused. Values
        // before the failing one are already written, so callers must drop the array on error.
        if (values[i] > maximum[i])
            return invalid;
    }
    return 0;
}

constexpr unsigned char PRESET_FAST = 1;
constexpr unsigned int BYTE_MAX = std::numeric_limits<unsigned char>::max();
constexpr unsigned int WORD_MAX = std::numeric_limits<unsigned short>::max();

} // namespace

short command_handle_SYST_DATE(const NativeCall& call)
{
    RemoteGlobalView* view = RemoteManager::globalConfiguration();
    if (!view)
        return PARSER_ERR_UNAVAILABLE;
    unsigned int date[3] = {};
    const unsigned int widest[3] = {WORD_MAX, BYTE_MAX, BYTE_MAX};
    if (const short error = extractTriple(call, date, widest, RemoteGlobalView::MR_INVALID_DATE))
        return error;
    // The casts lose nothing, because extractTriple has held each value to the maximum of its
    // type.
    return view->setDate(static_cast<unsigned short>(date[0]), static_cast<unsigned char>(date[1]),
                         static_cast<unsigned char>(date[2]));
}

short command_handle_SYST_TIME(const NativeCall& call)
{
    RemoteGlobalView* view = RemoteManager::globalConfiguration();
    if (!view)
        return PARSER_ERR_UNAVAILABLE;
    unsigned int time[3] = {};
    const unsigned int widest[3] = {BYTE_MAX, BYTE_MAX, BYTE_MAX};
    if (const short error = extractTriple(call, time, widest, RemoteGlobalView::MR_INVALID_TIME))
        return error;
    return view->setTime(static_cast<unsigned char>(time[0]), static_cast<unsigned char>(time[1]),
                         static_cast<unsigned char>(time[2]));
}

// The extraction's result: the view does not report the change.
short command_handle_SYST_TIME_TIMER(const NativeCall& call)
{
    RemoteGlobalView* view = RemoteManager::globalConfiguration();
    if (!view)
        return PARSER_ERR_UNAVAILABLE;
    bool on = false;
    if (const short error = extractValue(call.params, &on, 0))
        return error;
    view->setTimestampingState(on);
    return 0;
}

// 1 when the self test failed.
short command_handle_TSTQRY(const NativeCall&)
{
    RemoteGlobalView* view = RemoteManager::globalConfiguration();
    if (!view)
        return PARSER_ERR_UNAVAILABLE;
    // The self test starts only after the preamble has accepted the query, so a refused query does
    // not run it.
    if (const short refused = queryPreamble())
        return refused;
    Ubool_response(view->initiateSelftest());
    return 0;
}

// FAST runs the fast preset; no parameter or NORMal the landed reset.
short command_handle_SYST_PRESET_FAST(const NativeCall& call)
{
    const strParam& choice = call.params[0];
    RemoteManager* manager = RemoteManager::m_pInstance;
    // The type is tested before charData is read, as the index has a meaning only for character
    // data. The other cases, a missing manager included, hand the unchanged call to the ordinary
    // preset handler.
    if (choice.type != PARAM_CHAR_DATA || choice.charData.index != PRESET_FAST || !manager)
        return command_handle_SYST_PRESET(call);
    manager->setPresetFast();
    return 0;
}

} // namespace Parser

namespace Kestrune {

void installSystemCommands()
{
    using Global = ViewHandlers<RemoteGlobalView, &RemoteManager::globalConfiguration>;
    using View = RemoteGlobalView;
    // The preset id is bound to the FAST handler, which itself falls back to
    // command_handle_SYST_PRESET; binding the latter here directly would lose the fast choice.
    Parser::installNativeHandlers({
        {NH_SYST_LFR, Global::setReal<&View::setLineFrequency>},
        {NH_SYST_LFRQRY, Global::queryString<&View::lineFrequencyAsString>},
        {NH_SYST_LFR_AUTO, Global::setChoice<&View::setLineFrequencyAuto>},
        {NH_SYST_LFR_AUTOQRY, Global::queryString<&View::lineFrequencyAutoAsString>},
        {NH_SYST_DATE, Parser::command_handle_SYST_DATE},
        {NH_SYST_DATEQRY, Global::queryString<&View::dateAsString>},
        {NH_SYST_TIME, Parser::command_handle_SYST_TIME},
        {NH_SYST_TIMEQRY, Global::queryString<&View::timeAsString>},
        {NH_SYST_TIME_TIMER, Parser::command_handle_SYST_TIME_TIMER},
        {NH_SYST_TIME_TIMERQRY, Global::queryBoolean<&View::isTimestampingEnabled>},
        {NH_SYST_TEMPQRY, Global::queryString<&View::systemTemperatureAsString>},
        {NH_SYST_MLEVQRY, Global::queryString<&View::modificationLevelAsString>},
        {NH_SYST_PRESET, Parser::command_handle_SYST_PRESET_FAST},
        {NH_TSTQRY, Parser::command_handle_TSTQRY},
    });
}

} // namespace Kestrune
