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

void FrontPanelManager::lockFrontPanelKeys()
{
    m_areFrontPanelKeysLocked = true;
}

void FrontPanelManager::lockFrontPanelKeysForRemote(bool lockout)
{
    m_areFrontPanelKeysLockedForRemote = true;
    m_isRemoteWithLocalLockoutActive = lockout;
}

void FrontPanelManager::unlockFrontPanelKeys()
{
    m_areFrontPanelKeysLocked = false;
    m_areFrontPanelKeysLockedForRemote = false;
    m_isRemoteWithLocalLockoutActive = false;
}

bool FrontPanelManager::areFrontPanelKeysLocked()
{
    return m_areFrontPanelKeysLocked;
}

bool FrontPanelManager::isRemoteKeylockoutActive()
{
    return m_areFrontPanelKeysLockedForRemote;
}

void FrontPanelManager::onUnlockFrontPanel(bool isInRemote)
{
    if (!isInRemote)
        unlockFrontPanelKeys();
    emit unlockFunction();
}

} // namespace Kestrune
