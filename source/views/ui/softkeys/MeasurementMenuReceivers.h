#pragma once

#include "MenuTable.h"

namespace Kestrune {

// The operations and setting adapters that the keys of the trigger, inputs
// and zero, analyze, math and limits menus send to.
QObject* measurementMenuReceiver(MenuReceiver receiver);
QMetaObject const* measurementMenuReceiverMetaObject(MenuReceiver receiver);

// The tables of those menus, for the menu walker.
QVector<MenuTable const*> measurementMenuTables();

} // namespace Kestrune
