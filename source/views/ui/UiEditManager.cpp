#include "UiEditManager.h"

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
    m_isEditEnabled = isBeginEdit;
}

} // namespace Kestrune
