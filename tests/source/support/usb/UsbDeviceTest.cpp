/*
 * Checks how UsbDevice finds a stick's device node in sysfs, reports arrivals and departures,
 * mounts nodes and lists directories, all on files planted below a temporary root. A hot-plug
 * event carries a port path, which the sysfs walk turns into the node handed to the arrival
 * callback. The settle wait, the callbacks and the mount layer are static and shared by the whole
 * process, so whatever a test changes has to be put back before the next one runs.
 */
#include "usb/UsbDevice.h"

#include "support/RecordingMountLayer.h"
#include "support/TemporaryRoot.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>

using Quarl::usb::UsbDevice;
using Quarl::usb::UsbDeviceInfo;

namespace {

const QString DEVICES = QStringLiteral("/sys/bus/usb/devices/");

// A sysfs tree of stand-in USB devices in a temporary root; arrivals are fed
// through the hot-plug path without waiting for a stick to settle.
class UsbSticks : public ::testing::Test
{
protected:
    void SetUp() override { UsbDevice::setSettleWait(std::chrono::milliseconds(0)); }
    void TearDown() override
    {
        UsbDevice::setSettleWait(UsbDevice::SETTLE_WAIT);
        // The callbacks set by a test capture its local vectors by reference, so they must not
        // outlive the test body.
        UsbDevice::deviceAdded = nullptr;
        UsbDevice::deviceRemoved = nullptr;
    }

    void makeDirectory(QString const& fixedPath) const { QDir().mkpath(root.file(fixedPath)); }

    // A mass-storage stick at portPath whose disk is sda, with or without a
    // partition.
    void addStick(QString const& portPath, bool isPartitioned) const
    {
        // In sysfs "1-1:1.0" is configuration 1, interface 0 of the device at port path 1-1, and
        // the disk hangs below that interface.
        const QString disk = DEVICES + portPath + ":1.0/host0/target0:0:0/0:0:0:0/block/sda/";
        makeDirectory(disk);
        root.write(disk + "dev", "8:0\n");
        if (isPartitioned) {
            makeDirectory(disk + "sda1");
            root.write(disk + "sda1/dev", "8:1\n");
        }
    }

    // Built anew for each test and destroyed after TearDown, so no planted device carries over.
    Testing::TemporaryRoot root;
};

TEST_F(UsbSticks, TheSysfsWalkFindsAPartitionOrTheDisk)
{
    addStick("1-1", true);
    addStick("1-2", false);
    makeDirectory(DEVICES + "1-3:1.0/0003:046D:C31C.0001/input");
    // The partition wins over the disk that holds it, and the bare disk is the fallback. Port 1-3
    // has an interface but no block device, and 1-4 has no directory; both give an empty node.
    EXPECT_EQ(UsbDevice::deviceNode("1-1"), "/dev/sda1");
    EXPECT_EQ(UsbDevice::deviceNode("1-2"), "/dev/sda");
    EXPECT_EQ(UsbDevice::deviceNode("1-3"), "");
    EXPECT_EQ(UsbDevice::deviceNode("1-4"), "");
    // A device behind a hub on port 1 is not the device on port 1.
    EXPECT_EQ(UsbDevice::deviceNode("1"), "");
}

TEST_F(UsbSticks, ArrivalsAndDeparturesReachTheCallbacks)
{
    addStick("2-1.4", true);
    QVector<UsbDeviceInfo> added;
    QVector<UsbDeviceInfo> removed;
    UsbDevice::deviceAdded = [&](UsbDeviceInfo info) { added.append(info); };
    UsbDevice::deviceRemoved = [&](UsbDeviceInfo info) { removed.append(info); };

    const uint8_t ports[] = {1, 4};
    UsbDeviceInfo stick;
    stick.busNumber = 2;
    stick.portNumberCount = 2;
    // Bus 2 with ports {1, 4} becomes "2-1.4": a dash after the bus, then dots between the ports.
    stick.portPath = UsbDevice::portPath(2, ports, 2);
    EXPECT_EQ(stick.portPath, "2-1.4");
    UsbDevice::onHotPlugEvent(stick, true);
    UsbDeviceInfo keyboard;
    keyboard.portPath = "2-2";
    UsbDevice::onHotPlugEvent(keyboard, true);
    // Filled in so that the check on the removal means something: the departure must arrive with
    // the node emptied, not with this stale one.
    stick.deviceNode = "/dev/sda1";
    UsbDevice::onHotPlugEvent(stick, false);

    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0].deviceNode, "/dev/sda1");
    // A device without a disk is still announced, only with an empty node.
    EXPECT_EQ(added[1].deviceNode, "");
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0].portPath, "2-1.4");
    EXPECT_EQ(removed[0].deviceNode, "");
}

using Testing::RecordingMountLayer;

TEST_F(UsbSticks, OnlyAnExistingScsiDiskNodeIsMounted)
{
    auto layer = std::make_shared<RecordingMountLayer>();
    UsbDevice::setMountLayer(layer);
    // All three nodes exist, so the refusals of mmcblk0p1 and sda1x come from their names; only
    // sdb1 is refused for being absent. The path through ".." leads to an existing node and is
    // refused as written.
    root.write("/dev/sda1", {});
    root.write("/dev/mmcblk0p1", {});
    root.write("/dev/sda1x", {});

    EXPECT_TRUE(UsbDevice::doMount("/dev/sda1", "/mnt", "vfat"));
    EXPECT_FALSE(UsbDevice::doMount("/dev/sdb1", "/mnt", "vfat"));
    EXPECT_FALSE(UsbDevice::doMount("/dev/mmcblk0p1", "/mnt", "vfat"));
    EXPECT_FALSE(UsbDevice::doMount("/dev/sda1x", "/mnt", "vfat"));
    EXPECT_FALSE(UsbDevice::doMount("/dev/../dev/sda1", "/mnt", "vfat"));
    EXPECT_TRUE(UsbDevice::doUnmount("/mnt"));
    // One entry shows that the refused calls never reached the layer.
    EXPECT_EQ(layer->mounts, std::vector<std::string>{"/dev/sda1 /mnt vfat"});
    EXPECT_EQ(layer->unmounts, std::vector<std::string>{"/mnt"});
    UsbDevice::setMountLayer(nullptr);

    // The system's own layer: a device that does not exist is never mounted.
    EXPECT_FALSE(UsbDevice::doMount("/dev/sdz9", "/mnt", "vfat"));
}

TEST_F(UsbSticks, ListingKeepsTheEntriesWithThePrefix)
{
    root.write("/media/RECORD_1.rec", {});
    root.write("/media/RECORD_2.rec", {});
    root.write("/media/records.json", {});
    // The old entry shows that the list is replaced, not added to.
    std::vector<std::string> names{"stale"};
    UsbDevice::listDirectory(root.file("/media").toStdString(), "RECORD_", names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"RECORD_1.rec", "RECORD_2.rec"}));
    UsbDevice::listDirectory(root.file("/media").toStdString(), "", names);
    EXPECT_EQ(names.size(), 3u);
    // A missing directory empties the list instead of leaving the three names from the call
    // before.
    UsbDevice::listDirectory(root.file("/missing").toStdString(), "", names);
    EXPECT_TRUE(names.empty());
}

} // namespace
