/*
 * Adds the page's base offset to the key's position when pressed, and leaves closing the list to
 * the connection attachButton makes from done to the main screen.
 */
#include "SoftkeyPicklistItem.h"

#include "MainScreen.h"
#include "widgets/SoftkeyButton.h"

namespace Kestrune {

SoftkeyPicklistItem::SoftkeyPicklistItem(INTERNATIONAL_STRING label, int baseOffset)
    : SoftkeyItemBase(label)
    , m_baseOffset(baseOffset)
{
}

void SoftkeyPicklistItem::setupSoftButton(CustomWidget::SoftkeyButton* button, SoftkeyManager* manager)
{
    button->setHilightable(true);
    SoftkeyItemBase::setupSoftButton(button, manager);
}

void SoftkeyPicklistItem::attachButton()
{
    SoftkeyItemBase::attachButton();
    if (MainScreen* pScreen = MainScreen::instance())
        keep(connect(this, &SoftkeyItemBase::done, pScreen, &MainScreen::onBack));
}

void SoftkeyPicklistItem::onAction(KeyIndexes const& keyIndex)
{
    // With a base offset of 5, item 2 sends 7.
    emit valueChanged(m_baseOffset + keyIndex.item());
    emit done();
}

} // namespace Kestrune
