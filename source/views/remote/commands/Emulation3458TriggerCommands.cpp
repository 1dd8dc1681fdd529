// The 3458A's arm, trigger and sample events, delays, sample timer, level
// trigger and external output.
#include "Emulation3458Handlers.h"
#include "parser_extract.h"

#include "RemoteGlobalView.h"
#include "RemoteMeasurement.h"
#include "RemoteTriggerView.h"

namespace Kestrune::Em3458 {
namespace {

// The 3458A event numbers; the view stores the number minus one.
enum : int { EVENT_AUTO = 1, EVENT_SGL = 3, EVENT_HOLD = 4, EVENT_TIMER = 6, EVENT_LAST = 8 };

// The interval is in seconds, so 0.00002 is 20 microseconds. A bare SWEEP passes these two
// defaults to the view: 20 microseconds and 1024 samples.
constexpr double DEFAULT_SWEEP_INTERVAL = 0.00002;
constexpr int DEFAULT_SWEEP_COUNT = 1024;

// The event of parameter param: absent gives fallback; a word or number
// outside 1 to 8 is refused before it can index the event tables.
short eventOf(const strParam& param, int fallback, int& event)
{
    const Choice choice = choiceOf(param);
    if (choice.isAbsent()) {
        event = fallback;
        return 0;
    }
    if (!choice.isWordOrNumber())
        return WRONG_TYPE;
    if (!choice.isWithin(EVENT_AUTO, EVENT_LAST))
        return INVALID_VALUE;
    // The event stays numbered from one here; the callers subtract one when they hand it to the
    // view, so the range test above also keeps that subtraction from going below zero.
    event = choice.value();
    return 0;
}

// A second parameter read as a signed integer; absent gives fallback.
short integerOf(const strParam& param, int fallback, int& value)
{
    const Choice choice = choiceOf(param);
    if (choice.isAbsent()) {
        value = fallback;
        return 0;
    }
    // A word is refused here, unlike in eventOf. No range is checked, so limits on the value are
    // left to whatever receives it.
    if (!choice.isNumber())
        return WRONG_TYPE;
    value = choice.value();
    return 0;
}

// The result can be null. The callers here test it before use: the setters answer UNAVAILABLE or
// skip the step, the queries fall back to 0.
RemoteTriggerView* trigger()
{
    return RemoteManager::triggerConfiguration();
}

// TRIG without a parameter means SGL: event 3 is stored as 2. TIMER passes the range test in
// eventOf, being 6, so it needs its own refusal here.
short triggerEvent(View& view, strParam* params)
{
    int event = 0;
    if (const short refused = eventOf(params[0], EVENT_SGL, event))
        return refused;
    if (event == EVENT_TIMER)
        return INVALID_VALUE;
    return view.setTriggerEventSource(uint8_t(event - 1));
}

// The number of the stored event and its word.
void printEvent(unsigned index, std::string const& word)
{
    // Undoes the subtraction of the setters: a stored index of 2 is printed as event 3.
    Parser::Uprint_3458_txtval(index + 1, word);
}

short triggerEventQuery(View& view, strParam*)
{
    return answer("TRIG", [&view] { printEvent(view.triggerEventAsIndex(), view.triggerEventAsString()); });
}

// TARM [event][,count]: both parameters are read before the view is touched, so a refused count
// leaves the arm event as it was. TARM 3,5 becomes index 2, count 5 and a true flag, while a bare
// TARM becomes index 0, count 1 and false.
short armEvent(View& view, strParam* params)
{
    int event = 0;
    if (const short refused = eventOf(params[0], EVENT_AUTO, event))
        return refused;
    int count = 1;
    if (const short refused = integerOf(params[1], 1, count))
        return refused;
    return view.setTriggerArmEventSource(uint8_t(event - 1), unsigned(count), event == EVENT_SGL);
}

short armEventQuery(View& view, strParam*)
{
    return answer("TARM", [&view] { printEvent(view.triggerArmEventAsIndex(), view.triggerArmEventAsString()); });
}

// NRDGS [count][,event]: the count is set before the event is looked at. A
// count that does not read or that the model refuses leaves the count as it
// was, unreported: only the event answers.
short readings(View& view, strParam* params)
{
    // A word in place of the count ends the command before anything is set; a number that fails to
    // convert further down does not.
    const Choice count = choiceOf(params[0]);
    if (!count.isAbsent() && !count.isNumber())
        return WRONG_TYPE;
    unsigned int value = 1;
    // An absent count skips the conversion and keeps the 1 above, so a bare NRDGS sets one reading
    // with event AUTO.
    const bool isRead = count.isAbsent() || Parser::extractValue(params, &value, 0) == 0;
    if (RemoteTriggerView* pTrigger = trigger(); pTrigger != nullptr && isRead)
        pTrigger->setMeasurementCount(RemoteTriggerView::TRIGGER_LAYER, value);
    // A refusal from here on does not take the count back: NRDGS 10,SGL reports INVALID_VALUE
    // although the count of 10 has already been handed to the model.
    int event = 0;
    if (const short refused = eventOf(params[1], EVENT_AUTO, event))
        return refused;
    // SGL and HOLD cannot pace samples. TIMER can, so it is let through here although TRIG refuses
    // it.
    if (event == EVENT_SGL || event == EVENT_HOLD)
        return INVALID_VALUE;
    return view.setSampleEventSource(uint8_t(event - 1));
}

short readingsQuery(View& view, strParam*)
{
    RemoteTriggerView* pTrigger = trigger();
    // Without a trigger view the query still answers, with a count of 0.
    const unsigned count = pTrigger != nullptr ? pTrigger->measurementCount(RemoteTriggerView::TRIGGER_LAYER) : 0;
    return answer("NRDGS", [&view, count] {
        Parser::Uprint_3458(count);
        Parser::Uprint_3458_txtval(view.triggerSourceAsQueryIndex(), view.sampleEventSourceAsString());
    });
}

// A number of seconds; absent gives fallback.
template <short (View::*set)(double), int fallbackMicroseconds>
short seconds(View& view, strParam* params)
{
    const Choice value = choiceOf(params[0]);
    // The fallback is a whole number of microseconds because the template parameter is an int.
    // DELAY passes -1000000, which gives -1.0, and TIMER passes 1000000, which gives 1.0 second.
    if (value.isAbsent())
        return (view.*set)(fallbackMicroseconds / 1e6);
    if (!value.isNumber())
        return WRONG_TYPE;
    return (view.*set)(value.number);
}

template <const char* header, double (View::*get)() const>
short secondsQuery(View& view, strParam*)
{
    const double value = (view.*get)();
    return answer(header, [value] { Parser::Uprint_3458_eng(value, 8); });
}

// A string literal cannot be a template argument, but an array with static storage can, so the
// headers given to secondsQuery are named arrays.
constexpr char DELAY[] = "DELAY";
constexpr char TIMER[] = "TIMER";

short sweep(View& view, strParam* params)
{
    const Choice interval = choiceOf(params[0]);
    double seconds = DEFAULT_SWEEP_INTERVAL;
    // A word for the interval is not refused here: it goes to the view as 0.0, and the command
    // returns the view's answer. A word for the count is refused by integerOf before the view is
    // called.
    if (!interval.isAbsent())
        seconds = interval.isNumber() ? interval.number : 0.0;
    int count = DEFAULT_SWEEP_COUNT;
    if (const short refused = integerOf(params[1], DEFAULT_SWEEP_COUNT, count))
        return refused;
    return view.setSweepTriggerParameters(seconds, unsigned(count));
}

short sweepQuery(View& view, strParam*)
{
    // This is the same value that the TIMER query reports, so the two queries agree on the
    // interval.
    const double interval = view.sampleTriggerTimerInterval();
    const unsigned count = view.triggerCount();
    return answer("SWEEP", [interval, count] {
        Parser::Uprint_3458_eng(interval, 8);
        Parser::Uprint_3458(count);
    });
}

// LEVEL [level][,DC|AC]: a level the model refuses is reported.
short level(View&, strParam* params)
{
    RemoteTriggerView* pTrigger = trigger();
    if (pTrigger == nullptr)
        return UNAVAILABLE;
    const Choice value = choiceOf(params[0]);
    if (!value.isAbsent() && !value.isNumber())
        return WRONG_TYPE;
    // The level is set before the coupling is looked at, and its result is held back until the
    // end. A refused level therefore does not stop the coupling from being set, and a coupling of
    // the wrong type is reported instead of the level's own code.
    const short levelled = pTrigger->setLevel(value.isAbsent() ? 0 : value.value());
    const Choice coupling = choiceOf(params[1]);
    if (!coupling.isAbsent() && !coupling.isWordOrNumber())
        return WRONG_TYPE;
    // Choice 2 is AC, as in the OFF|DC|AC list of the query, and an absent coupling also means AC.
    // Other values select DC. The model numbers them differently: 0 for AC and 1 for DC.
    const bool ac = coupling.isAbsent() || coupling.value() == 2;
    pTrigger->setCoupling(ac ? 0 : 1);
    return levelled < 0 ? levelled : short(0);
}

short levelQuery(View& view, strParam*)
{
    const double value = view.signalLevel();
    const unsigned coupling = view.couplingIndex();
    return answer("LEVEL", [value, coupling] {
        Parser::Uprint_3458_eng(value, 7);
        Parser::Uprint_3458_index(coupling, "OFF|DC|AC");
    });
}

short slope(View&, strParam* params)
{
    RemoteTriggerView* pTrigger = trigger();
    if (pTrigger == nullptr)
        return UNAVAILABLE;
    const Choice value = choiceOf(params[0]);
    if (!value.isAbsent() && !value.isWordOrNumber())
        return WRONG_TYPE;
    // The number -1 is accepted and changes nothing. This test must stay ahead of the range test,
    // which would refuse -1 with NOT_A_SIGN.
    if (value.isNumber() && value.isAbout(-1.0))
        return 0;
    if (!value.isAbsent() && !value.isWithin(0, 1))
        return NOT_A_SIGN;
    // An absent slope is stored as 0, the place of NEG in the query's list.
    pTrigger->setInternalSlope(value.isAbsent() ? 0 : uint8_t(value.value()));
    return 0;
}

short slopeQuery(View&, strParam*)
{
    RemoteTriggerView* pTrigger = trigger();
    // Without a trigger view the answer is index 0, the same as for NEG.
    const unsigned index = pTrigger != nullptr ? pTrigger->internalSlopeAsIndex() : 0;
    return answer("SLOPE", [index] { Parser::Uprint_3458_index(index, "NEG|POS"); });
}

// LFILTER [OFF|ON]: only 0 and 1 name a filter setting.
short levelFilter(View& view, strParam* params)
{
    const Choice state = choiceOf(params[0]);
    if (!state.isAbsent() && !state.isWordOrNumber())
        return WRONG_TYPE;
    if (!state.isAbsent() && !state.isWithin(0, 1))
        return INVALID_VALUE;
    // A bare LFILTER switches the filter on.
    view.setLevelFilter(state.isAbsent() ? 1 : uint8_t(state.value()));
    return 0;
}

short levelFilterQuery(View& view, strParam*)
{
    const bool on = view.levelFilter();
    return answer("LFILTER", [on] { Parser::Uprint_3458(on, "ON", "OFF"); });
}

// Both numbers are positions in the OFF|ICOMP|APER|BCOMP|SRQ|RCOMP|ONCE list printed by the query,
// so that list and these constants have to change together.
constexpr int OUTPUT_ICOMP = 1;
constexpr int OUTPUT_ONCE = 6;

// EXTOUT [event][,polarity]: ONCE sends one pulse now and stores nothing.
short externalOutput(View& view, strParam* params)
{
    const Choice event = choiceOf(params[0]);
    if (!event.isAbsent() && !event.isWordOrNumber())
        return WRONG_TYPE;
    // Stays 0 for an event outside 0 to 6: nothing is stored for it, no error is raised, and the
    // polarity is still handled.
    short result = 0;
    if (event.isAbsent()) {
        result = view.setTriggerOutput(OUTPUT_ICOMP);
    } else if (event.isWord() && event.value() == OUTPUT_ONCE) {
        // Only the word ONCE gets here; the number 6 goes to setTriggerOutput below. The pulse is
        // requested before the polarity is set, so a polarity in the same command comes after it.
        RemoteGlobalView* pGlobal = RemoteManager::globalConfiguration();
        result = pGlobal != nullptr ? pGlobal->generateTriggerOutputPulse() : short(UNAVAILABLE);
    } else if (event.isWithin(0, OUTPUT_ONCE)) {
        result = view.setTriggerOutput(uint8_t(event.value()));
    }
    if (result < 0)
        return result;
    const Choice polarity = choiceOf(params[1]);
    if (!polarity.isAbsent() && !polarity.isWordOrNumber())
        return WRONG_TYPE;
    // A polarity other than 0 or 1 is passed over without an error and leaves the stored one
    // alone, whereas an absent polarity sets 0, which is NEG.
    if (!polarity.isAbsent() && !polarity.isWithin(0, 1))
        return 0;
    return view.setPolarity(polarity.isAbsent() ? 0 : uint8_t(polarity.value()));
}

short externalOutputQuery(View& view, strParam*)
{
    const unsigned polarity = view.polarityIndex();
    return answer("EXTOUT", [&view, polarity] {
        Parser::Uprint_3458_index(view.triggerOutput(), "OFF|ICOMP|APER|BCOMP|SRQ|RCOMP|ONCE");
        Parser::Uprint_3458_index(polarity, "NEG|POS");
    });
}

// SSRC only has the types of its two parameters checked; no setting is changed.
short syncSource(const NativeCall& call)
{
    if (const short refused = acceptWordOrNumber(call.params[0]))
        return refused;
    return acceptWordOrNumber(call.params[1]);
}

short triggerBufferQuery(const NativeCall&)
{
    RemoteMeasurement* pMeasurement = RemoteManager::measurementConfiguration();
    // Without a measurement view the state is answered as OFF.
    const bool on = pMeasurement != nullptr && pMeasurement->triggerTooFastState();
    return answer("TBUFF", [on] { Parser::Uprint_3458(on, "ON", "OFF"); });
}

// Takes the command without looking at its parameters or changing anything.
short accepted(const NativeCall&)
{
    return 0;
}

} // namespace

// Ties each command to its handler. withView adapts the functions that take a view and parameters,
// while the last three take the call itself because they do not use the view.
void installTriggerHandlers()
{
    Parser::install3458Handlers({
        {H3458_TRIG, withView<triggerEvent>},
        {H3458_TRIGQRY, withView<triggerEventQuery>},
        {H3458_TARM, withView<armEvent>},
        {H3458_TARMQRY, withView<armEventQuery>},
        {H3458_NRDGS, withView<readings>},
        {H3458_NRDGSQRY, withView<readingsQuery>},
        {H3458_DELAY, withView<seconds<&View::setTriggerDelay, -1000000>>},
        {H3458_DELAYQRY, withView<secondsQuery<DELAY, &View::triggerDelay>>},
        {H3458_TIMER, withView<seconds<&View::setSampleTriggerTimer, 1000000>>},
        {H3458_TIMERQRY, withView<secondsQuery<TIMER, &View::sampleTriggerTimerInterval>>},
        {H3458_SWEEP, withView<sweep>},
        {H3458_SWEEPQRY, withView<sweepQuery>},
        {H3458_LEVEL, withView<level>},
        {H3458_LEVELQRY, withView<levelQuery>},
        {H3458_SLOPE, withView<slope>},
        {H3458_SLOPEQRY, withView<slopeQuery>},
        {H3458_LFILTER, withView<levelFilter>},
        {H3458_LFILTERQRY, withView<levelFilterQuery>},
        {H3458_EXTOUT, withView<externalOutput>},
        {H3458_EXTOUTQRY, withView<externalOutputQuery>},
        {H3458_SSRC, syncSource},
        {H3458_TBUFF, accepted},
        {H3458_TBUFFQRY, triggerBufferQuery},
    });
}

} // namespace Kestrune::Em3458
