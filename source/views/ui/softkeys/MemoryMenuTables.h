#pragma once

#include "MenuTable.h"

#include <QVector>

namespace Kestrune {

// The keys of the memory setup area: Memory Setup, Manage Records with its
// Copy and Delete menus, and the two delete questions.
extern MenuTable const MEMORY_SETUP_MENU_TABLE;
extern MenuTable const MANAGE_RECORDS_MENU_TABLE;
extern MenuTable const COPY_RECORDS_MENU_TABLE;
extern MenuTable const DELETE_RECORDS_MENU_TABLE;
extern MenuTable const DELETE_RECORD_CONFIRM_MENU_TABLE;
extern MenuTable const DELETE_ALL_RECORDS_CONFIRM_MENU_TABLE;

// Keys of Memory Setup that open lists; the menu manager places them.
constexpr int STORE_RESULTS_TO_KEY = 2;
constexpr int MANAGE_RECORDS_KEY = 4;

QVector<MenuTable const*> memoryMenuTables();

QObject* memoryMenuReceiver(MenuReceiver receiver);
QMetaObject const* memoryMenuReceiverMetaObject(MenuReceiver receiver);

} // namespace Kestrune
