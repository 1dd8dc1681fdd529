#include "VolumeInfo.h"

#include <QStorageInfo>

#include <mutex>

namespace Quarl {

namespace {

class FileSystemVolumeInfo : public VolumeInfo
{
public:
    VOLUME volumeAt(QString const& path) const override
    {
        const QStorageInfo storage(path);
        return {QString::fromLatin1(storage.fileSystemType()), storage.bytesTotal()};
    }
};

std::mutex s_mutex;
std::shared_ptr<VolumeInfo const> s_pVolumeInfo = std::make_shared<FileSystemVolumeInfo>();

} // namespace

VolumeInfo::VOLUME VolumeInfo::volume(QString const& path)
{
    std::shared_ptr<VolumeInfo const> pVolumeInfo;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        pVolumeInfo = s_pVolumeInfo;
    }
    return pVolumeInfo->volumeAt(path);
}

void VolumeInfo::set(std::shared_ptr<VolumeInfo const> pVolumeInfo)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_pVolumeInfo = pVolumeInfo ? std::move(pVolumeInfo) : std::make_shared<FileSystemVolumeInfo>();
}

} // namespace Quarl
