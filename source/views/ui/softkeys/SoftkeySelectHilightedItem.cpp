/*
 * Announces the pressed choice by its index in the whole list and leaves the highlight to the
 * receiver. The connections run both ways and are made by signature, so any QObject with a
 * matching slot and signal can serve.
 */
#include "SoftkeySelectHilightedItem.h"

#include "widgets/SoftkeyButton.h"

namespace Kestrune {

SoftkeySelectHilightedItem::SoftkeySelectHilightedItem(INTERNATIONAL_STRING label, QObject* receiver,
                                                       char const* slot, bool isHilightable)
    : SoftkeySelectHilightedItem(label, 0, receiver, slot, isHilightable)
{
}

SoftkeySelectHilightedItem::SoftkeySelectHilightedItem(INTERNATIONAL_STRING label, int baseOffset,
                                                       QObject* receiver, char const* slot, bool isHilightable)
    : SoftkeyItemBase(label)
    , m_pReceiver(receiver)
    , m_slot(slot)
    , m_baseOffset(baseOffset)
    , m_isHilightable(isHilightable)
{
}

void SoftkeySelectHilightedItem::setupSoftButton(CustomWidget::SoftkeyButton* button, SoftkeyManager* manager)
{
    SoftkeyItemBase::setupSoftButton(button, manager);
    button->setHilightable(m_isHilightable);
}

void SoftkeySelectHilightedItem::attachButton()
{
    SoftkeyItemBase::attachButton();
    // A receiver destroyed earlier reads as null through the QPointer, and the key then stays
    // unconnected.
    if (!m_pReceiver)
        return;
    keep(connectByName(this, SELECTED_ITEM_SIGNAL, m_pReceiver, m_slot.constData()));
    if (manager() != nullptr) {
        // The leading 1 is the mark Qt's SLOT macro puts before a slot's signature.
        keep(connectByName(m_pReceiver, SELECTION_CHANGED_SIGNAL, manager(),
                           "1onSelectionChanged(const Kestrune::KeyIndexes&)"));
    }
}

void SoftkeySelectHilightedItem::onAction(KeyIndexes const& keyIndex)
{
    KeyIndexes selected = keyIndex;
    // Base offset 5 and item 3 give the value 8; the other indexes pass through unchanged.
    selected.setValue(m_baseOffset + keyIndex.item());
    emit selectedItem(selected);
}

} // namespace Kestrune
