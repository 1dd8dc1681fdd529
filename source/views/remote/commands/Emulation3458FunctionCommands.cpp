// The 3458A commands that choose the function, its range and resolution, the
// integration time and the input conditions.
#include "Emulation3458Handlers.h"
#include "par_emulation_ranges.h"

#include "RemoteFunctionView.h"
#include "RemoteGlobalView.h"

namespace Kestrune::Em3458 {
namespace {

using Name = View::REMOTE_FUNCTION_LIST;

// In percent, so it means 1e-7 of the range: 1 microvolt on a 10 V range.
constexpr double DEFAULT_RESOLUTION_PERCENT = 0.00001;
// Goes to setCounterGateTimer in place of a resolution parameter, so it must be in the same unit
// as that parameter.
constexpr double DEFAULT_COUNTER_GATE = 0.00001;
// The index of AUTO in the word list; rangeStep refuses a word with another index.
constexpr unsigned char AUTO_WORD = 0;

// These two functions take a counter range and a gate time where the others take auto-ranging and
// a resolution factor.
bool isCounter(REMOTE_FUNCTION function)
{
    return function == REMOTE_FN_FREQUENCY || function == REMOTE_FN_PERIOD;
}

// Can be null. Commands that need the view for their result answer UNAVAILABLE, while prepare
// skips the step.
RemoteFunctionView* native()
{
    return RemoteManager::functionConfiguration();
}

// The range step of the function commands and RANGE: AUTO or -1 switch
// auto-ranging on, another number selects the 3458A range that holds it.
// The counter ranges its readings by itself: for it auto-ranging is the
// input range the command alone selects. A word other than AUTO is the wrong
// type; any other kind does nothing.
short rangeStep(View& view, const strParam& param, REMOTE_FUNCTION function)
{
    const Choice range = choiceOf(param);
    if (range.isWord() && range.value() != AUTO_WORD)
        return WRONG_TYPE;
    // Words other than AUTO have already been refused, so a word here means AUTO. The -1 is
    // matched with isAbout and not by exact comparison.
    if (range.isWord() || (range.isNumber() && range.isAbout(-1.0))) {
        if (isCounter(function))
            return view.setCounterRange(view.counterRange());
        RemoteFunctionView* pNative = native();
        return pNative != nullptr ? pNative->setAutoRangingInguard(true, function) : short(UNAVAILABLE);
    }
    // Such a parameter leaves the range as it is and counts as success, so the calling command
    // goes on to its resolution.
    if (!range.isNumber())
        return 0;
    // The frequency source takes part in choosing the table, so for the counter functions the same
    // number can be looked up in a different table after FSOURCE.
    const double value =
        Parser::findRange(range.number, Parser::rangeTableFor3458(function, view.frequencySource()));
    return isCounter(function) ? view.setCounterRange(value) : view.setRange(function, value);
}

short selectWithDefaults(View& view, REMOTE_FUNCTION function)
{
    // Throughout these commands a negative result is a refusal, while zero and positive results
    // let the command continue. Because the function is selected first here, a refusal in a later
    // step leaves it selected.
    if (const short refused = view.setActiveFunction(function); refused < 0)
        return refused;
    if (isCounter(function)) {
        if (const short refused = view.setCounterRange(view.counterRange()); refused < 0)
            return refused;
        view.setCounterGateTimer(DEFAULT_COUNTER_GATE);
    } else {
        RemoteFunctionView* pNative = native();
        const short autoRange = pNative != nullptr ? pNative->setAutoRangingInguard(true, function) : short(UNAVAILABLE);
        if (autoRange < 0)
            return autoRange;
        if (const short refused = view.setResolutionAsFactor(function, DEFAULT_RESOLUTION_PERCENT); refused < 0)
            return refused;
    }
    // Selected once more after its settings are in place; this second result is what the command
    // answers.
    return view.setActiveFunction(function);
}

// The common body of the function commands: parameter 1 the range (a number,
// -1, AUTO or absent), parameter 2 the resolution in percent of range.
short emulate3458Function(View& view, strParam* params, REMOTE_FUNCTION function)
{
    if (params[0].type == PARAM_ABSENT)
        return selectWithDefaults(view, function);
    // The range comes before the resolution because the resolution is a percentage of it. Unlike
    // selectWithDefaults, a refusal here returns before the function is selected.
    if (const short refused = rangeStep(view, params[0], function); refused < 0)
        return refused;
    const Choice resolution = choiceOf(params[1]);
    // A resolution that is neither absent nor a number is passed over: range and function are
    // still set and no error is given.
    if (resolution.isAbsent() || resolution.isNumber()) {
        const double value = resolution.isAbsent() ? DEFAULT_RESOLUTION_PERCENT : resolution.number;
        // The gate timer call yields no result to test, so only the resolution factor can refuse
        // here.
        if (isCounter(function))
            view.setCounterGateTimer(value);
        else if (const short refused = view.setResolutionAsFactor(function, value); refused < 0)
            return refused;
    }
    return view.setActiveFunction(function);
}

// The digitizing commands measure DC volts at the shortest aperture.
short extractDigitizeParameters(View& view, strParam* params)
{
    RemoteFunctionView* pNative = native();
    if (pNative == nullptr)
        return UNAVAILABLE;
    // Set before the range is examined, so a command refused for its range has already shortened
    // the DC volts aperture.
    if (const short refused = pNative->setMinimumAperture(REMOTE_FN_DCV); refused < 0)
        return refused;
    const Choice range = choiceOf(params[0]);
    // Without a range the present one is kept; this differs from the other function commands,
    // where an absent range turns auto-ranging on.
    if (range.isAbsent())
        return view.setActiveFunction(REMOTE_FN_DCV);
    if (!range.isNumber())
        return WRONG_TYPE;
    // For the digitizing commands -1 is refused, as they have no automatic range.
    if (range.isAbout(-1.0))
        return INVALID_VALUE;
    const double value = Parser::findRange(range.number, Parser::rangeTableFor3458(REMOTE_FN_DCV, 0));
    if (const short refused = pNative->setRange(REMOTE_FN_DCV, value); refused < 0)
        return refused;
    return view.setActiveFunction(REMOTE_FN_DCV);
}

// What a function command does before it selects its function.
enum class Preparation { NONE, ACV, ACDCV, OHM, OHMF, ACI, ACDCI, COUNTER, DIGITIZE_AC, DIGITIZE_DC };

// Runs before the command's parameters are checked, so its settings stay even if the range or
// resolution is then refused. It returns nothing; a missing native view just skips the step that
// needs it.
void prepare(View& view, Preparation preparation)
{
    RemoteFunctionView* pNative = native();
    switch (preparation) {
    case Preparation::ACV:
    case Preparation::ACDCV:
        // ACV and ACDCV select the same native function, and only this coupling value, 0 or 1,
        // separates them. ACI and ACDCI are split the same way below.
        view.setAcvCoupling(preparation == Preparation::ACV ? 0 : 1);
        break;
    case Preparation::OHM:
        if (pNative != nullptr)
            pNative->setTwoWireOhmsMode(0);
        break;
    case Preparation::OHMF:
        view.setFourWireOhmsMode();
        break;
    case Preparation::ACI:
    case Preparation::ACDCI:
        if (pNative != nullptr)
            pNative->setAcCoupling(REMOTE_FN_ACI, preparation == Preparation::ACI ? 0 : 1);
        break;
    case Preparation::COUNTER:
        view.setCounterInputPath();
        view.setCounterCoupling();
        break;
    case Preparation::DIGITIZE_AC:
        view.setVDigitizeAcCoupled();
        break;
    case Preparation::DIGITIZE_DC:
        view.setVDigitizeDcCoupled();
        break;
    case Preparation::NONE:
        break;
    }
}

// The FUNC? name is stored only when the function was selected.
template <Preparation preparation, REMOTE_FUNCTION function, Name name>
short functionCommand(View& view, strParam* params)
{
    prepare(view, preparation);
    const bool isDigitizing = preparation == Preparation::DIGITIZE_AC || preparation == Preparation::DIGITIZE_DC;
    const short result =
        isDigitizing ? extractDigitizeParameters(view, params) : emulate3458Function(view, params, function);
    // The stored name is what FUNC? reports. It is needed because several commands share one
    // native function: after ACDCV the active function is REMOTE_FN_ACV, but the name still says
    // ACDCV.
    if (result >= 0)
        view.setRemoteFunctionName(name);
    return result;
}

using ViewCommand = short (*)(View& view, strParam* params);

// Indexed by the FUNC number.
constexpr ViewCommand FUNCTION_COMMANDS[] = {
    nullptr,
    functionCommand<Preparation::NONE, REMOTE_FN_DCV, View::FN_DCV>,
    functionCommand<Preparation::ACV, REMOTE_FN_ACV, View::FN_ACV>,
    functionCommand<Preparation::ACDCV, REMOTE_FN_ACV, View::FN_ACDCV>,
    functionCommand<Preparation::OHM, REMOTE_FN_TWO_WIRE_OHMS, View::FN_OHM>,
    functionCommand<Preparation::OHMF, REMOTE_FN_FOUR_WIRE_OHMS, View::FN_OHMF>,
    functionCommand<Preparation::NONE, REMOTE_FN_DCI, View::FN_DCI>,
    functionCommand<Preparation::ACI, REMOTE_FN_ACI, View::FN_ACI>,
    functionCommand<Preparation::ACDCI, REMOTE_FN_ACI, View::FN_ACDCI>,
    functionCommand<Preparation::COUNTER, REMOTE_FN_FREQUENCY, View::FN_FREQ>,
    functionCommand<Preparation::COUNTER, REMOTE_FN_PERIOD, View::FN_PER>,
    functionCommand<Preparation::DIGITIZE_AC, REMOTE_FN_DCV, View::FN_DSAC>,
    functionCommand<Preparation::DIGITIZE_DC, REMOTE_FN_DCV, View::FN_DSDC>,
    functionCommand<Preparation::DIGITIZE_AC, REMOTE_FN_DCV, View::FN_SSAC>,
    functionCommand<Preparation::DIGITIZE_DC, REMOTE_FN_DCV, View::FN_SSDC>,
};
// Counts the null entry at 0, so it is 15 and the valid FUNC numbers are 1 to 14. The order of the
// table must follow the View::FN_ values, since onFunction and func index it with them.
constexpr int FUNCTION_COUNT = int(sizeof FUNCTION_COMMANDS / sizeof FUNCTION_COMMANDS[0]);

template <Name name>
short onFunction(const NativeCall& call)
{
    // The table entry serves as a template argument, which works only because the table is
    // constexpr.
    return withView<FUNCTION_COMMANDS[name]>(call);
}

// FUNC function[,range[,resolution]]: the function command with the rest.
short func(View& view, strParam* params)
{
    const Choice function = choiceOf(params[0]);
    // The function command receives params + 1, so its range is parameter 0 again. FUNC 4,10 runs
    // the OHM entry with 10 as its range; FUNC alone runs DCV with the parameters that follow.
    if (function.isAbsent())
        return FUNCTION_COMMANDS[View::FN_DCV](view, params + 1);
    if (!function.isWordOrNumber())
        return WRONG_TYPE;
    // Keeps the null entry 0 and anything beyond the table from being called; such a number is
    // ignored without an error.
    if (!function.isWithin(1, FUNCTION_COUNT - 1))
        return 0;
    return FUNCTION_COMMANDS[function.value()](view, params + 1);
}

short funcQuery(View& view, strParam*)
{
    // Answers two fields, the function and then its present range.
    return answer("FUNC", [&view] {
        Parser::Uprint_3458_index(View::mapFuncEnumToQueryValue(view.remoteFunctionName()), FUNCTION_WORDS);
        Parser::Uprint_3458_range(view.currentRange());
    });
}

// RANGE [range][,resolution]: neither a reading error nor a refusal of the
// range itself ends the command before the resolution step, but a refusal is
// what it answers when that step succeeds.
short range(View& view, strParam* params)
{
    const REMOTE_FUNCTION function = view.activeFunction();
    short ranged = 0;
    // An absent range means auto-ranging, set directly through the native view; rangeStep is only
    // for a parameter that is present.
    if (params[0].type == PARAM_ABSENT) {
        RemoteFunctionView* pNative = native();
        ranged = pNative != nullptr ? pNative->setAutoRangingInguard(true, function) : short(UNAVAILABLE);
    } else {
        ranged = rangeStep(view, params[0], function);
    }
    // A word here answers WRONG_TYPE whatever the range step returned, and a range already set
    // stays set.
    const Choice resolution = choiceOf(params[1]);
    short resolved = 0;
    if (resolution.isAbsent())
        resolved = view.setResolutionAsDigits(7);
    else if (resolution.isNumber())
        resolved = view.setResolutionAsFactor(function, resolution.number);
    else
        return WRONG_TYPE;
    // A refused resolution takes precedence over a refused range; only when neither is negative
    // does the resolution's own result go out.
    return resolved < 0 ? resolved : (ranged < 0 ? ranged : resolved);
}

short rangeQuery(View& view, strParam*)
{
    return answer("RANGE", [&view] { Parser::Uprint_3458_range(view.currentRange()); });
}

short autoRange(View& view, strParam* params)
{
    const Choice state = choiceOf(params[0]);
    // A parameter of another kind is reported as INVALID_VALUE here, not as WRONG_TYPE as in OCOMP
    // or RATIO.
    if (!state.isAbsent() && !state.isWordOrNumber())
        return INVALID_VALUE;
    // Absent means on. Of the words and numbers only about 1 switches on; 2, for example, switches
    // off.
    const bool on = state.isAbsent() || state.isAbout(1.0);
    RemoteFunctionView* pNative = native();
    return pNative != nullptr ? pNative->setAutoRangingInguard(on, view.activeFunction()) : short(UNAVAILABLE);
}

short autoRangeQuery(View& view, strParam*)
{
    RemoteFunctionView* pNative = native();
    // Without the native view the answer is OFF and not an error.
    const bool on = pNative != nullptr && pNative->isAutoRangingInguard(view.activeFunction());
    return answer("ARANGE", [on] { Parser::Uprint_3458(on, "ON", "OFF"); });
}

// RES [percent]: the resolution in percent of the range; for the counter
// functions the resolution that gives the gate time.
short resolution(View& view, strParam* params)
{
    const Choice value = choiceOf(params[0]);
    if (!value.isAbsent() && !value.isNumber())
        return WRONG_TYPE;
    const bool counter = isCounter(view.activeFunction());
    // Defaults for an absent parameter. They go to setResolution directly, as an absolute
    // resolution and not as a percentage.
    double resolution = counter ? 1e-5 : 1e-7;
    // On a range of 10, 0.001 percent gives 10 * 0.001 / 100 = 0.0001. For the counter the
    // relation is inverse: 0.01 gives 0.0001 / 0.01 = 0.01.
    if (value.isNumber())
        resolution = counter ? 0.0001 / value.number : view.currentRange() * value.number / 100.0;
    return view.setResolution(resolution);
}

short resolutionQuery(View& view, strParam*)
{
    RemoteFunctionView* pNative = native();
    const double range = view.currentRange();
    const double step = pNative != nullptr ? pNative->resolution(view.activeFunction()) : 0.0;
    // Turns the step back into percent of range: 0.0001 on a range of 10 is answered as 0.001. A
    // zero range answers 0 instead of dividing by it.
    return answer("RES", [=] { Parser::Uprint_3458_eng(range != 0.0 ? 100.0 * step / range : 0.0, 8); });
}

short digits(View& view, strParam* params)
{
    const Choice value = choiceOf(params[0]);
    // The default is 8 digits here, while RANGE without a resolution sets 7.
    if (value.isAbsent())
        return view.setResolutionAsDigits(8);
    if (!value.isNumber())
        return WRONG_TYPE;
    if (!value.isWithin(3, 8))
        return INVALID_VALUE;
    // 3 is accepted but raised to 4, so the view receives only 4 to 8.
    return view.setResolutionAsDigits(uint8_t(std::max(4, value.value())));
}

short digitsQuery(View& view, strParam*)
{
    return answer("NDIG", [&view] { Parser::Uprint_3458(view.resolutionAsDigits()); });
}

short nplc(View& view, strParam* params)
{
    const Choice value = choiceOf(params[0]);
    if (!value.isAbsent() && !value.isNumber())
        return WRONG_TYPE;
    // An absent value and one close to zero both become exactly 0.0, so the view sees a single
    // form of that request.
    return view.setNplc(value.isAbsent() || value.isAbout(0.0) ? 0.0 : value.number);
}

short nplcQuery(View& view, strParam*)
{
    return answer("NPLC", [&view] { Parser::Uprint_3458_eng(view.nplc(), 8); });
}

// APER [seconds]: the model's refusal of a value is reported.
short aperture(View& view, strParam* params)
{
    const Choice value = choiceOf(params[0]);
    if (value.isAbsent()) {
        view.set3458DefaultAperture();
        return 0;
    }
    // A word is ignored without an error here, while NPLC refuses one as the wrong type.
    if (!value.isNumber())
        return 0;
    const short result = view.set3458ApertureValue(value.number);
    // Positive results are reduced to 0, so the caller sees either a refusal or plain success.
    return result < 0 ? result : short(0);
}

short apertureQuery(View& view, strParam*)
{
    return answer("APER", [&view] { Parser::Uprint_3458_eng(view.apertureValue(), 8); });
}

// ACBAND [low,high]: only the high frequency selects the bandwidth.
short acBand(View& view, strParam* params)
{
    const Choice low = choiceOf(params[0]);
    const Choice high = choiceOf(params[1]);
    // The default applies only when both are absent; with just one frequency given, the test below
    // answers WRONG_TYPE.
    if (low.isAbsent() && high.isAbsent()) {
        view.set3458DefaultACBandwidth();
        return 0;
    }
    if (!low.isNumber() || !high.isNumber())
        return WRONG_TYPE;
    const short result = view.set3458AcBandwidth(high.number);
    return result < 0 ? result : short(0);
}

short acBandQuery(View& view, strParam*)
{
    const bool wide = view.isBandwidthWide();
    return answer("ACBAND", [wide] {
        Parser::Uprint_3458_fixed(1.0, 0);
        Parser::Uprint_3458_fixed(wide ? 1000000.0 : 10000000.0, 0);
    });
}

// FSOURCE [ACV|ACDCV|ACI|ACDCI]: a number past the AC functions (9 or more)
// is ignored; one below that names no source is refused.
short frequencySource(View& view, strParam* params)
{
    constexpr double FIRST_IGNORED = 9.0;
    const Choice source = choiceOf(params[0]);
    if (source.isAbsent()) {
        // No parameter stores FN_OFF, so no AC function is named as the source.
        view.setFrequencySource(View::FN_OFF);
        return 0;
    }
    if (!source.isWordOrNumber())
        return WRONG_TYPE;
    // Leaves the source unchanged and reports success. It must precede the test below, which would
    // refuse 9 and above as naming no source.
    if (source.isNumber() && source.number >= FIRST_IGNORED)
        return 0;
    const int value = source.value();
    // By the FUNC numbering the sources are 2, 3, 7 and 8, so two separate spans are tested; 4 to
    // 6 lie between them and are refused.
    const bool named = source.isWithin(View::FN_ACV, View::FN_ACDCV) || source.isWithin(View::FN_ACI, View::FN_ACDCI);
    if (!named)
        return INVALID_VALUE;
    view.setFrequencySource(uint8_t(value));
    return 0;
}

short frequencySourceQuery(View& view, strParam*)
{
    return answer("FSOURCE", [&view] { Parser::Uprint_3458_index(view.frequencySourceNumericIndex(), FUNCTION_WORDS); });
}

short offsetCompensation(View& view, strParam* params)
{
    const Choice state = choiceOf(params[0]);
    if (!state.isAbsent() && !state.isWordOrNumber())
        return WRONG_TYPE;
    // Absent counts as on, and a word or number other than about 1 switches the compensation off.
    view.setOffsetCompensation(state.isAbsent() || state.isAbout(1.0));
    return 0;
}

short offsetCompensationQuery(View& view, strParam*)
{
    const bool on = view.isOffsetCompensation();
    return answer("OCOMP", [on] { Parser::Uprint_3458(on, "ON", "OFF"); });
}

short fixedImpedance(View& view, strParam* params)
{
    const Choice state = choiceOf(params[0]);
    if (state.isAbsent())
        return view.setFixedInputImpedance(1);
    if (!state.isWordOrNumber())
        return WRONG_TYPE;
    // Values other than 0 and 1 are ignored with success, whereas RATIO refuses them.
    if (!state.isWithin(0, 1))
        return 0;
    return view.setFixedInputImpedance(uint8_t(state.value()));
}

short fixedImpedanceQuery(View& view, strParam*)
{
    const bool on = view.inputImpedance();
    return answer("FIXEDZ", [on] { Parser::Uprint_3458(on, "ON", "OFF"); });
}

// LFREQ [LINE|hertz]: 400 Hz lines count as 50 Hz ones.
short lineFrequency(View& view, strParam* params)
{
    const Choice value = choiceOf(params[0]);
    if (value.isAbsent() || value.isWord())
        return view.setLineFrequencyAuto();
    if (!value.isNumber())
        return INVALID_VALUE;
    double hertz = value.number;
    // Dividing by 8 maps 360 to 440 Hz exactly onto 45 to 55 Hz, so 400 becomes 50. It has to
    // happen before the band tests, which would refuse the undivided value.
    if (hertz >= 360.0 && hertz <= 440.0)
        hertz /= 8.0;
    // The bands meet at 55, which counts as 50 Hz; 65 is still 60 Hz, and 70 is refused.
    if (hertz >= 45.0 && hertz <= 55.0)
        return view.setLineFrequency(50.0);
    if (hertz > 55.0 && hertz <= 65.0)
        return view.setLineFrequency(60.0);
    return INVALID_VALUE;
}

template <const char* header>
short lineFrequencyQuery(View&, strParam*)
{
    RemoteGlobalView* pGlobal = RemoteManager::globalConfiguration();
    // Without the global view the answer is 0 and not an error.
    const double hertz = pGlobal != nullptr ? pGlobal->lineFrequency() : 0.0;
    return answer(header, [hertz] { Parser::Uprint_3458_eng(hertz, 8); });
}

// Named arrays because a string literal cannot be a template argument; each gives the shared line
// frequency query its own answer header.
constexpr char LFREQ[] = "LFREQ";
constexpr char LINE[] = "LINE";

// TERM [OPEN|FRONT|REAR]: the terminals are not switched, only checked.
short terminals(View& view, strParam* params)
{
    const Choice which = choiceOf(params[0]);
    if (!which.isAbsent() && !which.isWordOrNumber())
        return WRONG_TYPE;
    // Absent stands for 1, the front terminals. A value outside 0 to 2 is treated as 0 and not
    // refused.
    int index = which.isAbsent() ? 1 : which.value();
    if (index < 0 || index >= 3)
        index = 0;
    // The view compares the index with the present terminals, and the result of that check is the
    // command's answer.
    return view.isTerminalSetTo(uint8_t(index));
}

short terminalsQuery(View& view, strParam*)
{
    return answer("TERM", [&view] { Parser::Uprint_3458_index(view.inputTerminalAsIndex(), "NONE|FRONT|REAR"); });
}

// RATIO [OFF|ON]: only 0 and 1 name a terminal setting.
short ratio(View& view, strParam* params)
{
    const Choice state = choiceOf(params[0]);
    // RATIO without a parameter switches the ratio on.
    if (state.isAbsent())
        return view.setInputTerminals(1);
    if (!state.isWordOrNumber())
        return WRONG_TYPE;
    if (!state.isWithin(0, 1))
        return INVALID_VALUE;
    return view.setInputTerminals(uint8_t(state.value()));
}

short ratioQuery(View& view, strParam*)
{
    // Answered from whether the terminals are being scanned, not from a stored copy of the last
    // RATIO parameter.
    const bool on = view.isTerminalScan();
    return answer("RATIO", [on] { Parser::Uprint_3458(on, "ON", "OFF"); });
}

} // namespace

void installFunctionHandlers()
{
    // The function commands go through onFunction, which takes its entry from FUNCTION_COMMANDS,
    // so DCV and FUNC 1 run the same code. The other entries are wrapped by withView, which
    // supplies the view their bodies take as first parameter.
    Parser::install3458Handlers({
        {H3458_DCV, onFunction<View::FN_DCV>},
        {H3458_ACV, onFunction<View::FN_ACV>},
        {H3458_ACDCV, onFunction<View::FN_ACDCV>},
        {H3458_OHM, onFunction<View::FN_OHM>},
        {H3458_OHMF, onFunction<View::FN_OHMF>},
        {H3458_DCI, onFunction<View::FN_DCI>},
        {H3458_ACI, onFunction<View::FN_ACI>},
        {H3458_ACDCI, onFunction<View::FN_ACDCI>},
        {H3458_FREQ, onFunction<View::FN_FREQ>},
        {H3458_PER, onFunction<View::FN_PER>},
        {H3458_DSAC, onFunction<View::FN_DSAC>},
        {H3458_DSDC, onFunction<View::FN_DSDC>},
        {H3458_SSAC, onFunction<View::FN_SSAC>},
        {H3458_SSDC, onFunction<View::FN_SSDC>},
        {H3458_FUNC, withView<func>},
        {H3458_FUNCQRY, withView<funcQuery>},
        {H3458_RANGE, withView<range>},
        {H3458_RANGEQRY, withView<rangeQuery>},
        {H3458_ARANGE, withView<autoRange>},
        {H3458_ARANGEQRY, withView<autoRangeQuery>},
        {H3458_RES, withView<resolution>},
        {H3458_RESQRY, withView<resolutionQuery>},
        {H3458_NDIG, withView<digits>},
        {H3458_NDIGQRY, withView<digitsQuery>},
        {H3458_NPLC, withView<nplc>},
        {H3458_NPLCQRY, withView<nplcQuery>},
        {H3458_APER, withView<aperture>},
        {H3458_APERQRY, withView<apertureQuery>},
        {H3458_ACBAND, withView<acBand>},
        {H3458_ACBANDQRY, withView<acBandQuery>},
        {H3458_FSOURCE, withView<frequencySource>},
        {H3458_FSOURCEQRY, withView<frequencySourceQuery>},
        {H3458_OCOMP, withView<offsetCompensation>},
        {H3458_OCOMPQRY, withView<offsetCompensationQuery>},
        {H3458_FIXEDZ, withView<fixedImpedance>},
        {H3458_FIXEDZQRY, withView<fixedImpedanceQuery>},
        {H3458_LFREQ, withView<lineFrequency>},
        {H3458_LFREQQRY, withView<lineFrequencyQuery<LFREQ>>},
        {H3458_LINEQRY, withView<lineFrequencyQuery<LINE>>},
        {H3458_TERM, withView<terminals>},
        {H3458_TERMQRY, withView<terminalsQuery>},
        {H3458_RATIO, withView<ratio>},
        {H3458_RATIOQRY, withView<ratioQuery>},
    });
}

} // namespace Kestrune::Em3458
