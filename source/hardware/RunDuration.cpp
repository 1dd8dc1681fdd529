#include "RunDuration.h"

#include <algorithm>
#include <limits>

namespace Kestrune {

namespace {

// A line cycle at the slowest line frequency, with room.
constexpr double LINE_CYCLE = 0.025;

double atLeastNone(double seconds)
{
    return std::max(seconds, 0.0);
}

} // namespace

void RunDuration::selectLayer(TriggerSettings::TRIGGER_LAYER layer)
{
    if (layer >= TriggerSettings::TRIGGER_EVENT_LAYER && layer <= TriggerSettings::ARM_2_LAYER)
        m_selected = layer;
}

void RunDuration::setEventSource(TriggerSettings::EVENT_SOURCE source)
{
    selected().source = source;
}

void RunDuration::setCount(unsigned count)
{
    selected().count = count;
}

void RunDuration::setEventCount(unsigned count)
{
    selected().eventCount = count;
}

void RunDuration::setDelay(double seconds)
{
    selected().delay = atLeastNone(seconds);
}

void RunDuration::setTimer(double seconds)
{
    selected().timer = atLeastNone(seconds);
}

void RunDuration::setHoldoff(double seconds)
{
    selected().holdoff = atLeastNone(seconds);
}

void RunDuration::setAperture(double seconds)
{
    m_aperture = atLeastNone(seconds);
}

void RunDuration::setCounterGate(double seconds)
{
    m_counterGate = atLeastNone(seconds);
}

bool RunDuration::waitsForOutsideEvents() const
{
    return std::any_of(m_layers.begin(), m_layers.end(), [](Layer const& layer) {
        return layer.source != TriggerSettings::EVENT_IMMEDIATE && layer.source != TriggerSettings::EVENT_TIMER
               && layer.source != TriggerSettings::EVENT_LINE;
    });
}

std::chrono::milliseconds RunDuration::duration() const
{
    // From the trigger layer out: each layer repeats what the one inside it
    // takes, after its own delay and events.
    double seconds = std::max(m_aperture, m_counterGate);
    for (Layer const& layer : m_layers) {
        const double event = layer.source == TriggerSettings::EVENT_TIMER  ? layer.timer
                             : layer.source == TriggerSettings::EVENT_LINE ? LINE_CYCLE
                                                                           : 0.0;
        seconds = double(layer.count) * (layer.delay + layer.holdoff + double(layer.eventCount) * event + seconds);
    }
    // Kept within what a timer's interval holds, with room for a margin.
    const double limit = double(std::numeric_limits<int>::max() / 2);
    return std::chrono::milliseconds(std::chrono::milliseconds::rep(std::min(seconds * 1000.0, limit)));
}

} // namespace Kestrune
