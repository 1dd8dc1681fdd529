/*
 * Handles the calibration and zero commands by turning parsed parameters into calls on
 * RemoteCalibrationView and the view's results into responses. Set commands extract their
 * parameter first and then reach the view through withView. Text queries go through answerText,
 * which opens the response, calls the view and sends the text; flag and count queries take the
 * same steps with their own response functions. The two zero queries manage the query state
 * themselves in zeroQuery. The handlers keep nothing between calls: the view is looked up for each
 * command, and once it is reached its code becomes the handler's result.
 */
#include "CalibrationCommands.h"

// The parser's tables name a member "slots": they come before Qt's headers.
#include "native_dispatch.h"
#include "parser_errors.h"
#include "parser_extract.h"
#include "parser_query.h"
#include "scpi_params.h"
#include "umsgx.h"
#include "uoutput.h"

#include "RemoteCalibrationView.h"
#include "RemoteManager.h"
#include "RemoteStatus.h"

#include <string>

namespace Parser {

namespace {

using Kestrune::RemoteCalibrationView;
using Kestrune::RemoteManager;

// -151 "Invalid string data".
constexpr short INVALID_STRING_DATA = -32646;

// Every handler works through the view; without it nothing is done.
template <class Work>
short withView(Work work)
{
    // The work runs before withView returns, so the lambdas below can capture their handler's
    // local variables by reference.
    RemoteCalibrationView* view = RemoteManager::calibrationConfiguration();
    return view != nullptr ? work(*view) : short(PARSER_ERR_UNAVAILABLE);
}

// A query's answer, sent whatever the view reported.
template <class Work>
short answerText(Work work, std::string text = std::string())
{
    // A refusal by queryPreamble returns before the view is called, and no answer is sent.
    if (const short refused = queryPreamble())
        return refused;
    // The work fills text through a reference. If the view is missing or leaves the text alone,
    // the initial text given by the caller is what goes out, together with the error code.
    const short result = withView([&](RemoteCalibrationView& view) { return work(view, text); });
    Uprintfast_response(text.c_str());
    return result;
}

// A passcode or serial number: a quoted text that is not empty.
short quotedText(strParam* params, std::string& text)
{
    if (params[0].type != PARAM_QUOTED_STRING)
        return SCPI_ERR_NOT_QUOTED;
    char* characters = nullptr;
    unsigned short length = 0;
    char delimiter = 0;
    SCPI_ParamToString(&params[0], &characters, &length, &delimiter);
    // Testing the length first also keeps the null start value of characters out of the assign
    // below.
    if (length == 0)
        return INVALID_STRING_DATA;
    // The copy goes by length and does not look for a terminator.
    text.assign(characters, length);
    return SCPI_OK;
}

// Turns a keyword parameter into the index of its choice. On a wrong type the index keeps the
// caller's value, so callers must look at the code before they use it.
short choiceIndex(strParam const* params, unsigned char& index)
{
    if (params[0].type != PARAM_CHAR_DATA)
        return SCPI_ERR_WRONG_TYPE;
    return SCPI_ParamToCharDataItem(&params[0], &index);
}

short command_handle_CAL_SEC_CLEAR(const NativeCall&)
{
    return withView([](RemoteCalibrationView& view) { return view.clearAll(); });
}

short command_handle_CAL_COPY_BASE(const NativeCall&)
{
    return withView([](RemoteCalibrationView& view) { return view.copyBaseLine(); });
}

short command_handle_CAL_SECQRY(const NativeCall&)
{
    return answerText([](RemoteCalibrationView& view, std::string& text) {
        text = view.accessLevelAsString();
        return short(0);
    });
}

// Counterpart of the passcode command: it leaves what enterAdjust entered.
short command_handle_CAL_SEC_EXIT(const NativeCall&)
{
    return withView([](RemoteCalibrationView& view) { return view.leaveAdjust(); });
}

// The passcode goes to the view once and is not kept.
short command_handle_CAL_SEC_PASSWORD(const NativeCall& call)
{
    std::string passcode;
    if (const short error = quotedText(call.params, passcode))
        return error;
    return withView([&](RemoteCalibrationView& view) { return view.enterAdjust(passcode); });
}

short command_handle_CAL_SER(const NativeCall& call)
{
    std::string serialNumber;
    if (const short error = quotedText(call.params, serialNumber))
        return error;
    return withView([&](RemoteCalibrationView& view) { return view.setSerialNumber(serialNumber); });
}

short command_handle_CAL_SERQRY(const NativeCall&)
{
    return answerText([](RemoteCalibrationView& view, std::string& text) {
        text = view.serialNumberAsString();
        return short(0);
    });
}

// The flag is extracted before the view is looked up, so a bad parameter is reported even when
// there is no view.
short command_handle_CAL_STOR_CORR(const NativeCall& call)
{
    bool on = false;
    if (const short error = extractValue(call.params, &on, 0))
        return error;
    return withView([&](RemoteCalibrationView& view) { return view.activateCorrections(on); });
}

short command_handle_CAL_STOR_CORRQRY(const NativeCall&)
{
    if (const short refused = queryPreamble())
        return refused;
    // Without a view the answer is this start value, false, and the returned code tells that it is
    // not a real state.
    bool on = false;
    const short result = withView([&](RemoteCalibrationView& view) { return view.areCorrectionsActive(on); });
    Ubool_response(on);
    return result;
}

short command_handle_CAL_STOR_COUNQRY(const NativeCall&)
{
    if (const short refused = queryPreamble())
        return refused;
    // As with the flag above, 0 is answered when the view cannot supply a count.
    unsigned int count = 0;
    const short result = withView([&](RemoteCalibrationView& view) { return view.totalPointCount(count); });
    Uunsigned_int_response(count);
    return result;
}

// The choice is only checked: the date is the certified store's either way.
short command_handle_CAL_STOR_DATEQRY(const NativeCall& call)
{
    return answerText([&](RemoteCalibrationView& view, std::string& text) {
        // The cast is needed: both returns of the lambda must have the type short for its return
        // type to be deduced.
        if (call.params[0].type != PARAM_CHAR_DATA)
            return short(SCPI_ERR_WRONG_TYPE);
        return view.adjustmentDate(text);
    });
}

// The item number is extracted inside the work, after the response was opened. A bad number
// therefore still sends the text, unfilled, and returns the extraction error; without a view the
// number is not looked at.
short command_handle_CAL_STOR_DUMPQRY(const NativeCall& call)
{
    return answerText([&](RemoteCalibrationView& view, std::string& text) {
        unsigned int item = 0;
        if (const short error = extractValue(call.params, &item, 0))
            return error;
        return view.dumpCorrectionData(text, item);
    });
}

// The view receives the index of the chosen keyword, not its text.
short command_handle_CAL_STOR(const NativeCall& call)
{
    unsigned char index = 0;
    if (const short error = choiceIndex(call.params, index))
        return error;
    return withView([&](RemoteCalibrationView& view) { return view.setStore(index); });
}

short command_handle_CAL_STORQRY(const NativeCall&)
{
    return answerText([](RemoteCalibrationView& view, std::string& text) { return view.store(text); });
}

short command_handle_CAL_TARG_DESQRY(const NativeCall&)
{
    return answerText([](RemoteCalibrationView& view, std::string& text) { return view.targetDescription(text); });
}

short command_handle_CAL_TARG_INPQRY(const NativeCall&)
{
    return answerText([](RemoteCalibrationView& view, std::string& text) { return view.inputDescription(text); });
}

// The point number is passed on as given; this handler tests no range, so a refusal has to come
// from the view.
short command_handle_CAL_TARG_STEP(const NativeCall& call)
{
    unsigned int point = 0;
    if (const short error = extractValue(call.params, &point, 0))
        return error;
    return withView([&](RemoteCalibrationView& view) { return view.setAdjustmentPoint(point); });
}

short command_handle_CAL_TARG_VAL(const NativeCall& call)
{
    double target = 0;
    if (const short error = extractValue(call.params, &target, 0))
        return error;
    return withView([&](RemoteCalibrationView& view) { return view.setTargetValue(target); });
}

short command_handle_CAL_TARG_VALQRY(const NativeCall&)
{
    // The not-a-number value is the initial text, so a controller that expects a number gets one
    // even if the view sets no target value.
    return answerText([](RemoteCalibrationView& view, std::string& text) { return view.targetValue(text); },
                      RemoteManager::undefinedValueAsString());
}

// Answers 0 when the adjustment was accepted, 1 when it was refused.
short command_handle_CAL_STOR_TRIGQRY(const NativeCall&)
{
    if (const short refused = queryPreamble())
        return refused;
    // Starts as failed, so a missing view answers 1 and cannot be taken for an accepted
    // adjustment.
    bool failed = true;
    const short result = withView([&](RemoteCalibrationView& view) { return view.trigger(failed); });
    Ubool_response(failed);
    return result;
}

// The zero queries answer "1" for a refusal, a wrong kind of parameter
// included, and "0" for a zero that was done. The answer is a fixed text,
// never a format.
void sendZeroAnswer(bool refused)
{
    Uprintf_response("%s", refused ? "1" : "0");
}

// The order matters: the signal and the wait come before the change to the query state.
void enterQueryState()
{
    signalIfResponseBlocked();
    waitForParserToUnblock();
    UmxReadtoQuery();
}

// ZERO? enters the query state before it reads its parameter, ZCLear? after.
short zeroQuery(strParam* params, bool clear)
{
    // These queries do not use queryPreamble, because they enter the query state at different
    // points. An indefinite response ends only with the message, so no further answer can follow
    // it.
    if (RemoteStatus::instance().indefiniteResponseSent())
        return UERR_QUERY_AFTER_INDEFINITE;
    if (!clear)
        enterQueryState();
    enParamType type = PARAM_ABSENT;
    unsigned char flags = 0;
    if (const short error = SCPI_ParamType(&params[0], &type, &flags)) {
        sendZeroAnswer(true);
        return error;
    }
    // For example, ZERO? with a number enters the query state, answers "1" and returns
    // SCPI_ERR_WRONG_TYPE without calling the view.
    if (type != PARAM_CHAR_DATA) {
        sendZeroAnswer(true);
        return SCPI_ERR_WRONG_TYPE;
    }
    unsigned char selector = 0;
    if (const short error = SCPI_ParamToCharDataItem(&params[0], &selector))
        return error;
    if (clear)
        enterQueryState();
    // The selector goes to the view unchanged; the clear flag alone decides between clearing a
    // zero and doing one.
    const short result = withView([&](RemoteCalibrationView& view) {
        return clear ? view.clearZero(selector) : view.zero(selector);
    });
    // Only a negative code counts as a refusal: -1 would answer "1", while 0 or a positive code
    // answers "0". The code itself is returned either way.
    sendZeroAnswer(result < 0);
    return result;
}

short command_handle_SENS_ZEROQRY(const NativeCall& call)
{
    return zeroQuery(call.params, false);
}

short command_handle_SENS_ZCLEARQRY(const NativeCall& call)
{
    return zeroQuery(call.params, true);
}

} // namespace

} // namespace Parser

