#pragma once

#include "QueuedType.h"

#include <QMetaType>

namespace Kestrune {

// The triggers a remote sender asks of the function manager.
struct RemoteTrigger {
    enum REMOTE_TRIGGER {
        IMMEDIATE_MEASUREMENTS = 0,
        READING = 1,
        RF_POWER_READING = 2,
        SYN_READING = 3,
        GROUP_EXECUTE_TRIGGER = 4,
        ABORT = 5,
        IMMEDIATE_OVERRIDE = 6,
        SIGNAL_OVERRIDE = 7,
    };

    // data: the expected reading count, or the trigger layer of an override.
    class TRIGGER_EVENT
    {
    public:
        TRIGGER_EVENT() = default;
        TRIGGER_EVENT(REMOTE_TRIGGER event, unsigned data)
            : m_event(event)
            , m_data(data)
        {
        }

        REMOTE_TRIGGER event() const { return m_event; }
        unsigned data() const { return m_data; }

    private:
        REMOTE_TRIGGER m_event = ABORT;
        unsigned m_data = 0;
    };
};

} // namespace Kestrune

KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::RemoteTrigger::REMOTE_TRIGGER)
KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::RemoteTrigger::TRIGGER_EVENT)
