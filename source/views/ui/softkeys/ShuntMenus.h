#pragma once

#include "MenuTable.h"
#include "SoftkeyManager.h"

#include <QSharedPointer>
#include <QVector>

namespace Kestrune {

class ShuntOperation;
class SoftkeyItemBase;

// The soft keys of the shunt screens: the catalog of stored shunts, a
// shunt's properties and, for AC shunts, its AC-DC difference points. Each
// provider answers every row of its screen with the same menu, built once.
namespace ShuntMenus {

using MENU = QSharedPointer<SoftkeyManager::SOFTKEY_MENU>;
using ITEM = QSharedPointer<SoftkeyItemBase>;

MENU dciSelectShuntMenu(int row);
MENU aciSelectShuntMenu(int row);
MENU dciEditShuntMenu(int row);
// Without Save changes while the basic shunt is highlighted.
MENU aciEditShuntMenu(int row);
MENU aciEditAcDcDifferencePointMenu(int row);
MENU aciShuntEditPointMenu(int row);
MENU aciShuntSavePointMenu(int row);

ITEM sortShuntsItemFactory();
ITEM deleteShuntItemFactory(ShuntOperation* pOperation);
ITEM manageShuntsItemFactory(ShuntOperation* pOperation);
ITEM saveAsNewItemFactory();
ITEM saveChangesItemFactory();
ITEM editAcDcDifferencePointsFactory();

} // namespace ShuntMenus

// The shunt tables, for the menu walker.
QVector<MenuTable const*> shuntMenuTables();

} // namespace Kestrune
