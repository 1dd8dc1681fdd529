#pragma once

#include <QtGlobal>

namespace Kestrune::FirmwareSplash {

// The start-up splash's messages about a firmware load, invoked queued on
// the UI manager from the I/O thread; nothing happens without a UI manager.
void showUpdating();
void showProgress(quint8 percent);
void showFinished();
void showError();

} // namespace Kestrune::FirmwareSplash
