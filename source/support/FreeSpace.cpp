#include "FreeSpace.h"

#include <QStorageInfo>

#include <mutex>

namespace Quarl {

namespace {

class FileSystemFreeSpace : public FreeSpace
{
public:
    qint64 bytesAvailable(QString const& path) const override { return QStorageInfo(path).bytesAvailable(); }
};

std::mutex s_mutex;
std::shared_ptr<FreeSpace const> s_pFreeSpace = std::make_shared<FileSystemFreeSpace>();

} // namespace

qint64 FreeSpace::available(QString const& path)
{
    std::shared_ptr<FreeSpace const> pFreeSpace;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        pFreeSpace = s_pFreeSpace;
    }
    return pFreeSpace->bytesAvailable(path);
}

void FreeSpace::set(std::shared_ptr<FreeSpace const> pFreeSpace)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_pFreeSpace = pFreeSpace ? std::move(pFreeSpace) : std::make_shared<FileSystemFreeSpace>();
}

} // namespace Quarl
