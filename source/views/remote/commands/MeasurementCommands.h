#pragma once

namespace Kestrune {

// ABORt, INITiate, FETCh?, READ?, TALK?, FNOW? and the MEASure queries.
void installMeasurementCommands();

} // namespace Kestrune
