// Device nodes of a temporary root for the tests on the Qt side (see
// DeviceNodes.h): a test never links to, reads or writes one of the host's.
#pragma once

#include "Paths.h"
#include "support/DeviceNodes.h"
#include "support/TemporaryRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <stdexcept>

namespace Testing {

// A node of the device at a real path, made unless one is there already.
inline QString makeDeviceAt(QString const& path, MemoryDevice device)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFileInfo(path).exists() && !makeDeviceNode(QFile::encodeName(path).toStdString(), device))
        throw std::runtime_error("cannot make the device node " + path.toStdString());
    return path;
}

// A node of the device at a fixed path of the root; its real location.
inline QString rootDevice(TemporaryRoot const& root, QString const& fixedPath, MemoryDevice device)
{
    return makeDeviceAt(root.file(fixedPath), device);
}

// The root's own node of the device; its real location.
inline QString rootDevice(TemporaryRoot const& root, MemoryDevice device)
{
    return rootDevice(root, QString::fromStdString(testDevicePath(device)), device);
}

// The same in the temporary root in force, for a test step that is handed a
// real path only.
inline QString deviceOfTheRoot(QString const& fixedPath, MemoryDevice device)
{
    if (Quarl::Paths::root().isEmpty())
        throw std::runtime_error("no temporary root is in force");
    return makeDeviceAt(Quarl::Paths::resolve(fixedPath), device);
}

// A link at a real path to an endless file: a zero-device node the temporary
// root in force holds under a name of the tests' own, never the host's, which
// a write through the link or a move would reach. True once made.
inline bool linkToEndlessFile(QString const& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString zero = QString::fromStdString(testDevicePath(MemoryDevice::ZERO));
    return QFile::link(deviceOfTheRoot(zero, MemoryDevice::ZERO), path);
}

} // namespace Testing
