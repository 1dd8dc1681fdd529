#include "FirmwareSplash.h"

#include "UiManager.h"

namespace Kestrune::FirmwareSplash {

namespace {

template <class Call>
void onUi(Call const& call)
{
    if (UiManager* pUi = UiManager::m_pInstance)
        QMetaObject::invokeMethod(pUi, [pUi, call] { call(pUi); }, Qt::QueuedConnection);
}

} // namespace

void showUpdating()
{
    onUi([](UiManager* pUi) { pUi->onUpdateFirmware(); });
}

void showProgress(quint8 percent)
{
    onUi([percent](UiManager* pUi) { pUi->onShowFirmwareUpdatingProgress(percent); });
}

void showFinished()
{
    onUi([](UiManager* pUi) { pUi->onFinishedUpdatingFirmware(); });
}

void showError()
{
    onUi([](UiManager* pUi) { pUi->onErrorUpdatingFirmware(); });
}

} // namespace Kestrune::FirmwareSplash
