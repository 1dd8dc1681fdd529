/*
 * Wires one on-screen keyboard to whichever adapter is current. showItem swaps the adapter and
 * opens the keyboard, while a press through onAction first reports the keyboard's row to the
 * soft-key manager. The connections made while showing carry the typed text from the keyboard
 * through onSaveSelected to the adapter. cancel drops them again, so that a later show with
 * another adapter starts afresh.
 */
#include "SoftkeyShowKeyboardItem.h"

#include "FrontPanelEvents.h"
#include "UiEditManager.h"
#include "language/Language.h"

#include <QListWidget>

namespace Kestrune {

SoftkeyShowKeyboardItem::SoftkeyShowKeyboardItem(INTERNATIONAL_STRING label, ModelAdapterBase* adapter,
                                                 SoftkeyManager::FOCUSABLE_MENU_PROVIDER provider,
                                                 INTERNATIONAL_STRING title, int entryIndex)
    : SoftkeyPopupItem(label, adapter, provider, {}, entryIndex)
    , m_title(title)
{
    m_keyboard.initialize(language::translateToString(title));
}

void SoftkeyShowKeyboardItem::initialize()
{
    if (manager() != nullptr)
        manager()->setEntryIndex(entryIndex());
    placePopup(&m_keyboard);
    // The title is kept untranslated and translated again here, so that a language change since
    // construction shows.
    m_keyboard.initialize(language::translateToString(m_title));
}

void SoftkeyShowKeyboardItem::setKeyboardTitles(QString const& title, QString const& editorText)
{
    m_editorText = editorText;
    m_keyboard.setTitle(title);
    m_keyboard.setLineEditText(editorText);
}

void SoftkeyShowKeyboardItem::onSetSelectedString(QString const& text)
{
    m_editorText = text;
    m_keyboard.setLineEditText(text);
}

void SoftkeyShowKeyboardItem::showItem(ModelAdapterBase* adapter)
{
    // The adapter has to be in place before show, because establishConnections binds the save
    // signal to the adapter held at that moment.
    setAdapter(adapter);
    show();
}

void SoftkeyShowKeyboardItem::show()
{
    SoftkeyPopupItem::show();
    establishConnections();
    m_keyboard.setSelection(0);
    m_keyboard.show();
    m_keyboard.raise();
    m_keyboard.keyPad()->setFocus(Qt::OtherFocusReason);
}

void SoftkeyShowKeyboardItem::establishConnections()
{
    if (FrontPanelEvents* keys = FrontPanelEvents::m_pInstance)
        keepWhileShown(connect(keys, &FrontPanelEvents::selectRequested, &m_keyboard,
                               &CustomWidget::AlphaKeyBoard::onSelectRequested));
    if (adapter() != nullptr)
        keepWhileShown(connect(this, &SoftkeyShowKeyboardItem::saveSelectedString, adapter(),
                               &ModelAdapterBase::onSaveSelectedString));
    keepWhileShown(connect(this, &SoftkeyShowKeyboardItem::keyboardSoftkeySelected, &m_keyboard,
                           &CustomWidget::AlphaKeyBoard::onKeyboardSoftkeySelected));
    keepWhileShown(connect(&m_keyboard, &CustomWidget::AlphaKeyBoard::saveSelectedString, this,
                           &SoftkeyShowKeyboardItem::onSaveSelected));
}

// Closed through the edit manager's Back, not by emitting the key filter's
// own signal, which other listeners (the self test) take for a key press.
void SoftkeyShowKeyboardItem::onSaveSelected(QString const& text)
{
    // The text goes out before Back: once cancel has dropped the connections it would no longer
    // reach the adapter.
    emit saveSelectedString(text);
    UiEditManager::instance()->onBackSelected();
}

void SoftkeyShowKeyboardItem::cancel()
{
    SoftkeyPopupItem::cancel();
    dropShownConnections();
    m_keyboard.hide();
}

void SoftkeyShowKeyboardItem::onAction(KeyIndexes const& keyIndex)
{
    // A press while the keyboard is up is ignored; going on to show would connect everything a
    // second time.
    if (m_keyboard.isVisible() || manager() == nullptr)
        return;
    manager()->showFocusablePopup(withRow(keyIndex, m_keyboard.selection()));
    show();
}

} // namespace Kestrune
