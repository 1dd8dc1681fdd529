#pragma once

#include "MenuTable.h"

namespace Kestrune {

// The keyboard's keys: "Aa" toggles the case, "Done" hands the text on.
extern MenuTable const KEYBOARD_MENU_TABLE;
// The aperture popup's Manual row: entry of the NPLC or of the time.
extern MenuTable const APERTURE_MANUAL_MENU_TABLE;

} // namespace Kestrune
