#pragma once

#include "remote_function.h"

struct strParam;

namespace Kestrune {

// CONFigure with its four forms, and CONFigure?.
void installConfigureCommands();

} // namespace Kestrune

namespace Parser {

// The CONFigure form of the function applied to a MEASure query's
// parameters: the function selected with its range and resolution.
short reconfigure(strParam* params, REMOTE_FUNCTION function);

} // namespace Parser
