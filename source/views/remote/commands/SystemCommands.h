#pragma once

namespace Kestrune {

// The SYSTem handlers of the native command set that reach the global view
// (line frequency, date and time, time stamping, temperatures, modification
// level) and the fast preset.
void installSystemCommands();

} // namespace Kestrune
