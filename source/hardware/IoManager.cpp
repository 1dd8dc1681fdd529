#include "IoManager.h"

namespace Kestrune {

IoManager::IoManager(QObject* parent)
    : QObject(parent)
{
}

IoManager::~IoManager() = default;

} // namespace Kestrune
