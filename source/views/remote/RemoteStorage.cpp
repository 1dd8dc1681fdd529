#include "RemoteStorage.h"

namespace Kestrune {

RemoteStorage::RemoteStorage(QObject* parent)
    : QObject(parent)
{
}

RemoteStorage::~RemoteStorage() = default;

} // namespace Kestrune
