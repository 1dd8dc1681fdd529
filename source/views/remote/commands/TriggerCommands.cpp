/*
 * Connects the TRIGger, ARM:LAYer# and INITiate native commands to the remote trigger view. Each
 * table entry is made of two parts: the outer template (onTrigger, onArm, onShared or onArmShared)
 * settles the layer or checks the suffix and fetches the view, and the inner function reads the
 * parameters or writes the response. The view is fetched anew for every command and not kept here;
 * without one the command answers PARSER_ERR_UNAVAILABLE. A nonzero result from a suffix check, an
 * extraction or a query preamble ends the command at that step.
 */
#include "commands/TriggerCommands.h"

// Before any Qt header: the parser's types use the name `slots`.
#include "RemoteStatus.h"
#include "native_dispatch.h"
#include "parser_errors.h"
#include "parser_templates.h"
#include "umsgx.h"
#include "uoutput.h"

#include "RemoteManager.h"
#include "RemoteTriggerView.h"

#include <QDate>
#include <QTime>

namespace Parser {
namespace {

using Kestrune::RemoteTriggerView;
using View = RemoteTriggerView;
using Layer = RemoteTriggerView::REMOTE_TRIGGER_LAYER;

// A command of one trigger layer, and one whose setting all layers share.
using LayerCommand = short (*)(View& view, Layer layer, strParam* params);
using SharedCommand = short (*)(View& view, strParam* params);

// The inner commands take the view by reference, so the null check has to happen here; onShared
// holds its counterpart for commands without a layer.
short withView(Layer layer, LayerCommand command, strParam* params)
{
    View* view = Kestrune::RemoteManager::triggerConfiguration();
    return view ? command(*view, layer, params) : short(PARSER_ERR_UNAVAILABLE);
}

// TRIGger addresses the trigger layer.
template <LayerCommand command>
short onTrigger(const NativeCall& call)
{
    return withView(View::TRIGGER_LAYER, command, call.params);
}

// ARM:LAYer# addresses the layer of its suffix, checked before anything else.
template <LayerCommand command>
short onArm(const NativeCall& call)
{
    // The initial layer is a placeholder for suffixToLayer to replace. Since a refused suffix
    // returns before withView, it is reported even when there is no view to configure.
    Layer layer = View::ARM_LAYER_1;
    if (const short refused = View::suffixToLayer(layer, call.suffixes, call.suffixCount))
        return refused;
    return withView(layer, command, call.params);
}

// The command gets the view alone, with no layer, so the TRIGger and ARM:LAYer# forms of a shared
// setting reach the same view member.
template <SharedCommand command>
short onShared(const NativeCall& call)
{
    View* view = Kestrune::RemoteManager::triggerConfiguration();
    return view ? command(*view, call.params) : short(PARSER_ERR_UNAVAILABLE);
}

// A shared setting under ARM:LAYer# still refuses a suffix past the layers.
template <SharedCommand command>
short onArmShared(const NativeCall& call)
{
    // No layer comes out of this check because the setting has none; once accepted, the suffix
    // plays no further part.
    if (const short refused = View::validateSuffix(call.suffixes, call.suffixCount))
        return refused;
    return onShared<command>(call);
}

// Value is spelled out in the table because it fixes both the type to extract and the setter's
// signature. With a first parameter of 5, onTrigger<setLayerValue<unsigned,
// &View::setMeasurementCount>> ends in setMeasurementCount(TRIGGER_LAYER, 5), and the view's
// answer becomes the command's.
template <typename Value, short (View::*set)(Layer, Value)>
short setLayerValue(View& view, Layer layer, strParam* params)
{
    Value value{};
    // A parameter that cannot be extracted returns here, before the setter runs, so the zero that
    // value starts with never reaches the view.
    if (const short error = extractValue(params, &value, 0))
        return error;
    return (view.*set)(layer, value);
}

// Layer getters take an argument, unlike the getters handed to queryBooleanState and
// queryValueAsString, so the layer queries run the preamble and write the response themselves.
template <unsigned (View::*get)(Layer) const>
short queryLayerCount(View& view, Layer layer, strParam*)
{
    // The preamble comes before the getter and the response; when it refuses, nothing is read from
    // the view or written.
    if (const short refused = queryPreamble())
        return refused;
    Uunsigned_int_response((view.*get)(layer));
    return 0;
}

template <bool (View::*get)(Layer) const>
short queryLayerFlag(View& view, Layer layer, strParam*)
{
    if (const short refused = queryPreamble())
        return refused;
    Ubool_response((view.*get)(layer));
    return 0;
}

// The view's text is data, never a format.
template <std::string (View::*get)(Layer) const>
short queryLayerText(View& view, Layer layer, strParam*)
{
    if (const short refused = queryPreamble())
        return refused;
    Uprintf_response("%s", (view.*get)(layer).c_str());
    return 0;
}

// No parameter is read: the view member acts on the layer, and its result, refusal included, is
// the command's.
template <short (View::*fire)(Layer)>
short softTrigger(View& view, Layer layer, strParam*)
{
    return (view.*fire)(layer);
}

// The source returns what the model answered: a refusal is reported.
short setEventSource(View& view, Layer layer, strParam* params)
{
    // The type is checked before charData.index is read. The choice travels to the view as that
    // index, not as its text.
    if (params[0].type != PARAM_CHAR_DATA)
        return SCPI_ERR_WRONG_TYPE;
    return view.setEventSource(layer, static_cast<unsigned char>(params[0].charData.index));
}

// The source is read before the wait for output room.
short queryEventSource(View& view, Layer layer, strParam*)
{
    // The query steps are spelled out here so that the source can be read between this refusal and
    // the wait. A query after an indefinite response ends without touching the view.
    if (::RemoteStatus::instance().indefiniteResponseSent())
        return UERR_QUERY_AFTER_INDEFINITE;
    // The local string holds the answer through the wait, so a source changed meanwhile does not
    // alter what is sent.
    const std::string source = view.eventSourceAsString(layer);
    signalIfResponseBlocked();
    waitForParserToUnblock();
    UmxReadtoQuery();
    Uprintf_response("%s", source.c_str());
    return 0;
}

// Counterpart of setLayerValue for setters without a layer; here too a failed extraction leaves
// the setting as it was.
template <typename Value, short (View::*set)(Value)>
short setSharedValue(View& view, strParam* params)
{
    Value value{};
    if (const short error = extractValue(params, &value, 0))
        return error;
    return (view.*set)(value);
}

// Fits the parser template, which takes a view pointer, to the SharedCommand signature that
// onShared and onArmShared expect.
template <short (View::*set)(unsigned char)>
short setSharedChoice(View& view, strParam* params)
{
    return setEnumeratedState(&view, set, params);
}

template <bool (View::*get)() const>
short querySharedFlag(View& view, strParam*)
{
    return queryBooleanState(&view, get);
}

template <std::string (View::*get)() const>
short querySharedText(View& view, strParam*)
{
    return queryValueAsString(&view, get);
}

// An edge alone keeps the signal type; TTL or BIPolar may follow it.
short setExternalEdge(View& view, strParam* params)
{
    // Both parameters are checked before the view is called, so a second one of the wrong type
    // leaves the edge unchanged too. PARAM_ABSENT marks an omitted second parameter and selects
    // the overload that takes the edge alone.
    if (params[0].type != PARAM_CHAR_DATA)
        return SCPI_ERR_WRONG_TYPE;
    const auto edge = static_cast<unsigned char>(params[0].charData.index);
    if (params[1].type == PARAM_ABSENT)
        return view.setExternalEdge(edge);
    if (params[1].type != PARAM_CHAR_DATA)
        return SCPI_ERR_WRONG_TYPE;
    return view.setExternalEdge(edge, static_cast<unsigned char>(params[1].charData.index));
}

short reset(View& view, strParam*)
{
    return view.reset();
}

short setContinuous(View& view, strParam* params)
{
    bool on = false;
    // Extraction is the one step here that can fail the command; after it the answer is 0, with no
    // result taken from the view.
    if (const short error = extractValue(params, &on, 0))
        return error;
    view.setContinuous(on);
    return 0;
}

// Year, month, day, hour, minute, second; the model judges the date and time.
template <short (View::*set)(QDate const&, QTime const&)>
short setEpoch(View& view, strParam* params)
{
    // All six fields are extracted before the view is called, so a bad one at any position changes
    // nothing. Hour 9, minute 30 and second 5 become QTime(9, 30, 5, 0), with milliseconds fixed
    // at 0. Month 2 with day 30 gives an invalid QDate, which is still passed on, and the setter's
    // result decides the answer.
    int fields[6] = {};
    for (unsigned char i = 0; i < 6; ++i) {
        if (const short error = extractValue(params, &fields[i], i))
            return error;
    }
    return (view.*set)(QDate(fields[0], fields[1], fields[2]), QTime(fields[3], fields[4], fields[5], 0));
}

} // namespace
} // namespace Parser

