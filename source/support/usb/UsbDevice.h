#pragma once

#include "usb/UsbDeviceInfo.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct libusb_context;

namespace Quarl::usb {

// Mounting and unmounting, so that a machine without the privilege (and the
// tests) can stand in for the system.
class MountLayer
{
public:
    virtual ~MountLayer() = default;
    // Paths are the instrument's fixed paths; the layer resolves them.
    virtual bool mount(std::string const& device, std::string const& directory, std::string const& fileSystemType) = 0;
    virtual bool unmount(std::string const& directory) = 0;
};

// mount(2) and umount(2) with nosuid, nodev, noexec and noatime: a stick is
// data, never programs or device files.
class SystemMountLayer : public MountLayer
{
public:
    bool mount(std::string const& device, std::string const& directory, std::string const& fileSystemType) override;
    bool unmount(std::string const& directory) override;
};

// Watches the USB host port for sticks arriving and leaving, finds a stick's
// block device through sysfs and mounts it. The hot-plug events are handled
// on a thread of this object's own.
class UsbDevice
{
public:
    using Callback = std::function<void(UsbDeviceInfo)>;

    static constexpr std::chrono::milliseconds SETTLE_WAIT{2000};
    static constexpr int NODE_LOOKUPS = 5;

    UsbDevice() = default;
    virtual ~UsbDevice();
    UsbDevice(UsbDevice const&) = delete;
    UsbDevice& operator=(UsbDevice const&) = delete;

    bool initialize();
    bool setupHotPlug();
    void start();
    void stop();

    // Only a SCSI disk or one of its partitions ("/dev/sd<letters>[<digits>]")
    // that exists is handed to the mount layer.
    static bool doMount(std::string const& device, std::string const& directory, std::string const& fileSystemType);
    static bool doUnmount(std::string const& directory);
    static bool isMountableNode(std::string const& device);
    static void listDirectory(std::string const& directory, std::string const& prefix, std::vector<std::string>& names);
    // The "/dev/" node of the stick at that port path; empty when none.
    static std::string deviceNode(std::string const& portPath);
    static std::string portPath(uint8_t busNumber, uint8_t const* portNumbers, int count);

    // An arrival or departure as libusb reports it, on the event thread.
    static void onHotPlugEvent(UsbDeviceInfo info, bool isArrival);

    // Set by the I/O manager; called on the event thread.
    static Callback deviceAdded;
    static Callback deviceRemoved;

    // Null restores the system's layer.
    static void setMountLayer(std::shared_ptr<MountLayer> pLayer);
    // How long an arriving stick is given to settle before and between the
    // device node look-ups.
    static void setSettleWait(std::chrono::milliseconds wait);

private:
    void executeHotPlug();

    static libusb_context* s_pContext;
    static int s_hotPlugHandle;
    static bool s_isHotPlugRegistered;
    static std::atomic<bool> s_isStopping;
    std::thread m_thread;
};

} // namespace Quarl::usb
