/*
 * Handles the function selection and the measuring settings: range, resolution, integration, ohms,
 * capacitance, digitizer and AC options. Many handlers serve several commands, because the
 * command's constant names the function they act on; others are fixed to one function or to none.
 * A setter finds the view, checks the function, extracts the parameter, calls the view and maps
 * its code through a KIND. A query makes the same check, answers a placeholder when the function
 * is lacking, and otherwise writes its text after queryPreamble. The number settings are driven by
 * constant tables of view methods, and the installer binds the handlers to their ids.
 */
#include "SenseCommands.h"

// The parser's headers come before any Qt header: they name a member
// "slots", which Qt defines as a keyword.
#include "RemoteStatus.h"
#include "native_dispatch.h"
#include "parser_errors.h"
#include "parser_extract.h"
#include "parser_query.h"
#include "uoutput.h"

#include "FunctionCommandForms.h"
#include "RemoteFunctionView.h"

#include <cstring>
#include <functional>

namespace Parser {
namespace {

using Kestrune::RemoteFunctionView;
using View = RemoteFunctionView;

// A reported setting returns the model's code; an asserted one answers
// success unless the model refused it.
enum KIND { REPORTED, ASSERTED };
// What a per-function query answers on an instrument without the function.
enum ANSWER { NUMBER, MNEMONIC };

using ValueSetter = std::function<short(View&, REMOTE_FUNCTION, double)>;
using PresetSetter = std::function<short(View&, REMOTE_FUNCTION)>;
using TextQuery = std::function<std::string(View&, REMOTE_FUNCTION)>;

// A number, or MINimum, MAXimum or DEFault.
struct NumberOrPreset {
    // Called when the parameter was a number; receives the function and that number.
    ValueSetter value;
    // The three preset setters receive the function only, since the view works out the value
    // itself.
    PresetSetter minimum;
    PresetSetter maximum;
    PresetSetter byDefault;
    // The number and the presets have separate kinds because one command may report the model's
    // code for a number and yet answer plain success for a preset.
    KIND valueKind;
    KIND presetKind;
};

// The present value, or the MINimum, MAXimum or DEFault one.
struct PresetQueries {
    // Used when the query has no parameter; the other three answer what the matching preset stands
    // for, without changing the setting.
    TextQuery value;
    TextQuery minimum;
    TextQuery maximum;
    TextQuery byDefault;
};

// Relies on the command's constant being a function code, so it must be used only by handlers
// whose commands carry one.
REMOTE_FUNCTION functionOf(const NativeCall& call)
{
    return REMOTE_FUNCTION(call.constant);
}

// 0 when the command may go on. The function is checked before the
// parameter is looked at; REMOTE_FN_NONE checks nothing.
short findView(REMOTE_FUNCTION checked, View*& pView)
{
    // Set before the checks, so the caller may use the pointer only when the result is 0.
    pView = functionView();
    if (pView == nullptr)
        return PARSER_ERR_UNAVAILABLE;
    // The same code tells refuseQuery that a placeholder is due, so the queries depend on this
    // exact value.
    if (checked != REMOTE_FN_NONE && !pView->isFunctionAvailable(checked))
        return Kestrune::MR_SETTINGS_CONFLICT;
    return 0;
}

short resultOf(KIND kind, short code)
{
    // A model code of 3 is returned as 3 when REPORTED and as 0 when ASSERTED; a refusal of -5
    // stays -5 in both cases.
    return kind == ASSERTED ? assertedResult(code) : code;
}

// Every query answers: one for a function this instrument lacks answers the
// not-a-number value (or no mnemonic) and queues the error.
short refuseQuery(short error, ANSWER answer)
{
    // Other errors, such as a view that is unavailable, go back unchanged and no placeholder is
    // written.
    if (error != Kestrune::MR_SETTINGS_CONFLICT)
        return error;
    // The Parser qualifier is needed: an unqualified name would find only the two-argument
    // function of this unnamed namespace, which hides the shared one.
    return Parser::refuseQuery(answer == NUMBER ? Kestrune::RemoteManager::undefinedValueAsString()
                                                : Kestrune::RemoteHelpers::inValidProgramMnemonicString());
}

// Set is called as set(view, value) and must return the model's code as a short.
template <class Set>
short setBoolean(const NativeCall& call, REMOTE_FUNCTION checked, KIND kind, Set set)
{
    View* pView = nullptr;
    if (const short error = findView(checked, pView))
        return error;
    bool value = false;
    // Extracted after the function check, so a lacking function is reported even when the
    // parameter is wrong as well.
    if (const short error = extractValue(call.params, &value, 0))
        return error;
    return resultOf(kind, set(*pView, value));
}

// The choice's position in the command's list goes to the view.
template <class Set>
short setChoice(const NativeCall& call, REMOTE_FUNCTION checked, KIND kind, Set set)
{
    View* pView = nullptr;
    if (const short error = findView(checked, pView))
        return error;
    // The charData index is read only after this test, since it has a meaning only for character
    // data; a number or an absent parameter is refused.
    if (call.params[0].type != PARAM_CHAR_DATA)
        return SCPI_ERR_WRONG_TYPE;
    // The index counts from 0, so the order of the command's choice list must match the codes that
    // the view method expects.
    return resultOf(kind, set(*pView, call.params[0].charData.index));
}

short setNumberOrPreset(const NativeCall& call, NumberOrPreset const& setters)
{
    // The function serves twice: for the availability check and as an argument of the chosen
    // setter.
    const REMOTE_FUNCTION function = functionOf(call);
    View* pView = nullptr;
    if (const short error = findView(function, pView))
        return error;
    double value = 0.0;
    // Stays null for a plain number; otherwise it holds the preset's short name, and value is not
    // used.
    const char* which = nullptr;
    if (const short error = extractNumberOrMinMixDef(call.params, &value, which))
        return error;
    // With RANGE, a parameter of 10 calls setRange(function, 10.0) and returns the model's code as
    // it is.
    if (which == nullptr)
        return resultOf(setters.valueKind, setters.value(*pView, function, value));
    // What is neither MIN nor MAX is taken as the default, so a further preset name would land
    // there unnoticed. The reference picks the table's entry without copying the std::function.
    PresetSetter const& preset = std::strcmp(which, "MIN") == 0 ? setters.minimum
        : std::strcmp(which, "MAX") == 0                        ? setters.maximum
                                                                : setters.byDefault;
    // With RANGE, MAX calls setMaximumRange(function), and its success codes become 0 because the
    // preset kind is ASSERTED.
    return resultOf(setters.presetKind, preset(*pView, function));
}

short queryNumberOrPreset(const NativeCall& call, PresetQueries const& queries)
{
    const REMOTE_FUNCTION function = functionOf(call);
    View* pView = nullptr;
    // The placeholder is the numeric one, as these queries answer numbers.
    if (const short error = findView(function, pView))
        return refuseQuery(error, NUMBER);
    // Tested before the parameter is read, so a query that follows an indefinite response gets
    // this error rather than one about its parameter.
    if (RemoteStatus::instance().indefiniteResponseSent())
        return UERR_QUERY_AFTER_INDEFINITE;
    const char* which = nullptr;
    // A wrong parameter returns here, before queryPreamble, so nothing has been written for it.
    if (const short error = extractOptionalMinMaxDef(call.params, which))
        return error;
    // Must come after the checks above and before the response: refuseQuery runs the preamble
    // itself, so running it earlier would do so twice.
    if (const short refused = queryPreamble())
        return refused;
    // No parameter asks for the present value. With RANGE_QUERIES, MIN picks minimumRangeAsString;
    // as in the setter, a name other than MIN and MAX means the default.
    TextQuery const& query = which == nullptr        ? queries.value
        : std::strcmp(which, "MIN") == 0             ? queries.minimum
        : std::strcmp(which, "MAX") == 0             ? queries.maximum
                                                     : queries.byDefault;
    Uprintfast_response(query(*pView, function).c_str());
    return 0;
}

// The caller names the placeholder's kind, because the text may be a number or a mnemonic.
template <class Get>
short queryText(REMOTE_FUNCTION checked, ANSWER answer, Get get)
{
    View* pView = nullptr;
    if (const short error = findView(checked, pView))
        return refuseQuery(error, answer);
    if (const short refused = queryPreamble())
        return refused;
    // The temporary string lives until the end of this statement, so its buffer is valid for the
    // whole call. It also lets the getter return anything a std::string can be built from.
    Uprintfast_response(std::string(get(*pView)).c_str());
    return 0;
}

// On a lacking function a boolean query answers the numeric placeholder, not a mnemonic.
template <class Get>
short queryBoolean(REMOTE_FUNCTION checked, Get get)
{
    View* pView = nullptr;
    if (const short error = findView(checked, pView))
        return refuseQuery(error, NUMBER);
    if (const short refused = queryPreamble())
        return refused;
    // The getter runs only after the preamble has accepted the query.
    Ubool_response(get(*pView));
    return 0;
}

// The entries are member pointers; std::function calls them on the view given as first argument,
// so setRange takes the function, then the value. The tables are filled during static
// initialisation, and no handler may run before that.
const NumberOrPreset RANGE = {&View::setRange, &View::setMinimumRange, &View::setMaximumRange,
                              &View::setDefaultRange, REPORTED, ASSERTED};
// The order must follow PresetQueries: present value, minimum, maximum, default. The entries share
// one type, so a swapped pair would compile.
const PresetQueries RANGE_QUERIES = {&View::rangeAsString, &View::minimumRangeAsString, &View::maximumRangeAsString,
                                     &View::defaultRangeAsString};
// MINimum is the finest step, MAXimum the coarsest.
const NumberOrPreset RESOLUTION = {&View::setResolution, &View::setHighestResolution, &View::setLowestResolution,
                                   &View::setDefaultResolution, REPORTED, ASSERTED};
// Crossed in the same way as the setters: the highest resolution answers MIN and the lowest
// answers MAX, so a query of MIN tells what setting MIN would choose.
const PresetQueries RESOLUTION_QUERIES = {&View::resolutionAsString, &View::highestResolutionAsString,
                                          &View::lowestResolutionAsString, &View::defaultResolutionAsString};
// Unlike RANGE, the presets are REPORTED too, so the model's code for MIN, MAX or DEF reaches the
// caller unchanged.
const NumberOrPreset NPLC = {&View::setNplc, &View::setMinimumNplc, &View::setMaximumNplc, &View::setDefaultNplc,
                             REPORTED, REPORTED};
const PresetQueries NPLC_QUERIES = {&View::nplcAsString, &View::minimumNplcAsString, &View::maximumNplcAsString,
                                    &View::defaultNplcAsString};
// Reports the model's code for numbers and presets alike, as NPLC does.
const NumberOrPreset APERTURE = {&View::setAperture, &View::setMinimumAperture, &View::setMaximumAperture,
                                 &View::setDefaultAperture, REPORTED, REPORTED};
const PresetQueries APERTURE_QUERIES = {&View::apertureAsString, &View::minimumApertureAsString,
                                        &View::maximumApertureAsString, &View::defaultApertureAsString};
// Both kinds are ASSERTED: a non-negative model code becomes 0 and only a refusal is passed on.
const NumberOrPreset RMS_FILTER = {&View::setRmsFilter, &View::setMinimumRmsFilter, &View::setMaximumRmsFilter,
                                   &View::setDefaultRmsFilter, ASSERTED, ASSERTED};
const PresetQueries RMS_FILTER_QUERIES = {&View::rmsFilterAsString, &View::minimumRmsFilterAsString,
                                          &View::maximumRmsFilterAsString, &View::defaultRmsFilterAsString};
// Follows RMS_FILTER in asserting numbers and presets alike.
const NumberOrPreset GATE_TIME = {&View::setAcGateTime, &View::setMinimumAcGateTime, &View::setMaximumAcGateTime,
                                  &View::setDefaultAcGateTime, ASSERTED, ASSERTED};
const PresetQueries GATE_TIME_QUERIES = {&View::acGateTimeAsString, &View::minimumAcGateTimeAsString,
                                         &View::maximumAcGateTimeAsString, &View::defaultAcGateTimeAsString};

} // namespace

// Function selection; the choice's index is the function's code.
short command_handle_SENS_FUNC(const NativeCall& call)
{
    // The type is tested first because the index below is read straight from the character data.
    if (call.params[0].type != PARAM_CHAR_DATA)
        return SCPI_ERR_WRONG_TYPE;
    // The selection goes to the manager instead of the function view, so findView and its
    // availability check are not used here.
    Kestrune::RemoteManager* pManager = Kestrune::RemoteManager::m_pInstance;
    if (pManager == nullptr)
        return PARSER_ERR_UNAVAILABLE;
    // The index is cast without a table between, so the command's choice list must keep the order
    // of the REMOTE_FUNCTION codes. The manager's code is returned unmapped.
    return pManager->setPrimaryOperation(REMOTE_FUNCTION(call.params[0].charData.index));
}

short command_handle_SENS_FUNCQRY(const NativeCall&)
{
    // The selected function is asked for its name, so there is no particular function to check.
    return queryText(REMOTE_FN_NONE, MNEMONIC, [](View& v) { return v.functionName(); });
}

// Range, resolution and integration of the command's function.

short command_handle_SENS_FUNC_RANG(const NativeCall& call)
{
    return setNumberOrPreset(call, RANGE);
}

short command_handle_SENS_FUNC_RANGQRY(const NativeCall& call)
{
    return queryNumberOrPreset(call, RANGE_QUERIES);
}

short command_handle_SENS_FUNC_RANG_AUTO(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    // This view method takes the state first and the function second, the reverse of the choice
    // setters such as setApertureMode.
    return setBoolean(call, fn, REPORTED, [fn](View& v, bool on) { return v.setAutoRangingInguard(on, fn); });
}

short command_handle_SENS_FUNC_RANG_AUTOQRY(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    return queryBoolean(fn, [fn](View& v) { return v.isAutoRangingInguard(fn); });
}

short command_handle_SENS_FUNC_RES(const NativeCall& call)
{
    return setNumberOrPreset(call, RESOLUTION);
}

short command_handle_SENS_FUNC_RESQRY(const NativeCall& call)
{
    return queryNumberOrPreset(call, RESOLUTION_QUERIES);
}

short command_handle_SENS_FUNC_NPLC(const NativeCall& call)
{
    return setNumberOrPreset(call, NPLC);
}

short command_handle_SENS_FUNC_NPLCQRY(const NativeCall& call)
{
    return queryNumberOrPreset(call, NPLC_QUERIES);
}

short command_handle_SENS_FUNC_APER(const NativeCall& call)
{
    return setNumberOrPreset(call, APERTURE);
}

short command_handle_SENS_FUNC_APERQRY(const NativeCall& call)
{
    return queryNumberOrPreset(call, APERTURE_QUERIES);
}

short command_handle_SENS_FUNC_APER_MODE(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    // The function is captured by value because the shared helper passes only the view and the
    // index.
    return setChoice(call, fn, REPORTED, [fn](View& v, unsigned char i) { return v.setApertureMode(fn, i); });
}

short command_handle_SENS_FUNC_APER_MODEQRY(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    return queryText(fn, MNEMONIC, [fn](View& v) { return v.apertureModeAsString(fn); });
}

// Input, ohms, capacitance and digitizer.

short command_handle_INP_IMPEDANCE(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    // Checked against the command's function, so one handler serves each function whose command
    // carries its code.
    return setChoice(call, fn, REPORTED, [fn](View& v, unsigned char i) { return v.setInputImpedance(fn, i); });
}

short command_handle_INP_IMPEDANCEQRY(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    return queryText(fn, MNEMONIC, [fn](View& v) { return v.inputImpedanceAsString(fn); });
}

short command_handle_SENS_RES_MODE(const NativeCall& call)
{
    // The ohms mode has its own view method, so no function is passed and none is checked; the
    // view's code alone decides whether the setting is refused.
    return setChoice(call, REMOTE_FN_NONE, ASSERTED, [](View& v, unsigned char i) { return v.setTwoWireOhmsMode(i); });
}

short command_handle_SENS_RES_MODEQRY(const NativeCall&)
{
    return queryText(REMOTE_FN_NONE, MNEMONIC, [](View& v) { return v.twoWireOhmsModeAsString(); });
}

short command_handle_SENS_FRES_MODE(const NativeCall& call)
{
    return setChoice(call, REMOTE_FN_NONE, ASSERTED, [](View& v, unsigned char i) { return v.setFourWireOhmsMode(i); });
}

short command_handle_SENS_FRES_MODEQRY(const NativeCall&)
{
    return queryText(REMOTE_FN_NONE, MNEMONIC, [](View& v) { return v.fourWireOhmsModeAsString(); });
}

short command_handle_SENS_RES_LOI(const NativeCall& call)
{
    // REPORTED, in contrast to the ohms mode above: the model's success codes are not flattened to
    // 0.
    return setBoolean(call, REMOTE_FN_NONE, REPORTED, [](View& v, bool on) { return v.setTwoWireOhmsLowCurrentState(on); });
}

short command_handle_SENS_RES_LOIQRY(const NativeCall&)
{
    return queryBoolean(REMOTE_FN_NONE, [](View& v) { return v.isTwoWireOhmsLowCurrentEnabled(); });
}

short command_handle_SENS_FRES_LOI(const NativeCall& call)
{
    return setBoolean(call, REMOTE_FN_NONE, REPORTED, [](View& v, bool on) { return v.setFourWireOhmsLowCurrentState(on); });
}

short command_handle_SENS_FRES_LOIQRY(const NativeCall&)
{
    return queryBoolean(REMOTE_FN_NONE, [](View& v) { return v.isFourWireOhmsLowCurrentEnabled(); });
}

short command_handle_SENS_RES_FILT(const NativeCall& call)
{
    // One filter state without a two-wire or four-wire variant, unlike the mode and low current
    // settings.
    return setBoolean(call, REMOTE_FN_NONE, ASSERTED, [](View& v, bool on) { return v.setOhmsFilterState(on); });
}

short command_handle_SENS_RES_FILTQRY(const NativeCall&)
{
    return queryBoolean(REMOTE_FN_NONE, [](View& v) { return v.isOhmsFilterEnabled(); });
}

short command_handle_SENS_CAP_LOWI(const NativeCall& call)
{
    // The function is fixed here rather than taken from the command, so an instrument without
    // capacitance refuses before the parameter is read.
    return setBoolean(call, REMOTE_FN_CAPACITANCE, ASSERTED,
                      [](View& v, bool on) { return v.setCapacitanceLowCurrentState(on); });
}

short command_handle_SENS_CAP_LOWIQRY(const NativeCall&)
{
    // Without the capacitance function the client still receives the not-a-number value, and the
    // conflict is returned as the error.
    return queryBoolean(REMOTE_FN_CAPACITANCE, [](View& v) { return v.isCapacitanceLowCurrentEnabled(); });
}

short command_handle_SENS_DIG_FILT(const NativeCall& call)
{
    // The digitizer settings name no function to check; a refusal can come only from the view's
    // own code.
    return setChoice(call, REMOTE_FN_NONE, ASSERTED, [](View& v, unsigned char i) { return v.setDigitizingFilter(i); });
}

short command_handle_SENS_DIG_FILTQRY(const NativeCall&)
{
    return queryText(REMOTE_FN_NONE, MNEMONIC, [](View& v) { return v.digitizingFilterAsString(); });
}

short command_handle_SENS_DIG_CURR_COUP(const NativeCall& call)
{
    return setChoice(call, REMOTE_FN_NONE, ASSERTED,
                     [](View& v, unsigned char i) { return v.setDigitizingCurrentCoupling(i); });
}

short command_handle_SENS_DIG_CURR_COUPQRY(const NativeCall&)
{
    return queryText(REMOTE_FN_NONE, MNEMONIC, [](View& v) { return v.digitizingCurrentCouplingAsString(); });
}

short command_handle_SENS_DIG_VOLT_COUP_SIG(const NativeCall& call)
{
    return setChoice(call, REMOTE_FN_NONE, ASSERTED,
                     [](View& v, unsigned char i) { return v.setDigitizingVoltageCoupling(i); });
}

short command_handle_SENS_DIG_VOLT_COUP_SIGQRY(const NativeCall&)
{
    return queryText(REMOTE_FN_NONE, MNEMONIC, [](View& v) { return v.digitizingVoltageCouplingAsString(); });
}

short command_handle_SENS_XCUR_DC_SEC(const NativeCall& call)
{
    // Tied to the DC shunt function, so an instrument without it returns the settings conflict
    // whatever the choice.
    return setChoice(call, REMOTE_FN_DCI_SHUNT, ASSERTED,
                     [](View& v, unsigned char i) { return v.setDcShuntSecondaryFunction(i); });
}

short command_handle_SENS_XCUR_DC_SECQRY(const NativeCall&)
{
    return queryText(REMOTE_FN_DCI_SHUNT, MNEMONIC, [](View& v) { return v.dcShuntSecondaryFunctionAsString(); });
}

// AC settings of the command's AC function.

short command_handle_SENS_AC_BWIDTH(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    // The command's constant tells which AC function is meant; the choice index follows it as the
    // second argument.
    return setChoice(call, fn, ASSERTED, [fn](View& v, unsigned char i) { return v.setAcBandwidth(fn, i); });
}

short command_handle_SENS_AC_BWIDTHQRY(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    return queryText(fn, MNEMONIC, [fn](View& v) { return v.acBandwidthAsString(fn); });
}

short command_handle_SENS_AC_FILT(const NativeCall& call)
{
    // Shares the number path, so the filter accepts a value as well as MIN, MAX or DEF.
    return setNumberOrPreset(call, RMS_FILTER);
}

short command_handle_SENS_AC_FILTQRY(const NativeCall& call)
{
    return queryNumberOrPreset(call, RMS_FILTER_QUERIES);
}

short command_handle_SENS_CURR_AC_COUP(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    return setChoice(call, fn, ASSERTED, [fn](View& v, unsigned char i) { return v.setAcCoupling(fn, i); });
}

short command_handle_SENS_CURR_AC_COUPQRY(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    return queryText(fn, MNEMONIC, [fn](View& v) { return v.acCouplingAsString(fn); });
}

short command_handle_AC_COUP_SIGN(const NativeCall& call)
{
    // Has its own view method for AC voltage, so unlike setAcCoupling it takes no function and
    // checks none.
    return setChoice(call, REMOTE_FN_NONE, ASSERTED,
                     [](View& v, unsigned char i) { return v.setAcvInputImpedanceAndCoupling(i); });
}

short command_handle_AC_COUP_SIGNQRY(const NativeCall&)
{
    return queryText(REMOTE_FN_NONE, MNEMONIC, [](View& v) { return v.acvInputImpedanceAndCouplingAsString(); });
}

short command_handle_SENS_AC_COUN_COUP(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    return setChoice(call, fn, ASSERTED, [fn](View& v, unsigned char i) { return v.setAcCounterCoupling(fn, i); });
}

short command_handle_SENS_AC_COUN_COUPQRY(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    return queryText(fn, MNEMONIC, [fn](View& v) { return v.acCounterCouplingAsString(fn); });
}

short command_handle_SENS_AC_GAT(const NativeCall& call)
{
    // The automatic state is a separate command; this one passes only the number or preset on to
    // the view.
    return setNumberOrPreset(call, GATE_TIME);
}

short command_handle_SENS_AC_GATQRY(const NativeCall& call)
{
    return queryNumberOrPreset(call, GATE_TIME_QUERIES);
}

short command_handle_SENS_AC_GAT_AUTO(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    // State first, then function, as for automatic ranging; the model's code is reported
    // unchanged.
    return setBoolean(call, fn, REPORTED, [fn](View& v, bool on) { return v.setAcAutoGateTime(on, fn); });
}

short command_handle_SENS_AC_GAT_AUTOQRY(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    return queryBoolean(fn, [fn](View& v) { return v.isAcAutoGateTimeEnabled(fn); });
}

short command_handle_SENS_AC_COUN_BLIM(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    // Takes the same argument order as the automatic gate time, state before function.
    return setBoolean(call, fn, REPORTED, [fn](View& v, bool on) { return v.setAcCounterFrequencyLimit(on, fn); });
}

short command_handle_SENS_AC_COUN_BLIMQRY(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    return queryBoolean(fn, [fn](View& v) { return v.isAcCounterFrequencyLimitEnabled(fn); });
}

short command_handle_SENS_AC_SEC(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    return setChoice(call, fn, ASSERTED, [fn](View& v, unsigned char i) { return v.setAcSecondaryFunction(fn, i); });
}

short command_handle_SENS_AC_SECQRY(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    return queryText(fn, MNEMONIC, [fn](View& v) { return v.acSecondaryFunctionAsString(fn); });
}

short command_handle_SENS_AC_SEC_METH(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    // The function is that of the AC measurement whose secondary reading is configured, not a code
    // for the secondary reading itself.
    return setChoice(call, fn, ASSERTED,
                     [fn](View& v, unsigned char i) { return v.setAcSecondaryPeakToPeakMethod(fn, i); });
}

short command_handle_SENS_AC_SEC_METHQRY(const NativeCall& call)
{
    const REMOTE_FUNCTION fn = functionOf(call);
    return queryText(fn, MNEMONIC, [fn](View& v) { return v.acSecondaryPeakToPeakMethodAsString(fn); });
}

} // namespace Parser

