/*
 * Checks the time that RunDuration works out for a triggered run from the settings sent to it, and
 * when it reports that the run waits for something outside. Settings go to the layer selected
 * last, or to the innermost one until a layer is selected, so the order of calls within a case
 * matters. Each case starts with a fresh object.
 */
#include "RunDuration.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Kestrune::RunDuration;
using Kestrune::TriggerSettings;
using std::chrono::milliseconds;

struct DurationCase
{
    const char* name;
    std::function<void(RunDuration&)> send;
    milliseconds duration;
};

// Each layer repeats what the layers inside it take, after its own delay and
// events; an automatic delay counts as none.
TEST(RunDuration, EveryLayerRepeatsTheLayersInsideIt)
{
    const DurationCase cases[] = {
        {"nothing sent", [](RunDuration&) {}, milliseconds(0)},
        {"aperture and trigger count",
         [](RunDuration& run) {
             run.setAperture(0.1);
             run.setCount(5);
         },
         milliseconds(500)},
        {"the longer of aperture and gate",
         [](RunDuration& run) {
             // The two are not added: the result is 1.0 s, not 1.1 s.
             run.setAperture(0.1);
             run.setCounterGate(1.0);
         },
         milliseconds(1000)},
        {"delays and holdoff, automatic ones none",
         [](RunDuration& run) {
             // Two triggers of 0.2 s delay and 0.1 s aperture take 0.6 s. Arm layer 2 adds its 1 s
             // delay and runs three times, giving 4.8 s; the values of -1.0 add nothing.
             run.setAperture(0.1);
             run.setCount(2);
             run.setDelay(0.2);
             run.setHoldoff(-1.0);
             run.selectLayer(TriggerSettings::ARM_2_LAYER);
             run.setCount(3);
             run.setDelay(1.0);
             run.selectLayer(TriggerSettings::ARM_1_LAYER);
             run.setDelay(-1.0);
         },
         milliseconds(3 * (1000 + 2 * 300))},
        {"timer events",
         [](RunDuration& run) {
             // Each of the four triggers waits for two timer events of 0.5 s, so 4 * 2 * 0.5 s = 4
             // s.
             run.setEventSource(TriggerSettings::EVENT_TIMER);
             run.setTimer(0.5);
             run.setEventCount(2);
             run.setCount(4);
         },
         milliseconds(4000)},
    };
    for (DurationCase const& row : cases) {
        RunDuration run;
        row.send(run);
        EXPECT_EQ(run.duration(), row.duration) << row.name;
        EXPECT_FALSE(run.waitsForOutsideEvents()) << row.name;
    }
}

// A source that waits for something outside the instrument, on any layer:
// no time bounds the run.
TEST(RunDuration, OutsideSourcesOnAnyLayerAreWaitedFor)
{
    for (auto layer : {TriggerSettings::TRIGGER_EVENT_LAYER, TriggerSettings::ARM_1_LAYER, TriggerSettings::ARM_2_LAYER}) {
        for (auto source : {TriggerSettings::EVENT_BUS, TriggerSettings::EVENT_EXTERNAL, TriggerSettings::EVENT_HOLD,
                            TriggerSettings::EVENT_INTERNAL, TriggerSettings::EVENT_MANUAL,
                            TriggerSettings::EVENT_SYNCHRONOUS}) {
            RunDuration run;
            run.selectLayer(layer);
            run.setEventSource(source);
            EXPECT_TRUE(run.waitsForOutsideEvents()) << layer << ", " << source;
            // Set on the same object, so the answer must follow the present source and not
            // remember the earlier one.
            run.setEventSource(TriggerSettings::EVENT_LINE);
            EXPECT_FALSE(run.waitsForOutsideEvents()) << layer << ", line";
        }
    }
}

} // namespace
