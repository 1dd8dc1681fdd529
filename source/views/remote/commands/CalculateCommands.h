#pragma once

namespace Kestrune {

// The CALCulate handlers of the native command set: math factors and units,
// averaging, primary limits and running statistics.
void installCalculateCommands();

} // namespace Kestrune
