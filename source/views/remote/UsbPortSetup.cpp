/*
 * Supplies the identity the USB port presents and the function that starts its task.
 * registerWithHub hands startUsbTask to the remote hub; each start builds the identity from the
 * settings and Capabilities, then launches the task.
 */
#include "UsbPortSetup.h"

#include "remmain.h"
#include "setup/Capabilities.h"
#include "setup/SettingsFile.h"

namespace Kestrune {

namespace {

// An id outside 1..0xFFFF or not a number reads as 0 (no id).
std::uint16_t usbId(QString const& key)
{
    bool isNumber = false;
    // Base 0 follows the prefix: "0x10" gives 16, "10" gives 10.
    const uint value = SettingsFile::readText(key).trimmed().toUInt(&isNumber, 0);
    // The range is tested before the cast, which would turn 0x10001 into 1.
    return isNumber && value <= 0xFFFF ? static_cast<std::uint16_t>(value) : 0;
}

void startUsbTask()
{
    usb::USBportRem.setIdentity(UsbPortSetup::identityFromSettings());
    usb::USBTMCinitTask();
}

} // namespace

const QString UsbPortSetup::VENDOR_ID_KEY = QStringLiteral("usbVendorId");
const QString UsbPortSetup::PRODUCT_ID_KEY = QStringLiteral("usbProductId");

usb::Identity UsbPortSetup::identityFromSettings()
{
    usb::Identity identity;
    identity.vendorId = usbId(VENDOR_ID_KEY);
    identity.productId = usbId(PRODUCT_ID_KEY);
    if (Capabilities const* pCapabilities = Capabilities::m_pInstance) {
        identity.product = pCapabilities->modelNumberAsString().toStdString();
        identity.serialNumber = pCapabilities->serialNumber().toStdString();
    }
    return identity;
}

void UsbPortSetup::registerWithHub()
{
    REMsetPortTaskStarter(REMPORT_USBTMC, startUsbTask);
}

} // namespace Kestrune
