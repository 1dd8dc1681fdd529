#pragma once

#include "setup/TriggerSettings.h"

#include <array>
#include <chrono>

namespace Kestrune {

// The trigger layers as the inguard was sent them, and what one reading
// measures for: how long a run of readings may take, and whether it waits
// for an event from outside (a bus, external, held, manual or level
// trigger), which no time bounds.
class RunDuration
{
public:
    // The layer the values sent after it are for.
    void selectLayer(TriggerSettings::TRIGGER_LAYER layer);
    void setEventSource(TriggerSettings::EVENT_SOURCE source);
    void setCount(unsigned count);
    void setEventCount(unsigned count);
    // Delays and holdoff as sent: negative while automatic, which counts as
    // none here.
    void setDelay(double seconds);
    void setTimer(double seconds);
    void setHoldoff(double seconds);
    void setAperture(double seconds);
    void setCounterGate(double seconds);

    bool waitsForOutsideEvents() const;
    // Every layer's counts, delays and timers around each reading's
    // aperture or gate.
    std::chrono::milliseconds duration() const;

private:
    struct Layer
    {
        TriggerSettings::EVENT_SOURCE source = TriggerSettings::EVENT_IMMEDIATE;
        unsigned count = 1;
        unsigned eventCount = 1;
        double delay = 0.0;
        double timer = 0.0;
        double holdoff = 0.0;
    };
    Layer& selected() { return m_layers[std::size_t(m_selected)]; }

    std::array<Layer, 3> m_layers{};
    TriggerSettings::TRIGGER_LAYER m_selected = TriggerSettings::TRIGGER_EVENT_LAYER;
    double m_aperture = 0.0;
    double m_counterGate = 0.0;
};

} // namespace Kestrune
