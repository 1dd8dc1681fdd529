#pragma once

namespace Kestrune {

// The SENSe commands that select the measurement function and set or read
// its range, resolution, integration, input, ohms, capacitance, digitizer
// and AC settings through the remote function view.
void installSenseCommands();

} // namespace Kestrune
