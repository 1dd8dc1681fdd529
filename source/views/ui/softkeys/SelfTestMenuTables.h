#pragma once

#include "MenuTable.h"

#include <QVector>

namespace Kestrune {

// The keys of the diagnostics area: the diagnostics and interface-test menus,
// the run's Abort key, the menus after a run, the failure list's pages and
// the rows of the factory-only list.
extern MenuTable const DIAGNOSTICS_MENU_TABLE;
extern MenuTable const INTERFACE_TEST_MENU_TABLE;
extern MenuTable const RUN_SELF_TEST_MENU_TABLE;
extern MenuTable const SELF_TEST_WITH_FAILURES_MENU_TABLE;
extern MenuTable const SELF_TEST_WITH_FAILURES_FACTORY_MENU_TABLE;
extern MenuTable const SELF_TEST_FACTORY_MODE_MENU_TABLE;
extern MenuTable const SELF_TEST_FAILURE_LIST_MENU_TABLE;
extern MenuTable const SELF_TEST_LIMITS_MENU_TABLE;
extern MenuTable const SELF_TEST_RUN_TO_FAIL_MENU_TABLE;
extern MenuTable const SELF_TEST_LOOPS_MENU_TABLE;
extern MenuTable const SELF_TEST_SAVE_TO_USB_MENU_TABLE;
extern MenuTable const SELF_TEST_PATHWAY_MENU_TABLE;

// The key where a menu's List Failures item is placed when it is built.
constexpr int LIST_FAILURES_KEY_AFTER_CUSTOMER_RUN = 1;
constexpr int LIST_FAILURES_KEY_AFTER_FACTORY_RUN = 2;
// The key of the Pathway item in the factory menus.
constexpr int PATHWAY_KEY = 4;

QVector<MenuTable const*> selfTestMenuTables();

QObject* selfTestMenuReceiver(MenuReceiver receiver);
QMetaObject const* selfTestMenuReceiverMetaObject(MenuReceiver receiver);

} // namespace Kestrune