namespace Kestrune {

// The handlers have internal linkage, so this table is the parser's only way to them, and a new
// handler needs a row here. The using directive also makes the names in Parser's unnamed namespace
// visible.
void installCalibrationCommands()
{
    using namespace Parser;
    installNativeHandlers({
        {NH_CAL_SEC_CLEAR, command_handle_CAL_SEC_CLEAR},
        {NH_CAL_COPY_BASE, command_handle_CAL_COPY_BASE},
        {NH_CAL_SECQRY, command_handle_CAL_SECQRY},
        {NH_CAL_SEC_EXIT, command_handle_CAL_SEC_EXIT},
        {NH_CAL_SEC_PASSWORD, command_handle_CAL_SEC_PASSWORD},
        {NH_CAL_SER, command_handle_CAL_SER},
        {NH_CAL_SERQRY, command_handle_CAL_SERQRY},
        {NH_CAL_STOR_CORR, command_handle_CAL_STOR_CORR},
        {NH_CAL_STOR_CORRQRY, command_handle_CAL_STOR_CORRQRY},
        {NH_CAL_STOR_COUNQRY, command_handle_CAL_STOR_COUNQRY},
        {NH_CAL_STOR_DATEQRY, command_handle_CAL_STOR_DATEQRY},
        {NH_CAL_STOR_DUMPQRY, command_handle_CAL_STOR_DUMPQRY},
        {NH_CAL_STOR, command_handle_CAL_STOR},
        {NH_CAL_STORQRY, command_handle_CAL_STORQRY},
        {NH_CAL_TARG_DESQRY, command_handle_CAL_TARG_DESQRY},
        {NH_CAL_TARG_INPQRY, command_handle_CAL_TARG_INPQRY},
        {NH_CAL_TARG_STEP, command_handle_CAL_TARG_STEP},
        {NH_CAL_TARG_VAL, command_handle_CAL_TARG_VAL},
        {NH_CAL_TARG_VALQRY, command_handle_CAL_TARG_VALQRY},
        {NH_CAL_STOR_TRIGQRY, command_handle_CAL_STOR_TRIGQRY},
        {NH_SENS_ZEROQRY, command_handle_SENS_ZEROQRY},
        {NH_SENS_ZCLEARQRY, command_handle_SENS_ZCLEARQRY},
    });
}

} // namespace Kestrune
