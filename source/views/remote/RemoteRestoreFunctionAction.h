#pragma once

#include "CommandAction.h"

namespace Kestrune {

// Queued by the main screen as the instrument enters remote control: while
// still in remote, it returns to the last ordinary measurement function.
class RemoteRestoreFunctionAction : public CommandAction
{
public:
    MRESULT execute() override;
};

} // namespace Kestrune
