#pragma once

namespace Kestrune {

// The CALibration commands and the zero queries of the native set, which
// work through the remote calibration view.
void installCalibrationCommands();

} // namespace Kestrune
