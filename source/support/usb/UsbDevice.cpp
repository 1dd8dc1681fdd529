/*
 * Turns libusb hot-plug events into callbacks that carry a stick's port path and block device
 * node, and mounts such nodes through a replaceable layer. The order of calls is initialize(),
 * setupHotPlug(), then start(), whose thread lets libusb call hotPlugCallback(). That fills a
 * UsbDeviceInfo and passes it to onHotPlugEvent(), which looks up the node in sysfs for an arrival
 * and invokes deviceAdded or deviceRemoved. The libusb context, the registration and the stop flag
 * are static; a mutex guards the mount layer and the settle time.
 */
#include "usb/UsbDevice.h"

#include "Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <libusb.h>
#include <sys/mount.h>

#include <mutex>

namespace Quarl::usb {

namespace {

const char* const USB_DEVICES = "/sys/bus/usb/devices/";
const char* const DEVICE_DIRECTORY = "/dev/";

std::mutex s_settingsMutex;
std::shared_ptr<MountLayer> s_pMountLayer = std::make_shared<SystemMountLayer>();
std::chrono::milliseconds s_settleWait = UsbDevice::SETTLE_WAIT;

// Returns a shared copy, so a layer replaced during a mount lives until that call ends, and the
// mutex isn't held while the system mounts.
std::shared_ptr<MountLayer> mountLayer()
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    return s_pMountLayer;
}

std::chrono::milliseconds settleWait()
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    return s_settleWait;
}

std::string resolved(std::string const& fixedPath)
{
    return Paths::resolve(QString::fromStdString(fixedPath)).toStdString();
}

// The first entry of directory whose name begins with prefix; empty if none.
std::string firstEntry(std::string const& directory, std::string const& prefix)
{
    std::vector<std::string> names;
    UsbDevice::listDirectory(directory, prefix, names);
    return names.empty() ? std::string() : names.front();
}

// Goes down into the first entry of directory beginning with prefix.
bool descend(std::string& directory, std::string const& prefix, std::string& entry)
{
    entry = firstEntry(directory, prefix);
    if (entry.empty())
        return false;
    directory += entry + "/";
    return true;
}

int LIBUSB_CALL hotPlugCallback(libusb_context*, libusb_device* pDevice, libusb_hotplug_event event, void*)
{
    UsbDeviceInfo info;
    info.busNumber = libusb_get_bus_number(pDevice);
    const int count = libusb_get_port_numbers(pDevice, info.portNumbers.data(), int(info.portNumbers.size()));
    // An error code is negative and a root hub has no ports; both leave a count of 0 and a path
    // such as "1-", for which deviceNode() finds nothing.
    info.portNumberCount = count > 0 ? uint8_t(count) : 0;
    info.portPath = UsbDevice::portPath(info.busNumber, info.portNumbers.data(), info.portNumberCount);
    UsbDevice::onHotPlugEvent(info, event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    // Zero keeps the callback registered; libusb removes it on any other value.
    return 0;
}

} // namespace

// The event thread reads both callbacks without a lock, so they have to be set before start().
UsbDevice::Callback UsbDevice::deviceAdded;
UsbDevice::Callback UsbDevice::deviceRemoved;
libusb_context* UsbDevice::s_pContext = nullptr;
int UsbDevice::s_hotPlugHandle = 0;
bool UsbDevice::s_isHotPlugRegistered = false;
std::atomic<bool> UsbDevice::s_isStopping{false};

bool SystemMountLayer::mount(std::string const& device, std::string const& directory, std::string const& fileSystemType)
{
    const unsigned long flags = MS_NOSUID | MS_NODEV | MS_NOEXEC | MS_NOATIME;
    return ::mount(resolved(device).c_str(), resolved(directory).c_str(), fileSystemType.c_str(), flags, nullptr) == 0;
}

bool SystemMountLayer::unmount(std::string const& directory)
{
    return ::umount(resolved(directory).c_str()) == 0;
}

UsbDevice::~UsbDevice()
{
    // The event thread uses the context, so it must have ended before the callback is deregistered
    // and the context closed.
    stop();
    if (s_isHotPlugRegistered) {
        libusb_hotplug_deregister_callback(s_pContext, s_hotPlugHandle);
        s_isHotPlugRegistered = false;
    }
    if (s_pContext) {
        libusb_exit(s_pContext);
        s_pContext = nullptr;
    }
}

bool UsbDevice::initialize()
{
    // A repeated call keeps the existing context and reports success.
    return s_pContext != nullptr || libusb_init(&s_pContext) == LIBUSB_SUCCESS;
}

bool UsbDevice::setupHotPlug()
{
    if (s_pContext == nullptr || !libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG))
        return false;
    const int events = LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT;
    // Without the enumerate flag, devices already plugged in are not reported. The filters match
    // every vendor, product and class, so devices other than sticks arrive here too and end with
    // an empty node.
    s_isHotPlugRegistered = libusb_hotplug_register_callback(s_pContext, libusb_hotplug_event(events),
        LIBUSB_HOTPLUG_NO_FLAGS, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
        hotPlugCallback, nullptr, &s_hotPlugHandle) == LIBUSB_SUCCESS;
    return s_isHotPlugRegistered;
}

