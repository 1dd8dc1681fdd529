#include "RemoteManager.h"

namespace Kestrune {

RemoteManager::RemoteManager(QObject* parent)
    : QObject(parent)
{
}

RemoteManager::~RemoteManager() = default;

} // namespace Kestrune