namespace Kestrune {

void installSenseCommands()
{
    using namespace Parser;
    // A setter and its query are separate entries, so a new setting needs both. The handlers share
    // one signature, and the compiler will not notice an id paired with the wrong one.
    installNativeHandlers({
        {NH_SENS_FUNC, command_handle_SENS_FUNC},
        {NH_SENS_FUNCQRY, command_handle_SENS_FUNCQRY},
        {NH_SENS_FUNC_RANG, command_handle_SENS_FUNC_RANG},
        {NH_SENS_FUNC_RANGQRY, command_handle_SENS_FUNC_RANGQRY},
        {NH_SENS_FUNC_RANG_AUTO, command_handle_SENS_FUNC_RANG_AUTO},
        {NH_SENS_FUNC_RANG_AUTOQRY, command_handle_SENS_FUNC_RANG_AUTOQRY},
        {NH_SENS_FUNC_RES, command_handle_SENS_FUNC_RES},
        {NH_SENS_FUNC_RESQRY, command_handle_SENS_FUNC_RESQRY},
        {NH_SENS_FUNC_NPLC, command_handle_SENS_FUNC_NPLC},
        {NH_SENS_FUNC_NPLCQRY, command_handle_SENS_FUNC_NPLCQRY},
        {NH_SENS_FUNC_APER, command_handle_SENS_FUNC_APER},
        {NH_SENS_FUNC_APERQRY, command_handle_SENS_FUNC_APERQRY},
        {NH_SENS_FUNC_APER_MODE, command_handle_SENS_FUNC_APER_MODE},
        {NH_SENS_FUNC_APER_MODEQRY, command_handle_SENS_FUNC_APER_MODEQRY},
        {NH_INP_IMPEDANCE, command_handle_INP_IMPEDANCE},
        {NH_INP_IMPEDANCEQRY, command_handle_INP_IMPEDANCEQRY},
        {NH_SENS_RES_MODE, command_handle_SENS_RES_MODE},
        {NH_SENS_RES_MODEQRY, command_handle_SENS_RES_MODEQRY},
        {NH_SENS_FRES_MODE, command_handle_SENS_FRES_MODE},
        {NH_SENS_FRES_MODEQRY, command_handle_SENS_FRES_MODEQRY},
        {NH_SENS_RES_LOI, command_handle_SENS_RES_LOI},
        {NH_SENS_RES_LOIQRY, command_handle_SENS_RES_LOIQRY},
        {NH_SENS_FRES_LOI, command_handle_SENS_FRES_LOI},
        {NH_SENS_FRES_LOIQRY, command_handle_SENS_FRES_LOIQRY},
        {NH_SENS_RES_FILT, command_handle_SENS_RES_FILT},
        {NH_SENS_RES_FILTQRY, command_handle_SENS_RES_FILTQRY},
        {NH_SENS_CAP_LOWI, command_handle_SENS_CAP_LOWI},
        {NH_SENS_CAP_LOWIQRY, command_handle_SENS_CAP_LOWIQRY},
        {NH_SENS_DIG_FILT, command_handle_SENS_DIG_FILT},
        {NH_SENS_DIG_FILTQRY, command_handle_SENS_DIG_FILTQRY},
        {NH_SENS_DIG_CURR_COUP, command_handle_SENS_DIG_CURR_COUP},
        {NH_SENS_DIG_CURR_COUPQRY, command_handle_SENS_DIG_CURR_COUPQRY},
        {NH_SENS_DIG_VOLT_COUP_SIG, command_handle_SENS_DIG_VOLT_COUP_SIG},
        {NH_SENS_DIG_VOLT_COUP_SIGQRY, command_handle_SENS_DIG_VOLT_COUP_SIGQRY},
        {NH_SENS_XCUR_DC_SEC, command_handle_SENS_XCUR_DC_SEC},
        {NH_SENS_XCUR_DC_SECQRY, command_handle_SENS_XCUR_DC_SECQRY},
        {NH_SENS_AC_BWIDTH, command_handle_SENS_AC_BWIDTH},
        {NH_SENS_AC_BWIDTHQRY, command_handle_SENS_AC_BWIDTHQRY},
        {NH_SENS_AC_FILT, command_handle_SENS_AC_FILT},
        {NH_SENS_AC_FILTQRY, command_handle_SENS_AC_FILTQRY},
        {NH_SENS_CURR_AC_COUP, command_handle_SENS_CURR_AC_COUP},
        {NH_SENS_CURR_AC_COUPQRY, command_handle_SENS_CURR_AC_COUPQRY},
        {NH_AC_COUP_SIGN, command_handle_AC_COUP_SIGN},
        {NH_AC_COUP_SIGNQRY, command_handle_AC_COUP_SIGNQRY},
        {NH_SENS_AC_COUN_COUP, command_handle_SENS_AC_COUN_COUP},
        {NH_SENS_AC_COUN_COUPQRY, command_handle_SENS_AC_COUN_COUPQRY},
        {NH_SENS_AC_GAT, command_handle_SENS_AC_GAT},
        {NH_SENS_AC_GATQRY, command_handle_SENS_AC_GATQRY},
        {NH_SENS_AC_GAT_AUTO, command_handle_SENS_AC_GAT_AUTO},
        {NH_SENS_AC_GAT_AUTOQRY, command_handle_SENS_AC_GAT_AUTOQRY},
        {NH_SENS_AC_COUN_BLIM, command_handle_SENS_AC_COUN_BLIM},
        {NH_SENS_AC_COUN_BLIMQRY, command_handle_SENS_AC_COUN_BLIMQRY},
        {NH_SENS_AC_SEC, command_handle_SENS_AC_SEC},
        {NH_SENS_AC_SECQRY, command_handle_SENS_AC_SECQRY},
        {NH_SENS_AC_SEC_METH, command_handle_SENS_AC_SEC_METH},
        {NH_SENS_AC_SEC_METHQRY, command_handle_SENS_AC_SEC_METHQRY},
    });
}

} // namespace Kestrune