void UsbDevice::start()
{
    if (m_thread.joinable())
        return;
    // Cleared before the thread exists; otherwise a restart after stop() would leave the loop at
    // once.
    s_isStopping = false;
    m_thread = std::thread(&UsbDevice::executeHotPlug, this);
}

void UsbDevice::stop()
{
    s_isStopping = true;
    if (!m_thread.joinable())
        return;
    // Wakes the event wait at once instead of after its second.
    libusb_interrupt_event_handler(s_pContext);
    m_thread.join();
}

void UsbDevice::executeHotPlug()
{
    while (!s_isStopping) {
        // The timeout bounds how long an idle wait can last before the stop flag is read again.
        timeval timeout{1, 0};
        libusb_handle_events_timeout_completed(s_pContext, &timeout, nullptr);
    }
}

void UsbDevice::onHotPlugEvent(UsbDeviceInfo info, bool isArrival)
{
    // The sysfs entries of a departed device can't be relied on, so no node is looked up; the
    // receiver recognizes the stick by its port path.
    if (!isArrival) {
        info.deviceNode.clear();
        if (deviceRemoved)
            deviceRemoved(info);
        return;
    }
    // The kernel creates the disk and its partitions some time after the USB device appears. With
    // the default 2 seconds, a node found at once is reported after about 4 seconds, and a device
    // without one after five look-ups and about 12. All of this blocks the event thread, so stop()
    // may wait as long.
    const std::chrono::milliseconds wait = settleWait();
    std::this_thread::sleep_for(wait);
    for (int lookup = 0; lookup < NODE_LOOKUPS && info.deviceNode.empty(); ++lookup) {
        info.deviceNode = deviceNode(info.portPath);
        std::this_thread::sleep_for(wait);
    }
    if (deviceAdded)
        deviceAdded(info);
}

std::string UsbDevice::portPath(uint8_t busNumber, uint8_t const* portNumbers, int count)
{
    // Bus 1 with ports 1 and 2 gives "1-1.2".
    std::string path = std::to_string(busNumber) + "-";
    for (int i = 0; i < count; ++i)
        path += (i == 0 ? "" : ".") + std::to_string(portNumbers[i]);
    return path;
}

// Interface, SCSI host, target, SCSI device, block, disk; a partition of the
// disk with a device number is preferred to the disk itself.
std::string UsbDevice::deviceNode(std::string const& portPath)
{
    if (portPath.empty())
        return {};
    // The interfaces of exactly this device, not of one behind a hub on it.
    std::string directory = resolved(USB_DEVICES);
    std::string entry;
    std::string target;
    // For "1-1.2" this goes down through names such as "1-1.2:1.0", "host3", "target3:0:0" and
    // "3:0:0:0". The last is found by what follows "target", here "3:0:0". The colon after the
    // port path keeps "1-1" from matching "1-1.2:1.0".
    if (!descend(directory, portPath + ":", entry) || !descend(directory, "host", entry)
        || !descend(directory, "target", target)
        || !descend(directory, target.substr(std::string("target").size()), entry))
        return {};
    directory += "block/";
    std::string disk;
    // The empty prefix takes whichever entry comes first, for example "sda".
    if (!descend(directory, "", disk))
        return {};
    std::vector<std::string> partitions;
    // Partitions are subdirectories that repeat the disk's name, as "sda1" in "sda". The first one
    // listed with a "dev" file is taken.
    listDirectory(directory, disk, partitions);
    for (std::string const& partition : partitions) {
        if (QFileInfo::exists(QString::fromStdString(directory + partition + "/dev")))
            return DEVICE_DIRECTORY + partition;
    }
    return DEVICE_DIRECTORY + disk;
}

bool UsbDevice::isMountableNode(std::string const& device)
{
    static const QRegularExpression s_node(QRegularExpression::anchoredPattern(QStringLiteral("/dev/sd[a-z]+[0-9]*")));
    return s_node.match(QString::fromStdString(device)).hasMatch();
}

bool UsbDevice::doMount(std::string const& device, std::string const& directory, std::string const& fileSystemType)
{
    // Existence is tested on the resolved path, but the layer gets the fixed one because it
    // resolves paths itself.
    if (!isMountableNode(device) || !QFileInfo::exists(QString::fromStdString(resolved(device))))
        return false;
    return mountLayer()->mount(device, directory, fileSystemType);
}

bool UsbDevice::doUnmount(std::string const& directory)
{
    return mountLayer()->unmount(directory);
}

void UsbDevice::listDirectory(std::string const& directory, std::string const& prefix, std::vector<std::string>& names)
{
    names.clear();
    // Entries come in the file system's own order. A directory that doesn't exist gives an empty
    // list.
    const QStringList entries = QDir(QString::fromStdString(directory))
                                    .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                               QDir::Unsorted);
    for (QString const& entry : entries) {
        const std::string name = entry.toStdString();
        if (name.compare(0, prefix.size(), prefix) == 0)
            names.push_back(name);
    }
}

void UsbDevice::setMountLayer(std::shared_ptr<MountLayer> pLayer)
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    s_pMountLayer = pLayer ? std::move(pLayer) : std::make_shared<SystemMountLayer>();
}

void UsbDevice::setSettleWait(std::chrono::milliseconds wait)
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    s_settleWait = wait;
}

} // namespace Quarl::usb
