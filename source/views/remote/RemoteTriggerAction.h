#pragma once

#include "CommandAction.h"
#include "RemoteTrigger.h"

namespace Kestrune {

// A remote trigger request: the function manager runs the trigger event and
// the trigger acknowledgement completes the sender's wait.
class RemoteTriggerAction : public CommandAction, public RemoteTrigger
{
public:
    RemoteTriggerAction(REMOTE_TRIGGER event, unsigned int data)
        : m_event(event, data)
    {
    }

    MRESULT execute() override;
    TRIGGER_EVENT const& event() const { return m_event; }

private:
    TRIGGER_EVENT m_event;
};

} // namespace Kestrune
