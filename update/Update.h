#pragma once

#include "System.h"

namespace Quarl::update {

// One whole run of the updater, from the command line to the reboot or the
// restart of the main program; returns the exit status.
int runUpdate(int argc, char** argv, System& system, Limits const& limits);

} // namespace Quarl::update
