#pragma once

#include "usb/UsbDevice.h"

#include <string>
#include <vector>

namespace Testing {

// Stands in for mount(2): mounts are recorded and succeed unless refused, so
// the instrument's "/mnt" is simply that folder of the temporary root.
struct RecordingMountLayer : Quarl::usb::MountLayer
{
    bool mount(std::string const& device, std::string const& directory, std::string const& type) override
    {
        mounts.push_back(device + " " + directory + " " + type);
        return !isRefusing;
    }
    bool unmount(std::string const& directory) override
    {
        unmounts.push_back(directory);
        return true;
    }

    bool isRefusing = false;
    std::vector<std::string> mounts;
    std::vector<std::string> unmounts;
};

} // namespace Testing
