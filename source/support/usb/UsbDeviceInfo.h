#pragma once

#include "QueuedType.h"

#include <QMetaType>

#include <array>
#include <cstdint>
#include <string>

namespace Quarl::usb {

// A USB device that arrived or left, as the hot-plug watcher reports it.
struct UsbDeviceInfo
{
    static constexpr std::size_t MAXIMUM_PORT_NUMBERS = 8;

    // The bus number, a hyphen and the port numbers joined by full stops, as
    // sysfs names the device (1-1.2).
    std::string portPath;
    // The "/dev/" path of the stick's partition or disk; empty when none.
    std::string deviceNode;
    uint8_t portNumberCount = 0;
    std::array<uint8_t, MAXIMUM_PORT_NUMBERS> portNumbers{};
    uint8_t busNumber = 0;
};

} // namespace Quarl::usb

KESTRUNE_DECLARE_QUEUED_TYPE(Quarl::usb::UsbDeviceInfo)
