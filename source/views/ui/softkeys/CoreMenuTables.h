#pragma once

#include "MenuTable.h"

namespace Kestrune {

// Five empty keys: popups that need no soft keys, and remote control with
// local lockout.
extern MenuTable const EMPTY_MENU_TABLE;
// Four empty keys and "Go to Local" to the remote manager.
extern MenuTable const REMOTE_MENU_TABLE;

} // namespace Kestrune
