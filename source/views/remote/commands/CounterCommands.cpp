/*
 * Sets and queries the counter's signal input, coupling, bandwidth limit, input impedance, gate
 * time and thresholds through the remote function view. Plain settings go through shared templates
 * that are given a setter or getter of the view. Gate time and thresholds also take MIN, MAX or
 * DEF: setNumberOrPreset and queryNumberOrPreset parse the parameter, and lambdas passed to them
 * pick the view's method. One pair of threshold helpers serves the BNC, voltage and current
 * inputs, told apart by a selector.
 */
#include "CounterCommands.h"

// The parser's headers come before any Qt header: a parser record has a
// field named as a Qt keyword.
#include "RemoteStatus.h"
#include "native_dispatch.h"
#include "parser_extract.h"
#include "parser_templates.h"
#include "umsgx.h"

#include "FunctionCommandForms.h"
#include "RemoteFunctionView.h"

#include <cstring>

using Kestrune::RemoteFunctionView;

namespace Parser {
namespace {

// Passed on to the view's threshold methods as they are, so the numbers must match the view's own
// numbering of the inputs.
enum : signed char { SELECT_BNC = 0, SELECT_VOLTAGE = 1, SELECT_CURRENT = 2 };

// MIN, MAX and DEF run their preset setters; these answer only a refusal.
template <class Value, class Preset>
short setNumberOrPreset(strParam* params, Value setValue, Preset setPreset)
{
    double value = 0;
    const char* which = nullptr;
    if (const short error = extractNumberOrMinMixDef(params, &value, which))
        return error;
    // A null which means a number was given. Its result is returned as setValue delivers it, so a
    // caller that wants it passed through assertedResult must do so in its own lambda, as the gate
    // time does and the thresholds do not.
    if (which == nullptr)
        return setValue(value);
    return assertedResult(setPreset(which));
}

// The present value, or the limit or default MIN, MAX or DEF names. A bad
// parameter still answers, with the undefined value.
template <class Getter>
short queryNumberOrPreset(strParam* params, Getter get)
{
    // Once an indefinite response has been sent, this query is refused before its parameter is
    // even parsed.
    if (RemoteStatus::instance().indefiniteResponseSent())
        return UERR_QUERY_AFTER_INDEFINITE;
    const char* which = nullptr;
    // On a bad parameter the undefined value is written at once, without the blocking steps below,
    // and the error is still returned.
    if (const short error = extractOptionalMinMaxDef(params, which)) {
        returnInvalidValue();
        return error;
    }
    signalIfResponseBlocked();
    waitForParserToUnblock();
    UmxReadtoQuery();
    // The getter runs only after the wait, so the answer holds the value at that moment and not
    // the one at parsing. The returned string lives until the statement ends, which keeps c_str
    // valid.
    Uprintfast_response(get(which).c_str());
    return 0;
}

bool is(const char* which, const char* keyword)
{
    // An exact, case-sensitive comparison that reads which, so callers must have ruled out null.
    return std::strcmp(which, keyword) == 0;
}

short setCounterThreshold(strParam* params, signed char selector)
{
    RemoteFunctionView* view = functionView();
    // Both lambdas capture locals by reference; that holds because setNumberOrPreset calls them
    // before it returns.
    return setNumberOrPreset(
        params, [&](double value) { return view->setCounterThreshold(selector, value); },
        [&](const char* which) {
            if (is(which, "MIN"))
                return view->setMinimumCounterThreshold(selector);
            if (is(which, "MAX"))
                return view->setMaximumCounterThreshold(selector);
            // DEF is not tested for: whatever is neither MIN nor MAX ends here.
            return view->setDefaultCounterThreshold(selector);
        });
}

short counterThreshold(strParam* params, signed char selector)
{
    RemoteFunctionView* view = functionView();
    return queryNumberOrPreset(params, [&](const char* which) {
        // The null test must stay first, since strcmp would read through the pointer. All branches
        // must also return the same type, because the lambda's return type is deduced from them.
        if (which == nullptr)
            return view->counterThresholdAsString(selector);
        if (is(which, "MIN"))
            return view->minimumCounterThresholdAsString(selector);
        if (is(which, "MAX"))
            return view->maximumCounterThresholdAsString(selector);
        return view->defaultCounterThresholdAsString(selector);
    });
}

} // namespace

short command_handle_SENS_COUNTER_ROUT_SIGN(const NativeCall& call)
{
    // The template picks the enumerated choice out of the parameters and hands it to the view's
    // setter given as a member pointer; assertedResult then turns the outcome into the command's
    // result.
    return assertedResult(
        setEnumeratedState(functionView(), &RemoteFunctionView::setCounterInputSignalSource, call.params));
}

short command_handle_SENS_COUNTER_ROUT_SIGNQRY(const NativeCall&)
{
    return queryValueAsString(functionView(), &RemoteFunctionView::counterInputSignalSourceAsString);
}

short command_handle_SENS_COUNTER_COUP(const NativeCall& call)
{
    return assertedResult(setEnumeratedState(functionView(), &RemoteFunctionView::setCounterCoupling, call.params));
}

short command_handle_SENS_COUNTER_COUPQRY(const NativeCall&)
{
    return queryValueAsString(functionView(), &RemoteFunctionView::counterCouplingAsString);
}

short command_handle_SENS_COUNTER_BWL(const NativeCall& call)
{
    // Uses the Boolean form, unlike the coupling and impedance, because this setting is only on or
    // off.
    return assertedResult(
        setBooleanState(functionView(), &RemoteFunctionView::setCounterBandwidthLimitState, call.params));
}

short command_handle_SENS_COUNTER_BWLQRY(const NativeCall&)
{
    return queryBooleanState(functionView(), &RemoteFunctionView::isCounterBandwidthLimitEnabled);
}

short command_handle_SENS_COUNTER_ROUT_BNC_IMP(const NativeCall& call)
{
    return assertedResult(
        setEnumeratedState(functionView(), &RemoteFunctionView::setCounterInputImpedance, call.params));
}

short command_handle_SENS_COUNTER_ROUT_BNC_IMPQRY(const NativeCall&)
{
    return queryValueAsString(functionView(), &RemoteFunctionView::counterInputImpedanceAsString);
}

short command_handle_SENS_COUNTER_GATE(const NativeCall& call)
{
    RemoteFunctionView* view = functionView();
    // The number is wrapped in assertedResult here, while setNumberOrPreset does the same for the
    // presets, so both paths report a refusal alike.
    return setNumberOrPreset(
        call.params, [&](double seconds) { return assertedResult(view->setCounterGateTime(seconds)); },
        [&](const char* which) {
            if (is(which, "MIN"))
                return view->setMinimumCounterGateTime();
            if (is(which, "MAX"))
                return view->setMaximumCounterGateTime();
            return view->setDefaultCounterGateTime();
        });
}

short command_handle_SENS_COUNTER_GATEQRY(const NativeCall& call)
{
    RemoteFunctionView* view = functionView();
    // Without a parameter the present gate time is answered; MIN, MAX and DEF query the limits and
    // the default and change nothing.
    return queryNumberOrPreset(call.params, [&](const char* which) {
        if (which == nullptr)
            return view->counterGateTimeAsString();
        if (is(which, "MIN"))
            return view->minimumCounterGateTimeAsString();
        if (is(which, "MAX"))
            return view->maximumCounterGateTimeAsString();
        return view->defaultCounterGateTimeAsString();
    });
}

short command_handle_SENS_COUNTER_ROUT_BNC_THR(const NativeCall& call)
{
    // The threshold handlers differ only in the selector; the set and query forms of one input
    // must use the same one, or a query would report another input's threshold.
    return setCounterThreshold(call.params, SELECT_BNC);
}

short command_handle_SENS_COUNTER_ROUT_BNC_THRQRY(const NativeCall& call)
{
    return counterThreshold(call.params, SELECT_BNC);
}

short command_handle_SENS_COUNTER_ROUT_VOLT_THR(const NativeCall& call)
{
    return setCounterThreshold(call.params, SELECT_VOLTAGE);
}

short command_handle_SENS_COUNTER_ROUT_VOLT_THRQRY(const NativeCall& call)
{
    return counterThreshold(call.params, SELECT_VOLTAGE);
}

short command_handle_SENS_COUNTER_ROUT_CURR_THR(const NativeCall& call)
{
    return setCounterThreshold(call.params, SELECT_CURRENT);
}

short command_handle_SENS_COUNTER_ROUT_CURR_THRQRY(const NativeCall& call)
{
    return counterThreshold(call.params, SELECT_CURRENT);
}

} // namespace Parser

