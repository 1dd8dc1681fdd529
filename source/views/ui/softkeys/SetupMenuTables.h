#pragma once

#include "MenuTable.h"

#include <QVector>

namespace Kestrune {

// The choice keys of the instrument setup lists, one table per row that has
// choices. A key's position is the value of the setting it chooses.
extern MenuTable const LINE_FREQUENCY_MENU_TABLE;
extern MenuTable const EXT_REF_CLOCK_MENU_TABLE;
extern MenuTable const EMULATION_MENU_TABLE;
extern MenuTable const ACTIVE_PORT_MENU_TABLE;
extern MenuTable const ETHERNET_DHCP_MENU_TABLE;
extern MenuTable const ETHERNET_INTERFACE_MENU_TABLE;
extern MenuTable const ETHERNET_EOL_MENU_TABLE;
extern MenuTable const DATE_FORMAT_MENU_TABLE;
extern MenuTable const AM_PM_MENU_TABLE;
extern MenuTable const TIME_FORMAT_MENU_TABLE;

QVector<MenuTable const*> setupMenuTables();

// The setup lists that receive the choice keys.
QObject* setupMenuReceiver(MenuReceiver receiver);
QMetaObject const* setupMenuReceiverMetaObject(MenuReceiver receiver);

} // namespace Kestrune
