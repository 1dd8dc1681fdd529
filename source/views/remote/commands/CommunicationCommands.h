#pragma once

namespace Kestrune {

// The SYSTem:COMMunicate handlers (remote port, GPIB address, LAN settings)
// and the FORMat handlers (reading format, byte order, scale) of the native
// command set.
void installCommunicationCommands();

} // namespace Kestrune
