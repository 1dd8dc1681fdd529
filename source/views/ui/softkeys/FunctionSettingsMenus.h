#pragma once

#include "MenuTable.h"
#include "SoftkeyManager.h"

#include <QSharedPointer>
#include <QVector>

class QObject;
struct QMetaObject;

namespace Kestrune {

class AcSettings;
class ModelAdapterBase;

// The soft keys of each row of the functions' Measure Setup lists: pressing a
// choice sends its key position to the function's setting adapter, which
// turns it into the setting. The providers answer a row with its menu; a row
// outside the list gets the empty menu and an error.
namespace FunctionSettingsMenus {

using MENU = QSharedPointer<SoftkeyManager::SOFTKEY_MENU>;

MENU acvSettingsMenu(int row);
MENU aciSettingsMenu(int row);
MENU aciShuntSettingsMenu(int row);
MENU frequencyCounterSettingsMenu(int row);
MENU ohmsSettingsMenu(int row);
MENU digitizeSettingsMenu(int row);
MENU dciShuntSettingsMenu(int row);

// The secondary-reading types of an AC list, paged with More.
MENU acSecondaryReadingsMenu(AcSettings* pSettings, ModelAdapterBase* pAdapter);

} // namespace FunctionSettingsMenus

// The receivers of the function tables (setting adapters, shunt list).
QObject* functionMenuReceiver(MenuReceiver receiver);
QMetaObject const* functionMenuReceiverMetaObject(MenuReceiver receiver);
// The tables of the providers above, for the menu walker.
QVector<MenuTable const*> functionSettingsMenuTables();

} // namespace Kestrune
