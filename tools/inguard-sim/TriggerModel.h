#pragma once

#include <QtGlobal>

#include <array>

namespace Kestrune::simulation {

// The inguard's three-layer trigger model as its commands set it up: arm 2
// around arm 1 around the trigger layer, each with its event source and
// count. It decides whether the next reading may be taken: readings flow
// while the model is initiated (continuously, or once by an immediate
// trigger) and every layer that waits for an event (manual, bus, external,
// synchronous, hold) has had its event count of events. Not thread-safe:
// its owner locks.
class TriggerModel
{
public:
    enum LAYER { TRIGGER_LAYER = 0, ARM_1 = 1, ARM_2 = 2 };

    // TRIGGER_EVENT_SOURCE bits.
    enum SOURCE : quint32 {
        HOLD = 0,
        MANUAL = 1,
        BUS = 2,
        TIMER = 4,
        LINE = 8,
        INTERNAL = 16,
        IMMEDIATE = 32,
    };

    // LIVE_TRIGGER codes the model answers.
    enum LIVE_CODE : quint32 {
        TRIGGER_KEY = 1,
        RUN_STOP = 2,
        BUS_TRIGGER = 3,
        INITIATE = 4,
        CONTINUOUS_ON = 5,
        CONTINUOUS_OFF = 6,
        ABORT = 7,
        SIGNAL_OVERRIDE_TRIGGER = 8,
        IMMEDIATE_OVERRIDE_ARM_2 = 13,
        READING = 15,
    };

    void selectLayer(quint32 layer);
    void setEventSource(quint32 source);
    void setCount(quint32 count);
    void setEventCount(quint32 count);
    void setContinuous(bool isContinuous);
    // A repeating model runs its cycles by itself while continuous;
    // otherwise (digitizing) each cycle needs its own start: the trigger
    // key, an initiation or a reading request.
    void setRepeating(bool isRepeating) { m_isRepeating = isRepeating; }

    // A settings list ended: a continuous repeating model starts a fresh
    // cycle, any other waits for its start.
    void restart();
    // A live trigger event.
    void onLiveTrigger(quint32 code);

    bool isReadingAllowed() const;
    // Counts one reading taken; true when it completed the cycle.
    bool takeReading();
    // True once per cycle, for its first reading.
    bool isCycleStart() const { return m_isCycleStart; }

private:
    struct LAYER_SETTINGS
    {
        quint32 source = IMMEDIATE;
        quint32 count = 1;
        quint32 eventCount = 1;
    };

    static bool isAutomatic(quint32 source);
    // The innermost layer that waits for events, or -1.
    int waitingLayer() const;
    // Readings that one event at `layer` lets through.
    quint64 readingsPerEvent(int layer) const;
    quint64 readingsPerCycle() const;
    void startCycle();
    void grantEvent(int layer);

    std::array<LAYER_SETTINGS, 3> m_layers{};
    quint32 m_selectedLayer = TRIGGER_LAYER;
    bool m_isContinuous = true;
    bool m_isRepeating = true;
    bool m_isInitiated = true;
    bool m_isCycleStart = true;
    quint64 m_cycleLeft = 1;
    quint64 m_granted = 0;
    // Events the waiting layer has had towards its event count.
    quint32 m_events = 0;
};

} // namespace Kestrune::simulation
