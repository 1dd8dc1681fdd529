#pragma once

namespace Kestrune {

// The frequency and period counter's settings: FREQuency and PERiod name the
// same counter, so both nodes share every handler.
void installCounterCommands();

} // namespace Kestrune
