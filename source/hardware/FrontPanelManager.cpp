#include "FrontPanelManager.h"

namespace Kestrune {

FrontPanelManager::FrontPanelManager(QObject* parent)
    : QObject(parent)
{
}

FrontPanelManager::~FrontPanelManager() = default;

void FrontPanelManager::initialize()
{
}

} // namespace Kestrune
