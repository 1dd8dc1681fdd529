/*
 * Posts firmware-load messages to the UI manager by slot name, so the caller does not wait for the
 * display; names and argument types must match the slots, since they are looked up at run time.
 */
#include "FirmwareSplash.h"

#include "ViewHooks.h"

namespace Kestrune::FirmwareSplash {

namespace {

template <class... Args>
void onUi(char const* slot, Args... args)
{
    if (QObject* pUi = ViewHooks::instance(ViewHooks::UI_MANAGER))
        QMetaObject::invokeMethod(pUi, slot, Qt::QueuedConnection, args...);
}

} // namespace

void showUpdating()
{
    onUi("onUpdateFirmware");
}

void showProgress(quint8 percent)
{
    onUi("onShowFirmwareUpdatingProgress", Q_ARG(uchar, percent));
}

void showFinished()
{
    onUi("onFinishedUpdatingFirmware");
}

void showError()
{
    onUi("onErrorUpdatingFirmware");
}

} // namespace Kestrune::FirmwareSplash
