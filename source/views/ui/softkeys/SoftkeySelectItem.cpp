/*
 * Sends the key's position on its own page, with no base offset, to a receiver that may be gone by
 * the time the button is attached.
 */
#include "SoftkeySelectItem.h"

namespace Kestrune {

SoftkeySelectItem::SoftkeySelectItem(INTERNATIONAL_STRING label, QObject* receiver, char const* slot)
    : SoftkeyItemBase(label)
    , m_pReceiver(receiver)
    , m_slot(slot)
{
}

void SoftkeySelectItem::attachButton()
{
    SoftkeyItemBase::attachButton();
    if (m_pReceiver)
        keep(connectByName(this, SELECTED_ITEM_SIGNAL, m_pReceiver, m_slot.constData()));
}

void SoftkeySelectItem::onAction(KeyIndexes const& keyIndex)
{
    KeyIndexes selected = keyIndex;
    selected.setValue(keyIndex.item());
    emit selectedItem(selected);
    // A directly connected receiver has handled the choice by now.
    show();
}

} // namespace Kestrune
