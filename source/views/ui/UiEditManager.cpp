#include "UiEditManager.h"

#include "EntryMessage.h"
#include "MainScreen.h"

#include <memory>

namespace Kestrune {

namespace {

std::unique_ptr<UiEditManager> s_pInstance;

} // namespace

UiEditManager* UiEditManager::instance()
{
    if (!s_pInstance)
        s_pInstance.reset(new UiEditManager);
    return s_pInstance.get();
}

void UiEditManager::onEditModeChanged(bool isBeginEdit)
{
    // Whatever ended the entry, the message of a refusal goes with it,
    // unless that refusal ended it.
    if (m_isEditEnabled && !isBeginEdit)
        EntryMessage::withdraw();
    setEditEnabled(isBeginEdit);
}

void UiEditManager::setEditEnabled(bool isEnabled)
{
    if (isEnabled == m_isEditEnabled)
        return;
    m_isEditEnabled = isEnabled;
    emit editModeChanged(isEnabled);
}

bool UiEditManager::endEdit()
{
    if (!m_isEditEnabled)
        return false;
    setEditEnabled(false);
    emit editModeChanged(false, nullptr);
    // After the editors have closed: an editor checks its text once more as
    // it loses the focus, and would put the message back.
    EntryMessage::withdraw();
    return true;
}

void UiEditManager::onBackSelected()
{
    if (endEdit())
        return;
    if (MainScreen* pScreen = MainScreen::instance())
        pScreen->onBack();
}

// The main screen runs the key's action through its own connection either
// way.
void UiEditManager::onSoftkeySelect(int softkeyIndex)
{
    if (m_isEditEnabled)
        emit softkeyPressedDuringEdit(softkeyIndex);
    endEdit();
}

void UiEditManager::onNplcEditModeSelected(KeyIndexes const&)
{
    emit editLeftItem();
}

void UiEditManager::onApertureEditModeSelected(KeyIndexes const&)
{
    emit editRightItem();
}

void UiEditManager::onEditAdjustTargetSelected(KeyIndexes const&)
{
    emit editAdjustTargetItem();
}

} // namespace Kestrune
