/*
 * Relays a press as showMoreMenu with the list length given at construction; attachButton ties
 * that signal to the manager.
 */
#include "SoftkeyShowMenuItem.h"

#include "widgets/SoftkeyButton.h"

namespace Kestrune {

SoftkeyShowMenuItem::SoftkeyShowMenuItem(INTERNATIONAL_STRING label, int listCount)
    : SoftkeyItemBase(label)
    , m_listCount(listCount)
{
}

void SoftkeyShowMenuItem::setupSoftButton(CustomWidget::SoftkeyButton* button, SoftkeyManager* manager)
{
    SoftkeyItemBase::setupSoftButton(button, manager);
    button->setHilightable(false);
}

void SoftkeyShowMenuItem::attachButton()
{
    SoftkeyItemBase::attachButton();
    // Without a manager there is nothing to connect to, and a press then turns no page through
    // this key.
    if (manager() != nullptr)
        keep(connect(this, &SoftkeyItemBase::showMoreMenu, manager(), &SoftkeyManager::onMoreMenu));
}

void SoftkeyShowMenuItem::onAction(KeyIndexes const& keyIndex)
{
    emit showMoreMenu(keyIndex, m_listCount);
}

} // namespace Kestrune
