#pragma once

namespace Kestrune {

// The 3458A emulation's command handlers, working through the 3458A function
// view and the native views. Called once before the remote side starts.
void installEmulation3458Commands();

} // namespace Kestrune
