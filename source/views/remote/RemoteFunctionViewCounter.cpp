// The counter's settings. Frequency and period share one counter, so every
// operation acts on it whichever of the two functions a command names.
#include "RemoteFunctionView.h"

#include "RemoteManager.h"
#include "primary/CounterOperation.h"

namespace Kestrune {
namespace {

using Counter = CounterOperation;

// The member of the input path the selector names.
template <class Member>
Member byPath(signed char selector, Member bnc, Member acv, Member aci)
{
    // Selector 0 gives bnc, 1 gives acv, and 2, 7 or -1 all give aci, so no selector is refused
    // here. Member is deduced once for the three arguments, so the pointers passed together must
    // share one signature.
    return selector == 0 ? bnc : selector == 1 ? acv : aci;
}

// The two AC paths share their limits and default.
using Limit = double (*)();
// Selectors 1 and 2 get the same answer here, whereas byPath() tells them apart. Use this for
// limits and defaults, and byPath() for the threshold itself, which is set and read per path.
Limit byInput(signed char selector, Limit bnc, Limit ac)
{
    return selector == 0 ? bnc : ac;
}

// Runs on the calling thread while the action is being built. If it yields null, setterAction()
// and getterAction() make a null action, which the hand-off forms answer with
// MR_SETTINGS_CONFLICT, so callers need no check of their own.
Counter* counter()
{
    return Counter::instance();
}

std::function<short(Counter*)> preset(MRESULT (Counter::*set)())
{
    // The member pointer is captured by value, because the lambda runs later, inside the action,
    // when this call has already returned.
    return [set](Counter* operation) { return (operation->*set)(); };
}

std::function<double(Counter*)> value(double (Counter::*get)() const)
{
    return [get](Counter* operation) { return (operation->*get)(); };
}

std::function<double(Counter*)> limit(Limit get)
{
    // The limits are plain functions that need no object, so the operation is ignored. The
    // parameter stays so that limit queries take the same getterAction() route as the others,
    // including its answer when there is no counter.
    return [get](Counter*) { return get(); };
}

} // namespace

short RemoteFunctionView::setCounterInputSignalSource(unsigned char index)
{
    const int path = RemoteHelpers::mapIndexToCounterSignalSource(index);
    // The mapped value stays an int until this test, because a negative one is an error code and
    // not a path. It goes straight back to the caller, and no action is built or handed over.
    if (path < 0)
        return short(path);
    return asserted(setterAction<Counter>(counter(), [path](Counter* operation) {
        return operation->setCounterInputPath(Counter::FC_INPUT_PATH(path));
    }));
}

std::string RemoteFunctionView::counterInputSignalSourceAsString() const
{
    // The enum travels as an int, which QVariant carries without any type registration. A value
    // that does not convert becomes 0 and is then mapped to text like a path of value 0.
    return RemoteHelpers::mapCounterSignalSourceToString(requested<int>(getterAction<int, Counter>(
        counter(), [](Counter* operation) { return int(operation->counterInputPath()); })));
}

short RemoteFunctionView::setCounterCoupling(unsigned char index)
{
    const int coupling = RemoteHelpers::mapIndexToCoupling(index);
    // As with the signal source, a negative mapping is the result code itself and must not reach
    // the cast to COUPLING below.
    if (coupling < 0)
        return short(coupling);
    return asserted(setterAction<Counter>(counter(), [coupling](Counter* operation) {
        return operation->setCoupling(OperationBase::COUPLING(coupling));
    }));
}

std::string RemoteFunctionView::counterCouplingAsString() const
{
    // The setter takes a COUPLING value, but the query only asks whether coupling is AC. An answer
    // that does not convert reads as false, the same as a coupling that is not AC.
    return RemoteHelpers::mapCouplingToString(requested<bool>(
        getterAction<bool, Counter>(counter(), [](Counter* operation) { return operation->isAcCoupling(); })));
}

short RemoteFunctionView::setCounterInputImpedance(unsigned char index)
{
    const int zin = RemoteHelpers::mapIndexToCounterInputImpedance(index);
    if (zin < 0)
        return short(zin);
    return asserted(setterAction<Counter>(
        counter(), [zin](Counter* operation) { return operation->setCounterZin(Counter::COUNTER_ZIN(zin)); }));
}

std::string RemoteFunctionView::counterInputImpedanceAsString() const
{
    return RemoteHelpers::mapCounterInputImpedanceToString(requested<int>(
        getterAction<int, Counter>(counter(), [](Counter* operation) { return int(operation->counterZin()); })));
}

// The limit is ON as the value 0.
short RemoteFunctionView::setCounterBandwidthLimitState(bool on)
{
    // Choose the enumerator explicitly: casting the flag would turn true into 1, which is not the
    // ON value.
    const Counter::FC_BANDWIDTH_LIMIT limit = on ? Counter::BANDWIDTH_LIMIT_ON : Counter::BANDWIDTH_LIMIT_OFF;
    return asserted(setterAction<Counter>(
        counter(), [limit](Counter* operation) { return operation->setCounterBandwidthLimit(limit); }));
}

bool RemoteFunctionView::isCounterBandwidthLimitEnabled() const
{
    return requested<bool>(getterAction<bool, Counter>(counter(), [](Counter* operation) {
        // Compare with the enumerator rather than converting to bool, since ON is 0 and would come
        // out as false.
        return operation->counterBandwidthLimit() == Counter::BANDWIDTH_LIMIT_ON;
    }));
}

short RemoteFunctionView::setCounterGateTime(double seconds)
{
    // The seconds go to the counter unchanged. No range is checked here, so accepting or refusing
    // the value is up to the operation.
    return asserted(setterAction<Counter>(
        counter(), [seconds](Counter* operation) { return operation->setGateTimeFromValue(seconds); }));
}

short RemoteFunctionView::setMinimumCounterGateTime()
{
    return asserted(setterAction<Counter>(counter(), preset(&Counter::setGateTimeMinimum)));
}

short RemoteFunctionView::setMaximumCounterGateTime()
{
    return asserted(setterAction<Counter>(counter(), preset(&Counter::setGateTimeMaximum)));
}

short RemoteFunctionView::setDefaultCounterGateTime()
{
    return asserted(setterAction<Counter>(counter(), preset(&Counter::setGateTimeDefault)));
}

std::string RemoteFunctionView::counterGateTimeAsString() const
{
    // realAsString() keeps one digit after the point, so a gate time such as 0.125 s cannot be
    // answered with all its digits.
    return realAsString(getterAction<double, Counter>(counter(), value(&Counter::gateTimeAsValue)));
}

std::string RemoteFunctionView::minimumCounterGateTimeAsString() const
{
    return realAsString(getterAction<double, Counter>(counter(), limit(&Counter::gateTimeMinimum)));
}

std::string RemoteFunctionView::maximumCounterGateTimeAsString() const
{
    return realAsString(getterAction<double, Counter>(counter(), limit(&Counter::gateTimeMaximum)));
}

std::string RemoteFunctionView::defaultCounterGateTimeAsString() const
{
    // Reads the default without applying it; setDefaultCounterGateTime() is the call that changes
    // the setting.
    return realAsString(getterAction<double, Counter>(counter(), limit(&Counter::gateTimeDefault)));
}

short RemoteFunctionView::setCounterThreshold(signed char selector, double level)
{
    // The path's setter is picked before the action is built, so the action carries only a member
    // pointer and the level. The level is passed on without conversion and must already be in the
    // unit of the selected path.
    const auto set
        = byPath(selector, &Counter::setRearBncThreshold, &Counter::setAcvThreshold, &Counter::setAciThreshold);
    // Uses reported(), unlike the other counter setters here, which go through asserted().
    return reported(
        setterAction<Counter>(counter(), [set, level](Counter* operation) { return (operation->*set)(level); }));
}

short RemoteFunctionView::setMinimumCounterThreshold(signed char selector)
{
    // byPath() is needed although the AC paths share one minimum: selector 1 must change the AC
    // volts threshold and leave the AC current one alone.
    return asserted(setterAction<Counter>(
        counter(), preset(byPath(selector, &Counter::setRearBncThresholdMinimum, &Counter::setAcvThresholdMinimum,
                                 &Counter::setAciThresholdMinimum))));
}

short RemoteFunctionView::setMaximumCounterThreshold(signed char selector)
{
    return asserted(setterAction<Counter>(
        counter(), preset(byPath(selector, &Counter::setRearBncThresholdMaximum, &Counter::setAcvThresholdMaximum,
                                 &Counter::setAciThresholdMaximum))));
}

short RemoteFunctionView::setDefaultCounterThreshold(signed char selector)
{
    return asserted(setterAction<Counter>(
        counter(), preset(byPath(selector, &Counter::setRearBncThresholdDefault, &Counter::setAcvThresholdDefault,
                                 &Counter::setAciThresholdDefault))));
}

std::string RemoteFunctionView::counterThresholdAsString(signed char selector) const
{
    // Reads the threshold in force on the selected path, so selectors 1 and 2 can give different
    // texts here, unlike in the limit queries below.
    return realAsString(getterAction<double, Counter>(
        counter(), value(byPath(selector, &Counter::rearBncThreshold, &Counter::acvThreshold, &Counter::aciThreshold))));
}

std::string RemoteFunctionView::minimumCounterThresholdAsString(signed char selector) const
{
    // Selector 0 asks for the rear BNC minimum, and any other selector for the one AC minimum. The
    // present threshold plays no part in the answer.
    return realAsString(getterAction<double, Counter>(
        counter(), limit(byInput(selector, &Counter::rearBncThresholdMinimum, &Counter::acThresholdMinimum))));
}

std::string RemoteFunctionView::maximumCounterThresholdAsString(signed char selector) const
{
    return realAsString(getterAction<double, Counter>(
        counter(), limit(byInput(selector, &Counter::rearBncThresholdMaximum, &Counter::acThresholdMaximum))));
}

std::string RemoteFunctionView::defaultCounterThresholdAsString(signed char selector) const
{
    return realAsString(getterAction<double, Counter>(
        counter(), limit(byInput(selector, &Counter::rearBncThresholdDefault, &Counter::acThresholdDefault))));
}

} // namespace Kestrune
