// The calibration adjustment area of the menu manager.

#include "MenuManager.h"

#include "CoreMenuTables.h"
#include "MenuBuilder.h"
#include "SoftkeyShowCatalogItem.h"
#include "setup/GlobalSetupAdapters.h"
#include "setup/GlobalSetupOperation.h"

namespace Kestrune {

// Under the calibration summary: key 5 asks for the passcode.
MenuManager::MENU MenuManager::calibrationAdjustmentMenu(int)
{
    MenuManager* manager = instance();
    if (manager == nullptr)
        return nullptr;
    if (manager->m_pCalibrationAdjustmentMenu)
        return manager->m_pCalibrationAdjustmentMenu;
    GlobalSetupOperation* pSetup = GlobalSetupOperation::instance();
    if (pSetup == nullptr)
        return manager->menu(EMPTY_MENU_TABLE);
    AdjustPasscodeAdapter* pPasscode = pSetup->adjustPasscodeModel();
    auto passcode = QSharedPointer<SoftkeyShowCatalogItem>::create(
        STR_SK_ENTER_PASSCODE_KEY, pPasscode, -1, &emptySoftkeyMenu,
        QVector<INTERNATIONAL_STRING>{STR_INSTRUMENT_SETUP, STR_CALIBRATION_ADJUST, STR_ENTER_PASSCODE}, -1);
    connect(passcode.data(), &SoftkeyItemBase::selectedItem, pPasscode, &AdjustPasscodeAdapter::onSelectedItem);
    MenuBuilder builder;
    for (int i = 0; i < 4; ++i)
        builder.addMenu();
    builder.addMenu(passcode);
    manager->m_pCalibrationAdjustmentMenu = builder.menu();
    return manager->m_pCalibrationAdjustmentMenu;
}

} // namespace Kestrune
