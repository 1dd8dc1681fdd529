#pragma once

#include "CommandAction.h"
#include "RemoteHelpers.h"

namespace Kestrune {

// Selects the instrument-setup or the math sub-function. Adjustment already
// runs inside instrument setup: asking for it there changes nothing.
class RemoteSubFunctionAction : public CommandAction
{
public:
    explicit RemoteSubFunctionAction(REMOTE_FUNCTION function)
        : m_function(function)
    {
    }
    MRESULT execute() override;

private:
    REMOTE_FUNCTION m_function;
};

} // namespace Kestrune
