// Device nodes a test makes inside its own temporary root, so that no test
// reads, links to or writes one of the host's: a fault that writes through a
// link, or moves what it finds aside, then meets the root's node only.
// Plain C++, so that the remote library's tests share it.
#pragma once

#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace Testing {

// The kernel's memory devices, by their minor numbers.
enum class MemoryDevice : unsigned { NUL = 3, ZERO = 5, FULL = 7 };

// Where a test's root keeps its own node of the device: under a name of the
// tests' own, never one that reads as the host's.
inline std::string testDevicePath(MemoryDevice device)
{
    switch (device) {
    case MemoryDevice::NUL:
        return "/test-devices/null";
    case MemoryDevice::ZERO:
        return "/test-devices/zero";
    case MemoryDevice::FULL:
        break;
    }
    return "/test-devices/full";
}

// Makes a node of the device at path, whose folder exists; true once made.
inline bool makeDeviceNode(std::string const& path, MemoryDevice device)
{
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, static_cast<unsigned>(device))) == 0;
}

} // namespace Testing
