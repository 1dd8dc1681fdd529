#pragma once

#include <QString>

#include <memory>

namespace Quarl {

// The file system type and size of the volume mounted at a path, asked
// through here so that a test can stand in another volume.
class VolumeInfo
{
public:
    struct VOLUME
    {
        QString fileSystemType;
        qint64 bytesTotal;
    };

    virtual ~VolumeInfo() = default;
    virtual VOLUME volumeAt(QString const& path) const = 0;

    // The file systems' own answer unless another one was set.
    static VOLUME volume(QString const& path);
    // Null restores the file systems' own answer.
    static void set(std::shared_ptr<VolumeInfo const> pVolumeInfo);
};

} // namespace Quarl
