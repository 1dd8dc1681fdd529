#pragma once

namespace Kestrune {

// The ROUTe, DISPlay and MEMory handlers of the native command set and the
// DUMMY? query.
void installRouteDisplayCommands();

} // namespace Kestrune