namespace Kestrune {

// Where a TRIGger entry and an ARM:LAYer# entry exist for one setting, they share the inner
// function and differ in the outer template, so a change to one usually belongs in both. A layer
// command fits onTrigger and onArm, a shared one onShared and onArmShared; mixing them does not
// compile.
void installTriggerCommands()
{
    using namespace Parser;
    installNativeHandlers({
        {NH_TRIG_SEQ_COUN, onTrigger<setLayerValue<unsigned, &View::setMeasurementCount>>},
        {NH_ARM_SEQ_LAY_COUN, onArm<setLayerValue<unsigned, &View::setMeasurementCount>>},
        {NH_TRIG_SEQ_COUNQRY, onTrigger<queryLayerCount<&View::measurementCount>>},
        {NH_ARM_SEQ_LAY_COUNQRY, onArm<queryLayerCount<&View::measurementCount>>},
        {NH_TRIG_SEQ_DEL, onTrigger<setLayerValue<double, &View::setDelay>>},
        {NH_ARM_SEQ_LAY_DEL, onArm<setLayerValue<double, &View::setDelay>>},
        {NH_TRIG_SEQ_DELQRY, onTrigger<queryLayerText<&View::delayAsString>>},
        {NH_ARM_SEQ_LAY_DELQRY, onArm<queryLayerText<&View::delayAsString>>},
        {NH_TRIG_SEQ_DEL_AUTO, onTrigger<setLayerValue<bool, &View::setAutomaticDelay>>},
        {NH_ARM_SEQ_LAY_DEL_AUTO, onArm<setLayerValue<bool, &View::setAutomaticDelay>>},
        {NH_TRIG_SEQ_DEL_AUTOQRY, onTrigger<queryLayerFlag<&View::isDelayAutomatic>>},
        {NH_ARM_SEQ_LAY_DEL_AUTOQRY, onArm<queryLayerFlag<&View::isDelayAutomatic>>},
        {NH_TRIG_SEQ_ECOUN, onTrigger<setLayerValue<unsigned, &View::setEventCount>>},
        {NH_ARM_SEQ_LAY_ECOUN, onArm<setLayerValue<unsigned, &View::setEventCount>>},
        {NH_TRIG_SEQ_ECOUNQRY, onTrigger<queryLayerCount<&View::eventCount>>},
        {NH_ARM_SEQ_LAY_ECOUNQRY, onArm<queryLayerCount<&View::eventCount>>},
        {NH_TRIG_SEQ_IMM, onTrigger<softTrigger<&View::softTriggerImmediate>>},
        {NH_ARM_SEQ_LAY_IMM, onArm<softTrigger<&View::softTriggerImmediate>>},
        {NH_TRIG_SEQ_SIGNAL, onTrigger<softTrigger<&View::softTriggerSignal>>},
        {NH_ARM_SEQ_LAY_SIGNAL, onArm<softTrigger<&View::softTriggerSignal>>},
        {NH_TRIG_SEQ_SOUR, onTrigger<setEventSource>},
        {NH_ARM_SEQ_LAY_SOURCE, onArm<setEventSource>},
        {NH_TRIG_SEQ_SOURQRY, onTrigger<queryEventSource>},
        {NH_ARM_SEQ_LAY_SOURCEQRY, onArm<queryEventSource>},
        {NH_TRIG_SEQ_TIME, onTrigger<setLayerValue<double, &View::setTimer>>},
        {NH_ARM_SEQ_LAY_TIME, onArm<setLayerValue<double, &View::setTimer>>},
        {NH_TRIG_SEQ_TIMEQRY, onTrigger<queryLayerText<&View::timerAsString>>},
        {NH_ARM_SEQ_LAY_TIMEQRY, onArm<queryLayerText<&View::timerAsString>>},

        {NH_TRIG_SEQ_FILT, onShared<setSharedValue<bool, &View::setFilterState>>},
        {NH_ARM_SEQ_LAY_FILT, onArmShared<setSharedValue<bool, &View::setFilterState>>},
        {NH_TRIG_SEQ_FILTQRY, onShared<querySharedFlag<&View::isFilterEnabled>>},
        {NH_ARM_SEQ_LAY_FILTQRY, onArmShared<querySharedFlag<&View::isFilterEnabled>>},
        {NH_TRIG_SEQ_LEV, onShared<setSharedValue<int, &View::setLevel>>},
        {NH_ARM_SEQ_LAY_LEV, onArmShared<setSharedValue<int, &View::setLevel>>},
        {NH_TRIG_SEQ_LEVQRY, onShared<querySharedText<&View::levelAsString>>},
        {NH_ARM_SEQ_LAY_LEVQRY, onArmShared<querySharedText<&View::levelAsString>>},
        // The ARM:LAYer# forms of these run the same entries, suffix unread.
        {NH_TRIG_SEQ_COUPLE, onShared<setSharedChoice<&View::setCoupling>>},
        {NH_TRIG_SEQ_COUPLEQRY, onShared<querySharedText<&View::couplingAsString>>},
        {NH_TRIG_SEQ_SLOPE, onShared<setSharedChoice<&View::setInternalSlope>>},
        {NH_TRIG_SEQ_SLOPEQRY, onShared<querySharedText<&View::internalSlopeAsString>>},
        {NH_TRIG_SEQ_EXT, onShared<setExternalEdge>},
        {NH_TRIG_SEQ_EXTQRY, onShared<querySharedText<&View::externalEdgeAsString>>},
        {NH_TRIG_SEQ_HOLD, onShared<setSharedValue<double, &View::setHoldoff>>},
        {NH_TRIG_SEQ_HOLDQRY, onShared<querySharedText<&View::holdoffAsString>>},
        {NH_TRIG_SEQ_HOLD_AUTO, onShared<setSharedValue<bool, &View::setAutoHoldoffEnabled>>},
        {NH_TRIG_SEQ_HOLD_AUTOQRY, onShared<querySharedFlag<&View::isAutoHoldoffEnabled>>},
        {NH_TRIG_SEQ_RES, onShared<reset>},

        {NH_INIT_CONT, onShared<setContinuous>},
        {NH_INIT_CONTQRY, onShared<querySharedFlag<&View::isContinuous>>},
        {NH_INIT_EPOC_STAR, onShared<setEpoch<&View::setEpochStart>>},
        {NH_INIT_EPOC_STARQRY, onShared<querySharedText<&View::epochStartAsString>>},
        {NH_INIT_EPOC_STOP, onShared<setEpoch<&View::setEpochStop>>},
        {NH_INIT_EPOC_STOPQRY, onShared<querySharedText<&View::epochStopAsString>>},
    });
}

} // namespace Kestrune
