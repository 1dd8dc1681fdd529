#pragma once

namespace Kestrune {

// The thermocouple and PRT settings of their own: thermocouple type and
// secondary reading, the PRT's R0 and the temperature units.
void installTemperatureCommands();

} // namespace Kestrune