namespace Kestrune {

void installCounterCommands()
{
    using namespace Parser;
    // Set and query forms are registered separately, so a new setting needs two entries to be both
    // writable and readable.
    installNativeHandlers({
        {NH_SENS_COUNTER_ROUT_SIGN, command_handle_SENS_COUNTER_ROUT_SIGN},
        {NH_SENS_COUNTER_ROUT_SIGNQRY, command_handle_SENS_COUNTER_ROUT_SIGNQRY},
        {NH_SENS_COUNTER_COUP, command_handle_SENS_COUNTER_COUP},
        {NH_SENS_COUNTER_COUPQRY, command_handle_SENS_COUNTER_COUPQRY},
        {NH_SENS_COUNTER_BWL, command_handle_SENS_COUNTER_BWL},
        {NH_SENS_COUNTER_BWLQRY, command_handle_SENS_COUNTER_BWLQRY},
        {NH_SENS_COUNTER_ROUT_BNC_IMP, command_handle_SENS_COUNTER_ROUT_BNC_IMP},
        {NH_SENS_COUNTER_ROUT_BNC_IMPQRY, command_handle_SENS_COUNTER_ROUT_BNC_IMPQRY},
        {NH_SENS_COUNTER_GATE, command_handle_SENS_COUNTER_GATE},
        {NH_SENS_COUNTER_GATEQRY, command_handle_SENS_COUNTER_GATEQRY},
        {NH_SENS_COUNTER_ROUT_BNC_THR, command_handle_SENS_COUNTER_ROUT_BNC_THR},
        {NH_SENS_COUNTER_ROUT_BNC_THRQRY, command_handle_SENS_COUNTER_ROUT_BNC_THRQRY},
        {NH_SENS_COUNTER_ROUT_VOLT_THR, command_handle_SENS_COUNTER_ROUT_VOLT_THR},
        {NH_SENS_COUNTER_ROUT_VOLT_THRQRY, command_handle_SENS_COUNTER_ROUT_VOLT_THRQRY},
        {NH_SENS_COUNTER_ROUT_CURR_THR, command_handle_SENS_COUNTER_ROUT_CURR_THR},
        {NH_SENS_COUNTER_ROUT_CURR_THRQRY, command_handle_SENS_COUNTER_ROUT_CURR_THRQRY},
    });
}

} // namespace Kestrune
