#pragma once

#include "CommandAction.h"

namespace Kestrune {

// Queued by the main screen as the instrument enters remote control: while
// still in remote, it returns to the last ordinary measurement function. The
// remote views send it too, after a look into instrument setup.
class RemoteRestoreFunctionAction : public CommandAction
{
public:
    MRESULT execute() override;
};

} // namespace Kestrune
