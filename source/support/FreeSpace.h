#pragma once

#include <QString>

#include <memory>

namespace Quarl {

// The bytes free on the file system holding a path, asked through here so
// that a full card can be stood in for.
class FreeSpace
{
public:
    virtual ~FreeSpace() = default;
    virtual qint64 bytesAvailable(QString const& path) const = 0;

    // The file systems' own answer unless another one was set.
    static qint64 available(QString const& path);
    // Null restores the file systems' own answer.
    static void set(std::shared_ptr<FreeSpace const> pFreeSpace);
};

} // namespace Quarl
