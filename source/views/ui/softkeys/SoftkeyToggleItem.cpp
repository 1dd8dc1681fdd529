/*
 * Ties a key to a receiver through signal and slot names kept as strings. The press is connected
 * at construction, the caption signal in attachButton. A caption that arrives goes to the button
 * and into m_caption, which the next attachButton shows first.
 */
#include "SoftkeyToggleItem.h"

#include "widgets/SoftkeyButton.h"

namespace Kestrune {

SoftkeyToggleItem::SoftkeyToggleItem(INTERNATIONAL_STRING label, QObject* receiver, char const* slot,
                                     char const* captionSignal, INTERNATIONAL_STRING caption)
    : SoftkeyItemBase(label)
    , m_pReceiver(receiver)
    , m_slot(slot)
    , m_captionSignal(captionSignal)
    , m_caption(caption)
{
    // The press reaches the receiver for the item's whole life: only a shown
    // key is ever pressed.
    connectByName(this, SELECTED_ITEM_SIGNAL, m_pReceiver, m_slot.constData());
}

void SoftkeyToggleItem::attachButton()
{
    SoftkeyItemBase::attachButton();
    // The QPointer turns null when the receiver is destroyed; the key then shows the last caption
    // received.
    if (m_pReceiver && button() != nullptr) {
        keep(connectByName(m_pReceiver, m_captionSignal.constData(), button(),
                           "1onValueTextChanged(const INTERNATIONAL_STRING)"));
        keep(connectByName(m_pReceiver, m_captionSignal.constData(), this, "1onCaptionChanged(const INTERNATIONAL_STRING)"));
    }
    if (button() != nullptr)
        button()->onValueTextChanged(m_caption);
    emit buttonAttached();
}

void SoftkeyToggleItem::detachButton()
{
    SoftkeyItemBase::detachButton();
    if (button() != nullptr)
        button()->onValueTextChanged(STR_NULL);
    // The button is let go last; any earlier, the check above would skip the clearing and leave
    // the old caption on it.
    setButton(nullptr);
}

void SoftkeyToggleItem::onCaptionChanged(INTERNATIONAL_STRING caption)
{
    if (button() != nullptr)
        button()->onValueTextChanged(caption);
    m_caption = caption;
}

void SoftkeyToggleItem::onAction(KeyIndexes const& keyIndex)
{
    emit selectedItem(keyIndex);
}

void SoftkeyToggleItem::onLanguageChanged()
{
    onTranslate();
}

} // namespace Kestrune
