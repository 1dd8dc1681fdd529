#pragma once

namespace Kestrune {

// The RF power sensor's settings; the function exists on the 6170A only.
void installRfPowerCommands();

} // namespace Kestrune
