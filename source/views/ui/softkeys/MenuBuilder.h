#pragma once

#include "SoftkeyManager.h"

#include <QSharedPointer>

namespace Kestrune {

class SoftkeyItemBase;

// Assembles one fixed menu of up to five keys from items the caller makes;
// entries beyond the fifth are dropped.
class MenuBuilder
{
public:
    using SOFTKEY_MENU = SoftkeyManager::SOFTKEY_MENU;

    MenuBuilder() = default;
    MenuBuilder(MenuBuilder const&) = delete;
    MenuBuilder& operator=(MenuBuilder const&) = delete;

    void conditionallyCreateMenu();
    void addMenu();
    void addMenu(QSharedPointer<SoftkeyItemBase> const& item);
    void addMenu(QSharedPointer<SoftkeyItemBase> const& item, QSharedPointer<SOFTKEY_MENU> const& subMenu);
    // Hands the built menu over; null when nothing was added.
    QSharedPointer<SOFTKEY_MENU> menu();
    // Forgets the menu handed over, so the next one can be built.
    void reset() { m_pMenu = nullptr; }

private:
    void append(SoftkeyManager::MENU_ITEM const& entry);

    QSharedPointer<SOFTKEY_MENU> m_pMenu;
};

} // namespace Kestrune
