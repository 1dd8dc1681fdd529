#pragma once

#include "UsbTmc.h"

#include <QString>

namespace Kestrune {

// The USB port's identity and its start from the remote hub. The vendor and
// product ids are settings of the settings file (decimal or 0x-hexadecimal);
// without both the port stays off. The product and serial number strings are
// the instrument's model and serial number.
class UsbPortSetup
{
public:
    static const QString VENDOR_ID_KEY;
    static const QString PRODUCT_ID_KEY;

    static usb::Identity identityFromSettings();
    // Registers the USB task with the hub; each start reads the identity
    // afresh, so a changed setting applies on the next change to USB.
    static void registerWithHub();
};

} // namespace Kestrune
