#pragma once

namespace Kestrune {

// The TRIGger and ARM:LAYer# subtrees and the continuous and epoch
// initiation commands of the native set, working through the remote
// trigger view. Called once before the remote side starts.
void installTriggerCommands();

} // namespace Kestrune
