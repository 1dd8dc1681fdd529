/*
 * Carries out the remote commands of the 4470A emulation on the views that RemoteManager hands
 * out. A function command clears the ohms presets, translates each option through a table that
 * belongs to the function, and selects the function last, so a refused option leaves the selection
 * undone. Queries pass queryPreamble before they start a response, and commands that need no
 * parsing of their own are bound straight to view methods by the ViewHandlers templates. A
 * negative result means refusal and travels back to the parser as the command's error. The
 * installer has to run after the system commands, because it reuses a handler they install.
 */
#include "commands/Emulation4470Commands.h"

// Before any Qt header: the parser's types use the name `slots`.
#include "par_4470_exec.h"
#include "par_emulation_ranges.h"
#include "parser_errors.h"
#include "parser_extract.h"
#include "parser_query.h"
#include "umsgx.h"
#include "uoutput.h"

#include "MathHelpers.h"
#include "Remote4470FunctionView.h"
#include "RemoteFunctionView.h"
#include "RemoteGlobalView.h"
#include "RemoteManager.h"
#include "RemoteMeasurement.h"
#include "commands/ViewHandlers.h"

#include <string>

namespace Parser {
namespace {

using Kestrune::RemoteManager;
using View = Kestrune::Remote4470FunctionView;
using Global = Kestrune::RemoteGlobalView;
using ViewCall = Kestrune::ViewHandlers<View, &RemoteManager::quarl4470Configuration>;
using GlobalCall = Kestrune::ViewHandlers<Global, &RemoteManager::globalConfiguration>;

// The answer of a value the emulation cannot give.
const char NO_VALUE[] = "+1.99999999E+37";
// Returned by setMathConstant when a new reading cannot be started for LAST_RDG.
constexpr short TRIGGER_REFUSED = -32626;
// Counts the characters without the terminator, so the name buffers are declared one larger.
constexpr unsigned char PROBE_NAME_LIMIT = 17;
// Upper bound for walking call.params. The walks also end at the first absent slot. PRT spends
// slot 0 on the probe name, which leaves it eight options.
constexpr unsigned OPTION_SLOTS = 9;
constexpr double LINE_50_HZ = 50.0;
constexpr double LINE_60_HZ = 60.0;
constexpr unsigned FIRST_SPOT = 1;
constexpr unsigned LAST_SPOT = 6;

// A 4470A command working through the 4470A view.
using ViewCommand = short (*)(View& view, const NativeCall& call);

// The command is a template argument, so each instance is a plain function of the form the handler
// table takes. The view is fetched anew on every call, and a null one is answered here, which is
// why the commands can take a reference.
template <ViewCommand command>
short onView(const NativeCall& call)
{
    View* view = RemoteManager::quarl4470Configuration();
    return view ? command(*view, call) : short(PARSER_ERR_UNAVAILABLE);
}

// What one choice of a function's option list does.
enum class Option : unsigned char {
    NONE,           // accepted, no effect
    AUTO_RANGE,     // auto range on now
    PRESET_AUTO,    // auto range on when the ohms function is selected
    FILTER_ON,      // ohms filter
    FILTER_OFF,
    RESOLUTION,     // argument: RESL5 0 .. RESL8 3
    FAST_APERTURE,
    AUTO_APERTURE,
    NORMAL_TWO_WIRE, // normal ohms sense
    NORMAL_FOUR_WIRE,
    HIV_TWO_WIRE,    // high-voltage ohms sense
    HIV_FOUR_WIRE,
    LOW_CURRENT,     // argument: 1 on, 0 off
    RMS_FILTER,      // argument: FILT100HZ 0 .. FILT1HZ 3
    ACV_DC_COUPLING,
    ACV_AC_COUPLING,
    NARROW_BAND,
    WIDE_BAND,
    ACI_COUPLING,    // argument: ACCP 0, DCCP 1
};

// The meaning of argument depends on option: a resolution index, a filter index, or an on/off or
// coupling value. Options without an argument carry 0.
struct OptionEntry {
    Option option;
    unsigned char argument;
};

constexpr OptionEntry NO_EFFECT{Option::NONE, 0};
constexpr OptionEntry AUTO{Option::AUTO_RANGE, 0};
constexpr OptionEntry FAST{Option::FAST_APERTURE, 0};
constexpr OptionEntry SLOW{Option::AUTO_APERTURE, 0};
// The index counts up from RESL5 at 0, so RESL(2) stands for RESL7.
constexpr OptionEntry RESL(unsigned char index)
{
    return {Option::RESOLUTION, index};
}
constexpr OptionEntry RMS(unsigned char index)
{
    return {Option::RMS_FILTER, index};
}

// Each function's choices in the order of its option list.
const OptionEntry DCV_OPTIONS[] = {AUTO,    NO_EFFECT, NO_EFFECT, RESL(0),   RESL(1),   RESL(2),  RESL(3),
                                   FAST,    SLOW,      NO_EFFECT, NO_EFFECT, NO_EFFECT, NO_EFFECT};
// The position in the table is the choice index from the parser, so the entries without effect
// must stay as place holders. Index 2 gives RMS(1), index 6 gives RESL(1) and index 9 the DC
// coupling; dropping one of the two entries before it would turn index 9 into the AC coupling.
const OptionEntry ACV_OPTIONS[] = {AUTO,      RMS(0),    RMS(1),    RMS(2),
                                   RMS(3),    RESL(0),   RESL(1),   NO_EFFECT,
                                   NO_EFFECT, {Option::ACV_DC_COUPLING, 0}, {Option::ACV_AC_COUPLING, 0},
                                   {Option::NARROW_BAND, 0}, {Option::WIDE_BAND, 0}, NO_EFFECT,
                                   NO_EFFECT, NO_EFFECT, NO_EFFECT};
// Offers three resolutions, at indexes 3 to 5, where the DC voltage table has four.
const OptionEntry DCI_OPTIONS[] = {AUTO, NO_EFFECT, NO_EFFECT, RESL(0), RESL(1), RESL(2), FAST, SLOW};
// The coupling arguments run against the order of the list: index 7 carries 1 for DC and index 8
// carries 0 for AC.
const OptionEntry ACI_OPTIONS[] = {AUTO,    RMS(0),  RMS(1),  RMS(2),
                                   RMS(3),  RESL(0), RESL(1), {Option::ACI_COUPLING, 1},
                                   {Option::ACI_COUPLING, 0}};
// Auto range is the preset form here, because it must wait for the selection. Two neighbouring
// choices map to the same wiring: 9 and 10 to two-wire, 11 and 12 to four-wire.
const OptionEntry OHMS_OPTIONS[] = {
    {Option::PRESET_AUTO, 0},      {Option::FILTER_ON, 0},        {Option::FILTER_OFF, 0},
    RESL(0),                       RESL(1),                       RESL(2),
    RESL(3),                       FAST,                          SLOW,
    {Option::NORMAL_TWO_WIRE, 0},  {Option::NORMAL_TWO_WIRE, 0},  {Option::NORMAL_FOUR_WIRE, 0},
    {Option::NORMAL_FOUR_WIRE, 0}, {Option::LOW_CURRENT, 1},      {Option::LOW_CURRENT, 0}};
// This list has no auto range and no low current, so its indexes differ from those of normal ohms:
// index 0 is the filter here but auto range there. The sense entries are the high-voltage ones,
// which fill their own presets.
const OptionEntry HIV_OHMS_OPTIONS[] = {
    {Option::FILTER_ON, 0},     {Option::FILTER_OFF, 0},    RESL(0),
    RESL(1),                    RESL(2),                    RESL(3),
    {Option::HIV_TWO_WIRE, 0},  {Option::HIV_TWO_WIRE, 0},  {Option::HIV_FOUR_WIRE, 0},
    {Option::HIV_FOUR_WIRE, 0}, FAST,                       SLOW};
// Auto range is the immediate form here, not the preset one, and there are no filter or wiring
// choices.
const OptionEntry TRUE_OHMS_OPTIONS[] = {AUTO, RESL(0), RESL(1), RESL(2), RESL(3),
                                         FAST, SLOW,    {Option::LOW_CURRENT, 1}, {Option::LOW_CURRENT, 0}};

// A view of one of the static tables above; it owns nothing. The count is the bound that a choice
// index must be tested against before entries is read.
struct FunctionOptions {
    const OptionEntry* entries;
    unsigned count;
};

// N is deduced from the array, so the count follows the table when entries are added or removed.
template <unsigned N>
constexpr FunctionOptions optionsOf(const OptionEntry (&entries)[N])
{
    return {entries, N};
}

FunctionOptions optionsFor(REMOTE_FUNCTION function)
{
    switch (function) {
    case REMOTE_FN_DCV:
        return optionsOf(DCV_OPTIONS);
    case REMOTE_FN_ACV:
        return optionsOf(ACV_OPTIONS);
    case REMOTE_FN_DCI:
        return optionsOf(DCI_OPTIONS);
    case REMOTE_FN_ACI:
        return optionsOf(ACI_OPTIONS);
    case REMOTE_FN_NORMAL_OHMS:
        return optionsOf(OHMS_OPTIONS);
    case REMOTE_FN_HIV_OHMS:
        return optionsOf(HIV_OHMS_OPTIONS);
    case REMOTE_FN_TRUE_OHMS:
        return optionsOf(TRUE_OHMS_OPTIONS);
    // A function without a table gets a count of 0, so the index test in extractFunctionParameters
    // fails for every choice and the null pointer is not read.
    default:
        return {nullptr, 0};
    }
}

bool isOhms(REMOTE_FUNCTION function)
{
    return function == REMOTE_FN_NORMAL_OHMS || function == REMOTE_FN_HIV_OHMS || function == REMOTE_FN_TRUE_OHMS;
}

// The ohms functions keep their range, resolution and current drive for the
// selection; the others apply them at once.
short applyOption(View& view, REMOTE_FUNCTION function, OptionEntry entry)
{
    const bool ohms = isOhms(function);
    // May be null. Only the ohms filter and the AC current coupling need it, so they test it
    // themselves and the other options work without it.
    Kestrune::RemoteFunctionView* functions = RemoteManager::functionConfiguration();
    switch (entry.option) {
    case Option::NONE:
        return 0;
    case Option::AUTO_RANGE:
        return view.setAutoRangingInguard(true, function);
    case Option::PRESET_AUTO:
        view.presetOhmsParameterAutoRange(1);
        return 0;
    case Option::FILTER_ON:
    case Option::FILTER_OFF:
        // Both filter choices share this branch; the comparison turns them into true or false.
        return functions ? functions->setOhmsFilterState(entry.option == Option::FILTER_ON)
                         : short(PARSER_ERR_UNAVAILABLE);
    case Option::RESOLUTION:
        // The same table entry serves two paths: for DC voltage RESL(1) is set at once with
        // argument 1, for an ohms function it is stored as a preset and waits for the selection.
        if (!ohms)
            return view.setResolutionAsDigits(function, entry.argument);
        view.presetOhmsParameterResolution(int8_t(entry.argument));
        return 0;
    case Option::FAST_APERTURE:
        return view.setApertureAutoFastMode(function);
    case Option::AUTO_APERTURE:
        return view.setApertureAutoMode(function);
    case Option::NORMAL_TWO_WIRE:
        view.presetNormalOhmsParameterTwoWireSense();
        return 0;
    case Option::NORMAL_FOUR_WIRE:
        view.presetNormalOhmsParameterFourWireSense();
        return 0;
    case Option::HIV_TWO_WIRE:
        view.presetHivOhmsParameterTwoWireSense();
        return 0;
    case Option::HIV_FOUR_WIRE:
        view.presetHivOhmsParameterFourWireSense();
        return 0;
    case Option::LOW_CURRENT:
        // The preset takes the table's argument as it is: 1 for low current on, 0 for off.
        view.presetOhmsParameterLowCurrent(int8_t(entry.argument));
        return 0;
    case Option::RMS_FILTER:
        return view.setAcRmsFilter(function, entry.argument);
    case Option::ACV_DC_COUPLING:
        return view.setAcVoltageDcCouplingAndImpedance();
    case Option::ACV_AC_COUPLING:
        return view.setAcVoltageAcCouplingAndImpedance();
    case Option::NARROW_BAND:
        return view.setNarrowBandwidth(function);
    case Option::WIDE_BAND:
        return view.setWideBandwidth(function);
    case Option::ACI_COUPLING:
        return functions ? functions->setAcCoupling(function, entry.argument) : short(PARSER_ERR_UNAVAILABLE);
    }
    // The switch has no default label, so a compiler that warns about unhandled enumerators can
    // point to a new option that has no case. Only a value outside the listed ones gets here.
    return SCPI_ERR_WRONG_TYPE;
}

// A number is the expected input: its range, found by magnitude, is
// selected, whatever its sign.
short applyExpectedInput(View& view, REMOTE_FUNCTION function, const strParam& param)
{
    double value = 0.0;
    // A number that does not convert is reported before any range is looked up, so the range stays
    // as it was.
    if (const short error = SCPI_ParamToDouble(&param, &value))
        return error;
    const double range = findRange(value, rangeTableFor4470(function));
    // Ohms ranges are only noted for the later selection and count as accepted; for the other
    // functions the view's own answer is returned.
    if (!isOhms(function))
        return view.setRange(function, range);
    view.presetOhmsParameterRange(range);
    return 0;
}

// Each ohms function has its own clearing call. For other functions this does nothing, so callers
// need not test the function first.
void clearOhmsPresets(View& view, REMOTE_FUNCTION function)
{
    if (function == REMOTE_FN_NORMAL_OHMS)
        view.clearPresetOhmsParameters();
    else if (function == REMOTE_FN_HIV_OHMS)
        view.clearPresetHivOhmsParameters();
    else if (function == REMOTE_FN_TRUE_OHMS)
        view.clearPresetTrueOhmsParameters();
}

// Walks the option slots in order until the first absent one; a refused
// option ends the walk with its code. The AC functions then take frequency
// as their secondary reading.
short extractFunctionParameters(View& view, strParam* params, REMOTE_FUNCTION function)
{
    // Has to come before the walk: the options below fill the presets again, and what an earlier
    // command left there would otherwise mix with them.
    clearOhmsPresets(view, function);
    const FunctionOptions options = optionsFor(function);
    short result = 0;
    for (unsigned slot = 0; slot < OPTION_SLOTS && params[slot].type != PARAM_ABSENT; ++slot) {
        // A number is an expected input and a word is a choice index, and they may stand in any
        // slot. An index past the table is refused like a wrong type. For example, index 6 with AC
        // voltage finds RESL(1) and sets resolution argument 1.
        const strParam& param = params[slot];
        if (param.type == PARAM_NUMERIC)
            result = applyExpectedInput(view, function, param);
        else if (param.type == PARAM_CHAR_DATA && param.charData.index < options.count)
            result = applyOption(view, function, options.entries[param.charData.index]);
        else
            result = SCPI_ERR_WRONG_TYPE;
        // Options already applied are not undone. If the third slot is refused, the first two stay
        // in effect for functions that apply them at once, but the caller does not go on to select
        // the function.
        if (result < 0)
            return result;
    }
    if (function == REMOTE_FN_ACV || function == REMOTE_FN_ACI)
        return view.setSecondaryReadingToFrequency(function);
    return result;
}

// PRT: the probe name, then units (DEG_K, DEG_C, DEG_F) and resolutions
// (RESL5 to RESL8).
constexpr unsigned char PRT_UNITS = 3;

short extractPrtParameters(View& view, strParam* params)
{
    // Room for the longest accepted name and its terminator.
    char name[PROBE_NAME_LIMIT + 1];
    if (const short error = extractQuotedString(params, name, PROBE_NAME_LIMIT))
        return error;
    short result = 0;
    // Slot 0 held the probe name, so the options start at 1.
    for (unsigned slot = 1; slot < OPTION_SLOTS && params[slot].type != PARAM_ABSENT; ++slot) {
        if (params[slot].type != PARAM_CHAR_DATA)
            return SCPI_ERR_WRONG_TYPE;
        const unsigned char index = params[slot].charData.index;
        // One index covers both lists: 0 to 2 are units, and from 3 on they are resolutions
        // counted from zero again. Index 5 gives 5 - 3 = 2, which is RESL7.
        result = index < PRT_UNITS ? view.setPrtTemperatureFormat(index)
                                   : view.setResolutionAsDigits(REMOTE_FN_PRT, index - PRT_UNITS);
        if (result < 0)
            return result;
    }
    return result;
}

// Serves every function command through one handler; the constant stored with the call says which
// function is meant.
short emulate4470Function(View& view, const NativeCall& call)
{
    const auto function = static_cast<REMOTE_FUNCTION>(call.constant);
    // PRT goes to its own reader even without parameters, because its first slot is a quoted name
    // and not an option.
    if (function == REMOTE_FN_PRT) {
        const short result = extractPrtParameters(view, call.params);
        if (result < 0)
            return result;
    } else if (call.params[0].type != PARAM_ABSENT) {
        const short result = extractFunctionParameters(view, call.params, function);
        if (result < 0)
            return result;
    } else {
        // A bare function command has no options to apply, yet presets of an earlier command must
        // still be dropped or they would take part in this selection.
        clearOhmsPresets(view, function);
    }
    // Comes last so that the presets are in place when the function is selected.
    return view.setActiveFunction(function);
}

short command_handle_EM4470_RST(View& view, const NativeCall&)
{
    view.remoteReset();
    RemoteManager::serializeOperation();
    return 0;
}

short command_handle_EM4470_IDNQRY(View& view, const NativeCall&)
{
    // The preamble has to pass before the response is started; on refusal its code is returned and
    // no identity is written.
    if (const short refused = queryPreamble())
        return refused;
    Ustart_response();
    // The identity goes through %s so that a percent sign in it is not taken for a format.
    Uprintf_aard("%s", view.identity().c_str());
    Uend_aard_response();
    return 0;
}

// Works on the global view, so it takes the call itself and does its own null test instead of
// going through onView.
short command_handle_EM4470_LINEF(const NativeCall& call)
{
    Global* global = RemoteManager::globalConfiguration();
    if (!global)
        return PARSER_ERR_UNAVAILABLE;
    double hertz = 0.0;
    if (const short error = extractValue(call.params, &hertz, 0))
        return error;
    // The number arrives as a double, so it is compared with a tolerance. 50 becomes setting 0 and
    // 60 becomes setting 1; anything else, such as 55, is refused.
    if (MathHelpers::approximatelyEqual(hertz, LINE_50_HZ))
        return global->set4470LineFrequency(0);
    if (MathHelpers::approximatelyEqual(hertz, LINE_60_HZ))
        return global->set4470LineFrequency(1);
    return SCPI_ERR_NUMERIC_FORMAT;
}

short command_handle_EM4470_CLR(View& view, const NativeCall& call)
{
    unsigned char index = 0;
    // A parameter that does not convert to a choice returns here, so the initial index of 0 cannot
    // clear statistics by accident.
    if (SCPI_ParamToCharDataItem(&call.params[0], &index) != SCPI_OK)
        return SCPI_ERR_NUMERIC_FORMAT;
    view.clearStatistics(index);
    return 0;
}

// The order is that of the choice indexes from the parser, starting at 0, so a new name may only
// be placed where the parser's list has it.
enum AveragingChoice : unsigned char { AV4, AV16, AV64, BLOC_N, AVERAGING_OFF };

short command_handle_EM4470_AVG(View& view, const NativeCall& call)
{
    if (call.params[0].type != PARAM_CHAR_DATA)
        return SCPI_ERR_WRONG_TYPE;
    switch (call.params[0].charData.index) {
    case AV4:
        return view.setMathRollingAverage(4);
    case AV16:
        return view.setMathRollingAverage(16);
    case AV64:
        return view.setMathRollingAverage(64);
    case BLOC_N:
        // No length is passed for the block average; the N command sets the block count
        // separately, through setMathBlockCount.
        return view.setMathBlockAverage();
    case AVERAGING_OFF:
        return view.setMathAveragingState(false);
    default:
        return SCPI_ERR_WRONG_TYPE;
    }
}

// M, C and Z: a number, or LAST_RDG for the next reading.
using ConstantSetter = short (View::*)(double);

// The setter is a template argument, so M, C and Z share this parsing and differ only in the view
// method that gets the constant.
template <ConstantSetter set>
short setMathConstant(View& view, const NativeCall& call)
{
    const strParam& param = call.params[0];
    double constant = 0.0;
    if (param.type == PARAM_NUMERIC) {
        if (const short error = SCPI_ParamToDouble(&param, &constant))
            return error;
    } else if (param.type == PARAM_CHAR_DATA && param.charData.index == 0) {
        Kestrune::RemoteMeasurement* measurement = RemoteManager::measurementConfiguration();
        if (!measurement)
            return PARSER_ERR_UNAVAILABLE;
        // The reading must be started before it is fetched below. If it cannot be started, the
        // command ends here and the stored constant keeps its value.
        if (!measurement->initiateRead())
            return TRIGGER_REFUSED;
        constant = measurement->synchronousReading();
    } else {
        return SCPI_ERR_WRONG_TYPE;
    }
    // Reached with either the number that was sent or the fresh reading, so both are stored the
    // same way and the view's answer is returned.
    return (view.*set)(constant);
}

short command_handle_EM4470_DELAY(View& view, const NativeCall& call)
{
    const strParam& param = call.params[0];
    // Choice 0 restores the default delay. Another word falls through to the type test below and
    // is refused.
    if (param.type == PARAM_CHAR_DATA && param.charData.index == 0) {
        view.setDefaultTriggerDelay();
        return 0;
    }
    double seconds = 0.0;
    if (param.type != PARAM_NUMERIC)
        return SCPI_ERR_WRONG_TYPE;
    if (const short error = SCPI_ParamToDouble(&param, &seconds))
        return error;
    view.setTriggerDelay(seconds);
    return 0;
}

// The reading queries send the reading themselves.
using Fetch = short (View::*)();

// One body for the three reading queries, which differ only in the view method. The response is
// started here, and the method adds the reading and supplies the result.
template <Fetch fetch>
short fetchReading(View& view, const NativeCall&)
{
    if (const short refused = queryPreamble())
        return refused;
    Ustart_response();
    return (view.*fetch)();
}

// ZERO? and MZERO?: the digit 0 when the zero was taken, 1 when refused.
template <unsigned char mode>
short zeroQuery(View& view, const NativeCall&)
{
    // Tested before the zero is run, so a refused query does not start one.
    if (const short refused = queryPreamble())
        return refused;
    const short result = view.zero(mode);
    Uprintfast_response(result >= 0 ? "0" : "1");
    // The code is returned as well as the digit, so a refused zero yields both the answer 1 and an
    // error.
    return result;
}

// An invalid block or range answers the no-value text, then the error.
short command_handle_EM4470_BLOCKQRY(View& view, const NativeCall& call)
{
    double first = 0.0;
    double last = 0.0;
    // A failed conversion is kept instead of returned, because the answer must still carry the
    // no-value text. The second number is converted only if the first one was read.
    short result = SCPI_ParamToDouble(&call.params[0], &first);
    if (result == 0)
        result = SCPI_ParamToDouble(&call.params[1], &last);
    if (const short refused = queryPreamble())
        return refused;
    Ustart_response();
    // The signs are tested before the casts, since converting a negative double to unsigned is
    // undefined in C++. Fractions are cut off: 2.9 becomes 2. With 0 and -1 the fetch is skipped
    // and the result is the out-of-range code.
    if (result == 0 && first >= 0.0 && last >= 0.0)
        result = view.fetchBlockMeasurements(unsigned(first), unsigned(last));
    else if (result == 0)
        result = PARSER_ERR_OUT_OF_RANGE;
    // Covers all three ways to fail: a bad parameter, a negative one, and a fetch that the view
    // refuses.
    if (result < 0)
        Uprintfast_comma(NO_VALUE);
    return result;
}

short command_handle_EM4470_SPOTQRY(View& view, const NativeCall& call)
{
    unsigned int spot = 0;
    if (const short error = extractValue(call.params, &spot, 0))
        return error;
    // Spots 1 to 6 are accepted; 0 and 7 are refused before the preamble, so no response is
    // started for them, unlike in the block query.
    if (spot < FIRST_SPOT || spot > LAST_SPOT)
        return SCPI_ERR_NUMERIC_FORMAT;
    if (const short refused = queryPreamble())
        return refused;
    std::string text;
    const short result = view.spotFrequencyAsString(text);
    // The text is sent whatever the result is, and the code follows as the return value.
    Uprintfast_response(text.c_str());
    return result;
}

short command_handle_EM4470_PRT_CHR(View& view, const NativeCall& call)
{
    char name[PROBE_NAME_LIMIT + 1];
    if (const short error = extractQuotedString(call.params, name, PROBE_NAME_LIMIT))
        return error;
    // The wiring is optional: with a valid name and no third parameter the command succeeds and
    // leaves the probe setting alone.
    const strParam& wiring = call.params[2];
    if (wiring.type == PARAM_ABSENT)
        return 0;
    if (wiring.type != PARAM_CHAR_DATA)
        return SCPI_ERR_WRONG_TYPE;
    return view.setPrtProbe(wiring.charData.index);
}

} // namespace
} // namespace Parser

