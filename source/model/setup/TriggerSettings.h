#pragma once

#include "MResult.h"
#include "language/InternationalString.h"

#include <QObject>
#include <QString>

#include <cstdint>

namespace Kestrune {

class FunctionManager;
class TriggerSetupOperation;

// One layer of the trigger model (arm 2, arm 1 or the trigger event layer):
// where its events come from, what it counts, its timer, delay and holdoff.
// Every accepted change names the layer first, so that the value that
// follows reaches the right layer at the inguard.
class TriggerSettings : public QObject
{
    Q_OBJECT
public:
    enum TRIGGER_LAYER { TRIGGER_EVENT_LAYER = 0, ARM_1_LAYER = 1, ARM_2_LAYER = 2 };
    Q_ENUM(TRIGGER_LAYER)

    enum EVENT_SOURCE {
        EVENT_BUS = 0,
        EVENT_EXTERNAL = 1,
        EVENT_HOLD = 2,
        EVENT_IMMEDIATE = 3,
        EVENT_INTERNAL = 4,
        EVENT_LINE = 5,
        EVENT_MANUAL = 6,
        EVENT_SYNCHRONOUS = 7,
        EVENT_TIMER = 8,
    };
    Q_ENUM(EVENT_SOURCE)

    enum TRIGGER_DELAY { DELAY_AUTO = 0, DELAY_MANUAL = 1 };
    Q_ENUM(TRIGGER_DELAY)

    enum TRIGGER_HOLDOFF { HOLDOFF_AUTO = 0, HOLDOFF_MANUAL = 1 };
    Q_ENUM(TRIGGER_HOLDOFF)

    static constexpr unsigned MIN_COUNT = 1;
    static constexpr unsigned MAX_COUNT = 10000000;
    static constexpr double MAX_PERIOD = 4000000.001;
    static constexpr double MIN_TIMER = 2e-8;
    static constexpr double MAX_HOLDOFF = 100.0;
    // What an automatic delay or holdoff travels as.
    static constexpr double AUTOMATIC = -1.0;

    TriggerSettings(TriggerSetupOperation* pOwner, EVENT_SOURCE source, TRIGGER_LAYER layer);

    void setPowerCycleDefaults();

    EVENT_SOURCE eventSource() const { return m_eventSource; }
    int eventSourceAsIndex() const { return m_eventSource; }
    TRIGGER_LAYER triggerLayer() const { return m_layer; }
    unsigned measurementCount() const { return m_measurementCount; }
    unsigned eventCount() const { return m_eventCount; }
    double timer() const { return m_timer; }
    double delay() const { return m_delay; }
    TRIGGER_DELAY delayType() const { return m_delayType; }
    int delayTypeAsIndex() const { return m_delayType; }
    TRIGGER_HOLDOFF triggerAutoHoldoff() const { return m_holdoffType; }
    bool isTriggerAutoHoldoffEnabled() const { return m_holdoffType == HOLDOFF_AUTO; }
    int triggerAutoHoldoffAsIndex() const { return m_holdoffType; }
    double triggerEventHoldoff() const { return m_holdoff; }
    // The delay and holdoff as they travel: -1.0 while automatic.
    double delayAsSent() const;
    double holdoffAsSent() const;

    MRESULT setEventSource(EVENT_SOURCE source);
    MRESULT setMeasurementCount(unsigned int count);
    MRESULT setEventCount(unsigned int count);
    MRESULT setTimer(double seconds);
    MRESULT setDelay(double seconds);
    MRESULT setDirectEntryOnlyDelay(double seconds);
    MRESULT setDelayType(TRIGGER_DELAY type);
    MRESULT setTriggerAutoHoldoff(TRIGGER_HOLDOFF type);
    MRESULT setTriggerEventHoldoff(double seconds);

    // Emits every value of this layer as the inguard needs it after a reset;
    // only the trigger event layer sends its holdoff.
    void emitHardwareSettings();

    static INTERNATIONAL_STRING convertToStringEnum(EVENT_SOURCE source);
    static QString eventAsCompactString(EVENT_SOURCE source);
    static INTERNATIONAL_STRING convertToStringEnum(TRIGGER_DELAY type);
    static QString triggerDelayAsformattedString(double seconds);
    // The step a timer, delay or holdoff value is cut to.
    static double timerAndDelayResolution(double seconds);

signals:
    void eventSourceChanged(Kestrune::TriggerSettings::EVENT_SOURCE events);
    void eventMenuItemSelected(int index);
    void triggerLayerChanged(Kestrune::TriggerSettings::TRIGGER_LAYER layer);
    void countChanged(unsigned int count);
    void eventCountChanged(unsigned int count);
    void timerChanged(double const& timer);
    void delayChanged(double const& delay);
    void delayTypeChanged(int index);
    void holdoffTypeChanged(int index);
    void triggerHoldoffValueChanged(double const& holdoff);
    void setActiveIndex(int index);

private:
    template <class Emit>
    MRESULT sendToLayer(Emit emitValue);
    // MR_OK when the count may be stored.
    static MRESULT countRefusal(unsigned stored, unsigned count);
    static double clampAndRound(double seconds);

    FunctionManager* m_pFunctionManager;
    TriggerSetupOperation* m_pOwner;
    EVENT_SOURCE m_eventSource;
    TRIGGER_LAYER m_layer;
    unsigned m_measurementCount = MIN_COUNT;
    unsigned m_eventCount = MIN_COUNT;
    double m_timer = 2e-7;
    double m_delay = 0.0;
    TRIGGER_DELAY m_delayType = DELAY_AUTO;
    TRIGGER_HOLDOFF m_holdoffType = HOLDOFF_AUTO;
    double m_holdoff = 0.0;
};

} // namespace Kestrune
