/*
 * Carries out the 4470A commands that need no measurement function. Queries call queryPreamble
 * first and print only when it returns 0; otherwise its code becomes the result. Shared state is
 * touched only by the event mask, event register and error queue handlers, all through
 * RemoteStatus. The rest check their parameters, then answer with fixed text or just return the
 * outcome of the check. A result other than 0 does not always mean that nothing was printed: a few
 * handlers answer first and report an error afterwards.
 */
#include "par_4470_functions.h"

#include "RemoteStatus.h"
#include "parser_errors.h"
#include "parser_extract.h"
#include "parser_query.h"
#include "uoutput.h"

namespace Parser {
namespace {

// The answer of a value the emulation cannot give.
const char NO_VALUE[] = "+1.99999999E+37";
// The probe the 4470A reports; its data are not available here.
const char DEFAULT_PROBE[] = "\"Default probe    \"";
constexpr short PROBE_DATA_UNAVAILABLE = -32267;

enum : unsigned char { PROBE_NAME_LIMIT = 17, EXITCAL_TEXT_LIMIT = 8, SERIAL_TEXT_LIMIT = 12 };
// These are exclusive bounds: the value itself is the first one refused.
enum : unsigned { MEASUREMENT_EVENT_LIMIT = 256, CHSE_CHOICES = 3, HV_LIN_CHOICES = 5 };

short answer(const char* text)
{
    if (const short refused = queryPreamble())
        return refused;
    Uprintfast_response(text);
    return 0;
}

short intAnswer(int value)
{
    if (const short refused = queryPreamble())
        return refused;
    Uint_response(value);
    return 0;
}

// A choice of the parameter's list below `count`: 0, else -32660.
short readChoice(const strParam& param, unsigned count)
{
    // The index is looked at only after a successful conversion. A count of 3 accepts 0 to 2, and
    // a count of 1 only the first choice.
    unsigned char index = 0;
    if (SCPI_ParamToCharDataItem(&param, &index) != SCPI_OK || index >= count)
        return SCPI_ERR_WRONG_TYPE;
    return 0;
}

short readQuotedText(const NativeCall& call, unsigned char limit)
{
    // One buffer serves all callers, so no limit passed in may exceed PROBE_NAME_LIMIT. The text
    // is dropped on return; only the check matters.
    char text[PROBE_NAME_LIMIT + 1];
    return extractQuotedString(call.params, text, limit);
}

} // namespace

short command_handle_EM4470_OPTQRY(const NativeCall&)
{
    return answer("4470A/01");
}

short command_handle_EM4470_MESE(const NativeCall& call)
{
    unsigned int mask = 0;
    if (const short error = extractValue(call.params, &mask, 0))
        return error;
    // Tested before the cast to unsigned char below: 255 is the largest mask that fits, and 256
    // would turn into 0.
    if (mask >= MEASUREMENT_EVENT_LIMIT)
        return PARSER_ERR_OUT_OF_RANGE;
    return static_cast<short>(RemoteStatus::instance().setMese(static_cast<unsigned char>(mask)));
}

short command_handle_EM4470_MESEQRY(const NativeCall&)
{
    return intAnswer(RemoteStatus::instance().mese());
}

short command_handle_EM4470_MESRQRY(const NativeCall&)
{
    return intAnswer(RemoteStatus::instance().mesr());
}

short command_handle_EM4470_EXQQRY(const NativeCall&)
{
    // The preamble comes before popError, so a refused query leaves the error in the queue.
    // Passing popError's code to intAnswer would take the error out first.
    if (const short refused = queryPreamble())
        return refused;
    Uint_response(RemoteStatus::instance().popError().code());
    return 0;
}

short command_handle_EM4470_DEVTNQRY(const NativeCall& call)
{
    // The choice is only validated; both accepted values get the same answer.
    if (const short error = readChoice(call.params[0], 2))
        return error;
    return answer(NO_VALUE);
}

short command_handle_EM4470_DDQQRY(const NativeCall&)
{
    return answer("0");
}

short command_handle_EM4470_CALQRY(const NativeCall& call)
{
    // The point is optional and read only to check it. A bad one does not stop the answer: "0" is
    // printed first and the conversion error is returned after it. If the query is refused, that
    // code is returned instead.
    short read = 0;
    if (call.params[0].type != PARAM_ABSENT) {
        double point = 0.0;
        read = SCPI_ParamToDouble(&call.params[0], &point);
    }
    if (const short refused = answer("0"))
        return refused;
    return read;
}

short command_handle_EM4470_CHSEQRY(const NativeCall& call)
{
    if (const short error = readChoice(call.params[0], CHSE_CHOICES))
        return error;
    return answer("0.0");
}

short command_handle_EM4470_HV_LINQRY(const NativeCall& call)
{
    if (const short error = readChoice(call.params[0], HV_LIN_CHOICES))
        return error;
    return answer("0.0");
}

short command_handle_EM4470_ENBCAL(const NativeCall& call)
{
    return readChoice(call.params[0], 2);
}

short command_handle_EM4470_CLRMEM(const NativeCall& call)
{
    return readChoice(call.params[0], 2);
}

short command_handle_EM4470_EXITCAL(const NativeCall& call)
{
    // The text may be left out here, so absence is accepted before the quoted text check is
    // reached.
    if (call.params[0].type == PARAM_ABSENT)
        return 0;
    return readQuotedText(call, EXITCAL_TEXT_LIMIT);
}

short command_handle_EM4470_SERIAL(const NativeCall& call)
{
    return readQuotedText(call, SERIAL_TEXT_LIMIT);
}

short command_handle_EM4470_PRTQRY(const NativeCall&)
{
    // The name is printed first and the error code returned after it, so the caller gets both. A
    // refused query returns only the refusal.
    if (const short refused = answer(DEFAULT_PROBE))
        return refused;
    return PROBE_DATA_UNAVAILABLE;
}

short command_handle_EM4470_PRT_DATAQRY(const NativeCall& call)
{
    // The name is checked before anything is printed, so a bad one gives an error without an
    // answer.
    if (const short error = readQuotedText(call, PROBE_NAME_LIMIT))
        return error;
    if (const short refused = answer(NO_VALUE))
        return refused;
    return PROBE_DATA_UNAVAILABLE;
}

short command_handle_EM4470_PRT_COEF(const NativeCall& call)
{
    return readQuotedText(call, PROBE_NAME_LIMIT);
}

short command_handle_EM4470_PRT_DEL(const NativeCall& call)
{
    return readQuotedText(call, PROBE_NAME_LIMIT);
}

short command_handle_EM4470_SELSPOT(const NativeCall& call)
{
    double spot = 0.0;
    double frequency = 0.0;
    // The three parameters are checked in order and the first error ends the command. The middle
    // one has a single accepted choice, and the numbers read are not kept.
    if (const short error = SCPI_ParamToDouble(&call.params[0], &spot))
        return error;
    if (const short error = readChoice(call.params[1], 1))
        return error;
    return SCPI_ParamToDouble(&call.params[2], &frequency);
}

} // namespace Parser