namespace Kestrune {

void installEmulation4470Commands()
{
    using namespace Parser;
    using V = Remote4470FunctionView;
    using G = RemoteGlobalView;
    // The ViewCall and GlobalCall entries pass a single value or string between the parser and one
    // view method; onView entries do their own parsing or answering. The native self-test handler
    // is looked up while this list is being built, so it must already be installed by then.
    install4470Handlers({
        // *TST? is the native one, installed by the system commands before.
        {H4470_TSTQRY, nativeHandler(NH_TSTQRY)},
        {H4470_RST, onView<command_handle_EM4470_RST>},
        {H4470_IDNQRY, onView<command_handle_EM4470_IDNQRY>},
        {H4470_emulate4470Function, onView<emulate4470Function>},
        {H4470_INPUT, GlobalCall::setChoice<&G::set4470InputTerminalRouting>},
        {H4470_GUARD, GlobalCall::setChoice<&G::set4470InputGuarding>},
        {H4470_LINEF, command_handle_EM4470_LINEF},
        {H4470_LINEFQRY, GlobalCall::queryString<&G::lineFrequencyAsString>},
        {H4470_GATE, ViewCall::setChoice<&V::setAcGateTime>},
        {H4470_CLR, onView<command_handle_EM4470_CLR>},
        {H4470_MAXQRY, ViewCall::queryString<&V::statisticsMaxAsString>},
        {H4470_MINQRY, ViewCall::queryString<&V::statisticsMinAsString>},
        {H4470_PKPKQRY, ViewCall::queryString<&V::statisticsPkPkAsString>},
        {H4470_HILT, ViewCall::setReal<&V::setHighLimit>},
        {H4470_LOLT, ViewCall::setReal<&V::setLowLimit>},
        {H4470_HILTQRY, ViewCall::queryString<&V::highLimitAsString>},
        {H4470_LOLTQRY, ViewCall::queryString<&V::lowLimitAsString>},
        {H4470_LIMIT, ViewCall::setBoolean<&V::enableLimits>},
        {H4470_AVG, onView<command_handle_EM4470_AVG>},
        {H4470_N, ViewCall::setUnsigned<&V::setMathBlockCount>},
        {H4470_NQRY, ViewCall::queryUnsigned<&V::mathBlockAverage>},
        {H4470_MUL_M, ViewCall::setBoolean<&V::setMathMultiplicationStatus>},
        {H4470_SUB_C, ViewCall::setBoolean<&V::setMathSubtractionStatus>},
        {H4470_DIV_Z, ViewCall::setBoolean<&V::setMathDivisionStatus>},
        {H4470_DB, ViewCall::setBoolean<&V::setMathDbUnitStatus>},
        {H4470_M, onView<setMathConstant<&V::setMathMultiConstLastReading>>},
        {H4470_C, onView<setMathConstant<&V::setMathSubConstLastReading>>},
        {H4470_Z, onView<setMathConstant<&V::setMathDivConstLastReading>>},
        {H4470_MQRY, ViewCall::queryString<&V::mathMultConstAsString>},
        {H4470_CQRY, ViewCall::queryString<&V::mathSubConstAsString>},
        {H4470_ZQRY, ViewCall::queryString<&V::mathDivConstAsString>},
        {H4470_DB_REF, ViewCall::setChoice<&V::setMathDbReference>},
        {H4470_DB_REFQRY, ViewCall::queryString<&V::mathDbReferenceAsString>},
        {H4470_TRG_SRCE, ViewCall::setChoice<&V::setTriggerSource>},
        {H4470_DELAY, onView<command_handle_EM4470_DELAY>},
        {H4470_TRG, ViewCall::call<&V::executeGroupTrigger>},
        {H4470_XQRY, onView<fetchReading<&V::fetchGroupExecutedTriggerMeasurement>>},
        {H4470_RDGQRY, onView<fetchReading<&V::fetchMeasurement>>},
        {H4470_FREQQRY, onView<fetchReading<&V::fetchSecondaryMeasurement>>},
        {H4470_ZEROQRY, onView<zeroQuery<0>>},
        {H4470_MZEROQRY, onView<zeroQuery<1>>},
        {H4470_BLOCK, ViewCall::setUnsigned<&V::setBlock>},
        {H4470_COUNTQRY, ViewCall::queryUnsigned<&V::blockCount>},
        {H4470_BLOCKQRY, onView<command_handle_EM4470_BLOCKQRY>},
        {H4470_SPOTQRY, onView<command_handle_EM4470_SPOTQRY>},
        {H4470_EXT_DUEQRY, ViewCall::queryString<&V::certifiedAdjustmentDate>},
        {H4470_PRT_CHR, onView<command_handle_EM4470_PRT_CHR>},
    });
}

} // namespace Kestrune
