#pragma once

namespace Kestrune {

// The 4470A emulation's commands that work through the remote views: the
// function selections with their options, *IDN?, *RST, math, limits,
// statistics, triggering, reading blocks and the reading queries. Called
// once before the remote side starts.
void installEmulation4470Commands();

} // namespace Kestrune
