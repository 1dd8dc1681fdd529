#pragma once

#include "SoftkeyManager.h"

#include <QSharedPointer>

namespace Kestrune {

// Five empty keys: what the soft keys show under remote control with local
// lockout. Built on first use.
QSharedPointer<SoftkeyManager::SOFTKEY_MENU> emptyMenu();
// Four empty keys and "Go to Local" on the fifth, which reaches the remote
// manager on its thread. Built on first use.
QSharedPointer<SoftkeyManager::SOFTKEY_MENU> remoteMenu();
// Releases both menus; the main screen calls it as it goes, so that their
// items are gone before the application object.
void releaseRemoteMenus();

} // namespace Kestrune
