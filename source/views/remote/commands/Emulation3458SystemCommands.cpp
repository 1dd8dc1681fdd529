// The 3458A's output and query formats, END, status and errors, identity and
// panel commands, its presets, and the commands it accepts without effect.
#include "Emulation3458Handlers.h"
#include "RemoteStatus.h"
#include "parser_extract.h"

#include "RemoteFunctionView.h"
#include "RemoteGlobalView.h"
#include "RemoteMathView.h"
#include "RemotePortsView.h"
#include "RemoteTriggerView.h"

namespace Kestrune::Em3458 {
namespace {

// Fixed answers of the identity and panel queries.
const char* const CPD_ON = "ON";
// The query templates below take these pointers by address as template arguments. That needs named
// objects with static storage, because a string literal cannot be a template argument.
const char* const CPD_OFF = "OFF";
const char* const CPD_NO = "NO";
const char* const ID_3458A = "HP3458A";
const char* const MENU_QUERY_STRING = "FULL";
const char* const REV_QUERY_RESPONSE = "9,2";
const char* const SETACV_QUERY_RESPONSE = "ANA";
const char* const SSPARM_QUERY_RESPONSE = "0,0,0";
const char* const SSRC_QUERY_RESPONSE = "0,0";

constexpr unsigned SUBPROGRAM_NAME_LIMIT = 10;
constexpr unsigned KEY_TEXT_LIMIT = 40;
// Compared with the absolute value of the code, so the limit holds for both signs and is itself
// accepted.
constexpr double SECURE_CODE_LIMIT = 2.1e9;

// OFORMAT [ASCII|SINT|DINT|SREAL|DREAL]: the 3458A number 1 to 5.
short outputFormat(View& view, strParam* params)
{
    // Words and numbers take the same path: 3 is stored as the view's format 2. A value of 0 or
    // less is refused, while one above 5 is accepted and leaves the format as it was.
    const Choice format = choiceOf(params[0]);
    // Absent gives the view's format 0, the same as the number 1.
    if (format.isAbsent())
        return view.setDataFormat(0);
    if (!format.isWordOrNumber())
        return WRONG_TYPE;
    if (format.value() <= 0)
        return INVALID_VALUE;
    if (format.value() > 5)
        return 0;
    return view.setDataFormat(uint8_t(format.value() - 1));
}

// MFORMAT? is answered from the same two view calls, so both queries report one shared data format
// and differ only in the header.
template <const char* header>
short dataFormatQuery(View& view, strParam*)
{
    return answer(header, [&view] { Parser::Uprint_3458_txtval(view.dataFormatAsNumericIndex(), view.dataFormatAsString()); });
}

constexpr char OFORMAT[] = "OFORMAT";

// QFORMAT [NUM|NORM|ALPHA]: a word selects itself; a number selects NUM for
// 0 and NORM for any other, so only the word ALPHA adds the headers.
short queryFormat(View& view, strParam* params)
{
    // The type is checked before anything is selected, so a parameter of the wrong type leaves the
    // query format unchanged.
    const Choice format = choiceOf(params[0]);
    if (!format.isAbsent() && !format.isWordOrNumber())
        return WRONG_TYPE;
    // NORM stands unless a branch below replaces it, so an absent parameter and a number such as 2
    // both end here. A word's position is used directly as the view's format, so the word list and
    // the view's QUERY_ values must keep the same numbering. Zero is matched within 1e-6, so
    // 0.0000001 still selects NUM.
    uint8_t selected = View::QUERY_NORM;
    if (format.isWord())
        selected = uint8_t(format.value());
    else if (format.isNumber() && format.isAbout(0.0))
        selected = View::QUERY_NUM;
    view.set3458QueryFormat(selected);
    return 0;
}

short queryFormatQuery(View& view, strParam*)
{
    return answer("QFORMAT", [&view] { Parser::Uprint_3458_txtval(view.queryFormatAsIndex(), view.queryFormatAsString()); });
}

short messageEnd(View& view, strParam* params)
{
    // Absent means ALWAYS. A number outside the range, or a fractional one such as 1.5, is
    // accepted but leaves the setting alone, because isWithin only passes whole numbers.
    const Choice type = choiceOf(params[0]);
    if (type.isAbsent())
        return view.setMessageEndType(View::END_ALWAYS);
    if (!type.isWordOrNumber())
        return WRONG_TYPE;
    if (!type.isWithin(View::END_OFF, View::END_ALWAYS))
        return 0;
    return view.setMessageEndType(uint8_t(type.value()));
}

short messageEndQuery(View& view, strParam*)
{
    // The index is looked up in this word list, so its order has to follow the numbering of the
    // view's end types.
    return answer("END", [&view] { Parser::Uprint_3458_index(view.messageEndTypeAsIndex(), "OFF|ON|ALWAYS"); });
}

// A fixed setting: what it answers as a number and a word.
template <const char* header, unsigned value, const char* const* word>
short fixedQuery(const NativeCall&)
{
    // Value and word are template arguments, so the lambda needs no capture, and each setting
    // becomes a plain function that fits the handler table.
    return answer(header, [] { Parser::Uprint_3458_txtval(value, *word); });
}

template <const char* header, unsigned value>
short fixedNumberQuery(const NativeCall&)
{
    return answer(header, [] { Parser::Uprint_3458(value); });
}

// A fixed text sent as it stands.
template <const char* header, const char* const* text>
short fixedTextQuery(const NativeCall&)
{
    return answer(header, [] { Parser::Uprint_3458_noquotes(*text); });
}

short accepted(const NativeCall&)
{
    return 0;
}

short acceptChoice(const NativeCall& call)
{
    return acceptWordOrNumber(call.params[0]);
}

// BEEP, AZERO, DEFEAT, SETACV: a word, or a number below the list's size.
template <int size>
short acceptSetting(const NativeCall& call)
{
    // A word passes whatever its position. For a number the size is an exclusive upper bound: with
    // size 3, 2 is accepted and 3 gives INVALID_VALUE. Nothing is stored in either case.
    const Choice setting = choiceOf(call.params[0]);
    if (!setting.isAbsent() && !setting.isWordOrNumber())
        return WRONG_TYPE;
    return setting.isNumber() && setting.number >= size ? short(INVALID_VALUE) : short(0);
}

short binaryScaleQuery(const NativeCall&)
{
    const double scale = RemoteManager::binaryScaleAsDouble();
    return answer("ISCALE", [scale] { Parser::Uprint_3458_eng(scale, 8); });
}

short errorQuery(const NativeCall&)
{
    // Read before answer runs the query preamble, so the reply carries the value as it stood when
    // the command began.
    const unsigned error = RemoteStatus::instance().errorFor3458();
    return answer("ERR", [error] { Parser::Uprint_3458(error); });
}

short errorStringQuery(const NativeCall&)
{
    // The lambda may hold this string by reference because answer calls it before returning, while
    // the string is still alive.
    const std::string text = RemoteStatus::instance().popError().text();
    return answer("ERRSTR", [&text] { Parser::Uprint_3458_noquotes(text); });
}

short errorMask(const NativeCall& call)
{
    // An absent mask is refused like a word, since only a number passes.
    const Choice mask = choiceOf(call.params[0]);
    if (!mask.isNumber())
        return WRONG_TYPE;
    // Only the low 16 bits are kept, without a range error: 65537 becomes 1, and -1 becomes 65535
    // through the unsigned conversion.
    RemoteStatus::instance().setErrorMaskFor3458(uint16_t(unsigned(mask.value()) & 0xFFFFu));
    return RemoteManager::serializeOperation();
}

short errorMaskQuery(const NativeCall&)
{
    const unsigned mask = RemoteStatus::instance().errorMaskFor3458();
    return answer("EMASK", [mask] { Parser::Uprint_3458(mask); });
}

short serviceRequestMask(const NativeCall& call)
{
    // Absent clears the mask to 0. A number must be whole and from 0 to 255, so 256 and 1.5 are
    // refused and the cast to uint8_t below cannot lose bits. A word is the wrong type.
    const Choice mask = choiceOf(call.params[0]);
    if (!mask.isAbsent() && !mask.isNumber())
        return WRONG_TYPE;
    if (mask.isNumber() && !mask.isWithin(0, 255))
        return INVALID_VALUE;
    return short(RemoteStatus::instance().setSre(uint8_t(mask.isAbsent() ? 0 : mask.value())));
}

short serviceRequestMaskQuery(const NativeCall&)
{
    const unsigned mask = RemoteStatus::instance().sre();
    return answer("RQS", [mask] { Parser::Uprint_3458(mask); });
}

short statusByteQuery(const NativeCall&)
{
    const unsigned status = RemoteStatus::instance().stb();
    return answer("STB", [status] { Parser::Uprint_3458(status); });
}

short serviceRequest(const NativeCall&)
{
    RemoteStatus::instance().setStatusBit(STB_SERVICE_REQUEST_COMMAND, true);
    return 0;
}

short clearStatus(const NativeCall&)
{
    RemoteStatus::instance().clear();
    return 0;
}

// The identity and the calibration text go out as they stand, in every
// query format.
template <const char* const* text>
short plainQuery(const NativeCall&)
{
    // The text goes out without the header step that answer would add, so the preamble has to be
    // called here. A refusal must return before anything is sent.
    if (const short refused = Parser::queryPreamble())
        return refused;
    Uprintfast_response(*text);
    return 0;
}

// A pointer rather than a std::string, because plainQuery takes its address as a template
// argument.
const char* const QUOTED_BLANK = "\" \"";

short temperatureQuery(const NativeCall&)
{
    RemoteGlobalView* pGlobal = RemoteManager::globalConfiguration();
    // Without a global view the query still answers, with 0.0, instead of refusing.
    const double temperature = pGlobal != nullptr ? double(pGlobal->systemTemperature()) : 0.0;
    return answer("TEMP", [temperature] { Parser::Uprint_3458_sci(temperature, 8); });
}

// DISP [OFF|ON|MSG|CLR][,"text"]: the text is not shown.
short display(const NativeCall& call)
{
    // Both parameters are checked before the display is touched, so a bad text cannot leave a
    // half-done command.
    const enParamType textType = call.params[1].type;
    if (textType != PARAM_ABSENT && textType != PARAM_QUOTED_STRING)
        return WRONG_TYPE;
    const Choice state = choiceOf(call.params[0]);
    if (!state.isAbsent() && !state.isWordOrNumber())
        return WRONG_TYPE;
    // Absent or 0 turns the display off and any other value turns it on, so words after ON in the
    // list act like ON. Without a global view the command succeeds and does nothing.
    if (RemoteGlobalView* pGlobal = RemoteManager::globalConfiguration())
        pGlobal->setDisplay(!state.isAbsent() && state.value() != 0);
    return 0;
}

short displayQuery(const NativeCall&)
{
    RemoteGlobalView* pGlobal = RemoteManager::globalConfiguration();
    const bool on = pGlobal != nullptr && pGlobal->isDisplayEnabled();
    return answer("DISP", [on] { Parser::Uprint_3458(on, CPD_ON, CPD_OFF); });
}

// DEFKEY DEFAULT | key,"text": the text is read and not kept.
short defineKey(const NativeCall& call)
{
    // A word ends the command before the text is looked at. A key number has to be whole and from
    // 0 to 9, and only then is the second parameter read.
    const Choice key = choiceOf(call.params[0]);
    if (key.isWord())
        return 0;
    if (!key.isNumber())
        return WRONG_TYPE;
    if (!key.isWithin(0, 9))
        return INVALID_VALUE;
    // The extra character leaves room for the terminating null. The buffer is dropped on return;
    // the extraction is done for its result, which becomes the command's.
    char text[KEY_TEXT_LIMIT + 1];
    return Parser::extractQuotedString(call.params + 1, text, KEY_TEXT_LIMIT);
}

short defineKeyQuery(const NativeCall&)
{
    return answer("DEFKEY", [] { Parser::Uprint_3458_quotes(""); });
}

short secure(const NativeCall& call)
{
    const Choice code = choiceOf(call.params[0]);
    if (!code.isNumber())
        return WRONG_TYPE;
    return std::fabs(code.number) <= SECURE_CODE_LIMIT ? short(0) : short(INVALID_VALUE);
}

short autoCalibration(const NativeCall& call)
{
    // No calibration is started. Absent and every word pass, and so do the whole numbers 0 to 4;
    // any other number, such as 5 or 2.5, gives WRONG_TYPE rather than INVALID_VALUE.
    const Choice kind = choiceOf(call.params[0]);
    if (kind.isAbsent() || kind.isWord() || kind.isWithin(0, 4))
        return 0;
    return WRONG_TYPE;
}

// DELSUB, PURGE, SSTATE, SUB: a subprogram or state name, read and not kept.
short readName(const NativeCall& call)
{
    // Room for the longest name and its terminating null; the name is gone when the handler
    // returns.
    char name[SUBPROGRAM_NAME_LIMIT + 1];
    return Parser::extractQuotedString(call.params, name, SUBPROGRAM_NAME_LIMIT);
}

short callSubprogram(View& view, strParam* params)
{
    // Unlike readName, this passes the name on to the view, whose result becomes the answer. An
    // extraction error returns before the view is called, and an absent name reaches it as an
    // empty string.
    if (params[0].type != PARAM_ABSENT) {
        char name[SUBPROGRAM_NAME_LIMIT + 1];
        if (const short error = Parser::extractQuotedString(params, name, SUBPROGRAM_NAME_LIMIT))
            return error;
        return view.callSubprogram(name);
    }
    return view.callSubprogram(std::string());
}

// Turns a View method into a handler. The method must be const, take no arguments and return the
// short that the command answers.
template <short (View::*unavailable)() const>
short unavailableOnView(View& view, strParam*)
{
    return (view.*unavailable)();
}

// The parameters are not read here or in the next two handlers; the view's result is the
// command's.
short calibrationString(View& view, strParam*)
{
    return view.calibrationString(std::string());
}

short compressSubprogram(View& view, strParam*)
{
    return view.compressSubprogram(std::string());
}

short continueSubprogram(View& view, strParam*)
{
    return view.continueSubprogram(std::string());
}

short reset(View& view, strParam*)
{
    view.remoteReset();
    return 0;
}

// The presets, by their 3458A numbers.
enum Preset { PRESET_FAST = 0, PRESET_NORM = 1, PRESET_DIG = 2 };

// A chain of setters that stops at the first refusal, which it answers.
class Steps
{
public:
    // Runs the step at once, so lambdas that capture locals by reference are fine. Only a negative
    // result stops the chain. Steps giving 0, 2, -5 and then a fourth never run the fourth, and
    // result() is -5; without the -5 a positive last value is reported as 0.
    template <typename Step>
    Steps& then(Step step)
    {
        if (m_result >= 0)
            m_result = step();
        return *this;
    }
    short result() const { return m_result < 0 ? m_result : short(0); }

private:
    short m_result = 0;
};

// Sets the flag on a null pointer and never clears it, so several calls can share one flag and be
// checked once afterwards. The caller tests for a negative value, which relies on UNAVAILABLE
// being negative, and must not use the pointers before that test.
template <class T>
T* need(T* pView, short& missing)
{
    if (pView == nullptr)
        missing = UNAVAILABLE;
    return pView;
}

// Display, time stamps, the front terminals, memory, math and statistics as
// the presets leave them.
void presetCommonSettings(Steps& steps, RemoteGlobalView& global, RemoteMathView& math, bool display)
{
    // Continues the caller's chain: if a step was already refused there, none of these run. The
    // display step supplies its own 0 because no result is taken from setDisplay.
    steps.then([&] { global.setDisplay(display); return short(0); })
        .then([&] { return global.setTimestampingState(false); })
        .then([&] { return global.setInputTerminalRouting(0); })
        .then([&] { return global.setMemoryLocation(0); })
        .then([&] { return math.setMathState(false); })
        .then([&] { return math.setStatisticsState(false); });
}

// Serves both FAST and NORM. FAST uses the 10 range, leaves auto-ranging alone, turns the display
// off and selects data format 2; NORM uses the 1000 range with auto-ranging, display on and format
// 0.
short presetMeasuring(View& view, RemoteFunctionView& native, RemoteGlobalView& global, RemoteMathView& math,
                      RemoteTriggerView& trigger, bool fast)
{
    Steps setup;
    // The function is made active first, and auto-ranging comes after the range. For FAST that
    // last step just returns 0, so the chain carries on into the common settings.
    setup.then([&] { return view.setActiveFunction(REMOTE_FN_DCV); })
        .then([&] { return native.setRange(REMOTE_FN_DCV, fast ? 10.0 : 1000.0); })
        .then([&] { return view.setResolutionAsDigits(6); })
        .then([&] { return native.setNplc(REMOTE_FN_DCV, 1.0); })
        .then([&] { return fast ? short(0) : native.setAutoRangingInguard(true, REMOTE_FN_DCV); });
    presetCommonSettings(setup, global, math, !fast);
    // ASCII readings, or packed 32-bit ones (DINT) for speed.
    view.setDataFormat(fast ? 2 : 0);
    // A chain of its own, so the trigger settings are attempted even if a step in the first chain
    // was refused. Its result is the one the preset answers.
    Steps triggering;
    triggering.then([&] { return view.setTriggerDelay(0.0); })
        .then([&] { return view.set3458EventSource(2, 0); })
        .then([&] { return view.set3458EventSource(1, 4); })
        .then([&] { return view.set3458EventSource(0, 0); });
    // Edge and hold-off are set only when every trigger step went through. Continuous triggering
    // is turned on either way, before a refusal is answered.
    if (triggering.result() >= 0) {
        view.setExternalEdge();
        view.setTriggerHoldOffValue(0.0);
    }
    trigger.setContinuous(true);
    return triggering.result();
}

constexpr unsigned DIGITIZE_READINGS = 256;

short presetDigitizing(View& view, RemoteFunctionView& native, RemoteGlobalView& global, RemoteMathView& math,
                       RemoteTriggerView& trigger)
{
    Steps function;
    // The function, its range and its aperture come first and decide whether the rest happens: a
    // refusal here returns before the resolution, common, format and trigger settings are touched.
    function.then([&] { return view.setActiveFunction(REMOTE_FN_DCV); })
        .then([&] { return native.setRange(REMOTE_FN_DCV, 10.0); })
        .then([&] { return native.setAperture(REMOTE_FN_DCV, 0.000003); });
    if (function.result() < 0)
        return function.result();
    native.setResolution(REMOTE_FN_DCV, 0.00001);
    Steps settings;
    presetCommonSettings(settings, global, math, false);
    // Packed 16-bit readings (SINT).
    view.setDataFormat(1);
    // The three event sources are set before the three delays. A refusal ends the preset with the
    // earlier settings left in place and continuous triggering not turned on here.
    Steps triggering;
    triggering.then([&] { return view.setDigitizeTriggerArmEventSource(); })
        .then([&] { return view.setDigitizeTriggerEventSource(); })
        .then([&] { return view.setDigitizeSampleEventSource(); })
        .then([&] { return view.setTriggerArmDelay(0.0); })
        .then([&] { return view.setTriggerDelay(0.0); })
        .then([&] { return view.setTriggerSampleDelay(0.0); });
    if (triggering.result() < 0)
        return triggering.result();
    view.setTriggerHoldOffValue(0.0);
    // The count must be accepted before continuous triggering is turned on. Only a negative value
    // counts as a refusal; a positive one ends as 0.
    const short counted = trigger.setMeasurementCount(RemoteTriggerView::TRIGGER_LAYER, DIGITIZE_READINGS);
    if (counted < 0)
        return counted;
    trigger.setContinuous(true);
    return 0;
}

// PRESET FAST|NORM|DIG: a preset not named changes nothing.
short preset(View& view, strParam* params)
{
    // An absent or unreadable parameter fails isWithin too, so it gives INVALID_VALUE just like 3
    // or 1.5.
    const Choice which = choiceOf(params[0]);
    if (!which.isWithin(PRESET_FAST, PRESET_DIG))
        return INVALID_VALUE;
    const int kind = which.value();
    // All five objects are looked up before the single check, so if one is missing the command is
    // refused before the reset and no setting has changed.
    short missing = 0;
    RemoteManager* pManager = need(RemoteManager::m_pInstance, missing);
    RemoteFunctionView* pNative = need(RemoteManager::functionConfiguration(), missing);
    RemoteGlobalView* pGlobal = need(RemoteManager::globalConfiguration(), missing);
    RemoteMathView* pMath = need(RemoteManager::mathConfiguration(), missing);
    RemoteTriggerView* pTrigger = need(RemoteManager::triggerConfiguration(), missing);
    if (missing < 0)
        return missing;
    // The reset has to come before the preset's own settings, or it would undo them. The view and
    // the pointers fetched above are used after it, so the reset must leave those objects in
    // place.
    pManager->remoteReset();
    if (kind == PRESET_DIG)
        return presetDigitizing(view, *pNative, *pGlobal, *pMath, *pTrigger);
    return presetMeasuring(view, *pNative, *pGlobal, *pMath, *pTrigger, kind == PRESET_FAST);
}

// RSTATE? reads nothing back: there is no stored state to send.
short recallState(const NativeCall&)
{
    return 0;
}

// These are named arrays because the fixed query templates take the header as a template argument.
// Handlers that call answer directly can pass a literal.
constexpr char REV[] = "REV";
constexpr char OPT[] = "OPT";
constexpr char CALNUM[] = "CALNUM";
constexpr char AUXERR[] = "AUXERR";
constexpr char SSPARM[] = "SSPARM";
constexpr char SSRC[] = "SSRC";
constexpr char INBUF[] = "INBUF";
constexpr char LOCK[] = "LOCK";
constexpr char MENU[] = "MENU";
constexpr char BEEP[] = "BEEP";
constexpr char AZERO[] = "AZERO";
constexpr char DEFEAT[] = "DEFEAT";
constexpr char SETACV[] = "SETACV";
constexpr char PAUSE[] = "PAUSE";

} // namespace

// Connects each command to its handler. Handlers that take a View are wrapped in withView, which
// answers UNAVAILABLE when there is no 3458A view; the bare ones receive the NativeCall and run
// without that check. A new handler must be entered in the form that matches its signature.
void installSystemHandlers()
{
    Parser::install3458Handlers({
        {H3458_OFORMAT, withView<outputFormat>},
        {H3458_OFORMATQRY, withView<dataFormatQuery<OFORMAT>>},
        {H3458_QFORMAT, withView<queryFormat>},
        {H3458_QFORMATQRY, withView<queryFormatQuery>},
        {H3458_END, withView<messageEnd>},
        {H3458_ENDQRY, withView<messageEndQuery>},
        {H3458_INBUF, acceptChoice},
        {H3458_INBUFQRY, fixedQuery<INBUF, 0, &CPD_OFF>},
        {H3458_LOCK, acceptChoice},
        {H3458_LOCKQRY, fixedQuery<LOCK, 1, &CPD_ON>},
        {H3458_ISCALEQRY, binaryScaleQuery},
        {H3458_ERRQRY, errorQuery},
        {H3458_ERRSTRQRY, errorStringQuery},
        {H3458_AUXERRQRY, fixedNumberQuery<AUXERR, 0>},
        {H3458_EMASK, errorMask},
        {H3458_EMASKQRY, errorMaskQuery},
        {H3458_RQS, serviceRequestMask},
        {H3458_RQSQRY, serviceRequestMaskQuery},
        {H3458_STBQRY, statusByteQuery},
        {H3458_SRQ, serviceRequest},
        {H3458_CSB, clearStatus},
        {H3458_IDQRY, plainQuery<&ID_3458A>},
        {H3458_REVQRY, fixedTextQuery<REV, &REV_QUERY_RESPONSE>},
        {H3458_OPTQRY, fixedNumberQuery<OPT, 1>},
        {H3458_TEMPQRY, temperatureQuery},
        {H3458_CALNUMQRY, fixedNumberQuery<CALNUM, 0>},
        {H3458_CALSTRQRY, plainQuery<&QUOTED_BLANK>},
        {H3458_DISP, display},
        {H3458_DISPQRY, displayQuery},
        {H3458_MENU, acceptChoice},
        {H3458_MENUQRY, fixedQuery<MENU, 1, &MENU_QUERY_STRING>},
        {H3458_BEEP, acceptSetting<3>},
        {H3458_BEEPQRY, fixedQuery<BEEP, 0, &CPD_OFF>},
        {H3458_AZERO, acceptSetting<3>},
        {H3458_AZEROQRY, fixedQuery<AZERO, 0, &CPD_OFF>},
        {H3458_DEFEAT, acceptSetting<2>},
        {H3458_DEFEATQRY, fixedQuery<DEFEAT, 0, &CPD_OFF>},
        {H3458_SETACV, acceptSetting<4>},
        {H3458_SETACVQRY, fixedQuery<SETACV, 1, &SETACV_QUERY_RESPONSE>},
        {H3458_DEFKEY, defineKey},
        {H3458_DEFKEYQRY, defineKeyQuery},
        {H3458_PAUSE, accepted},
        {H3458_PAUSEQRY, fixedQuery<PAUSE, 0, &CPD_NO>},
        {H3458_SSPARMQRY, fixedTextQuery<SSPARM, &SSPARM_QUERY_RESPONSE>},
        {H3458_SSRCQRY, fixedTextQuery<SSRC, &SSRC_QUERY_RESPONSE>},
        {H3458_SECURE, secure},
        {H3458_ACAL, autoCalibration},
        {H3458_RESET, withView<reset>},
        {H3458_PRESET, withView<preset>},
        {H3458_SUBEND, accepted},
        {H3458_SCRATCH, accepted},
        {H3458_SCAL, accepted},
        {H3458_TEST, accepted},
        {H3458_TONE, accepted},
        {H3458_RSTATE, recallState},
        {H3458_DELSUB, readName},
        {H3458_PURGE, readName},
        {H3458_SSTATE, readName},
        {H3458_SUB, readName},
        {H3458_CAL, withView<unavailableOnView<&View::performCalibration>>},
        {H3458_CALL, withView<callSubprogram>},
        {H3458_CALSTR, withView<calibrationString>},
        {H3458_COMPRESS, withView<compressSubprogram>},
        {H3458_CONT, withView<continueSubprogram>},
        {H3458_DIAGNOST, withView<unavailableOnView<&View::diagnostics>>},
    });
}

} // namespace Kestrune::Em3458
