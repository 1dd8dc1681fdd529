#pragma once

namespace Kestrune {

// The SYSTem handlers of the native command set that reach the global view
// (line frequency, date and time, time stamping, temperatures, modification
// level), the fast preset and the self test query.
void installSystemCommands();

} // namespace Kestrune
