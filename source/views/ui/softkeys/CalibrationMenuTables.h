#pragma once

#include "MenuTable.h"

#include <QVector>

namespace Kestrune {

// The keys of calibration adjustment: the selection list's rows, the store
// questions, the certified-stores adjustment, the go-to-step grid and its
// question, and the factory settings' rows with the model downgrade question.
extern MenuTable const CALIBRATION_ACTIVE_STORE_MENU_TABLE;
extern MenuTable const CALIBRATION_EXIT_ADJUST_MENU_TABLE;
extern MenuTable const CLEAR_CERTIFIED_STORES_MENU_TABLE;
extern MenuTable const COPY_CERTIFIED_STORES_MENU_TABLE;
extern MenuTable const CERTIFIED_STORES_ADJUSTMENT_MENU_TABLE;
extern MenuTable const GOTO_STEP_GRID_MENU_TABLE;
extern MenuTable const ADJUST_STEP_CONFIRM_MENU_TABLE;
extern MenuTable const FACTORY_MODEL_MENU_TABLE;
extern MenuTable const FACTORY_CORRECTION_MENU_TABLE;
extern MenuTable const FACTORY_COLOR_SCHEME_MENU_TABLE;
extern MenuTable const DOWNGRADE_MODEL_MENU_TABLE;

QVector<MenuTable const*> calibrationMenuTables();

QObject* calibrationMenuReceiver(MenuReceiver receiver);
QMetaObject const* calibrationMenuReceiverMetaObject(MenuReceiver receiver);

} // namespace Kestrune
