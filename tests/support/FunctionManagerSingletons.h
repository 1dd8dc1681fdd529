#pragma once

#include "FrontPanelManager.h"
#include "FunctionManager.h"
#include "HighSpeed.h"
#include "RemoteManager.h"
#include "setup/AccessControl.h"
#include "setup/Capabilities.h"

namespace Testing {

// An initialised function manager with the single-instance objects it calls,
// made as the program makes them and deleted in reverse.
inline Kestrune::FunctionManager* createFunctionManager(
    Kestrune::Capabilities::MODEL_NUMBER model = Kestrune::Capabilities::MODEL_6170A)
{
    using namespace Kestrune;
    Capabilities::m_pInstance = new Capabilities;
    Capabilities::m_pInstance->setModelNumberAsEnumeration(model);
    AccessControl::m_pInstance = new AccessControl;
    HighSpeed::m_pInstance = new HighSpeed;
    FrontPanelManager::m_pInstance = new FrontPanelManager;
    RemoteManager::m_pInstance = new RemoteManager;
    FunctionManager::m_pInstance = new FunctionManager;
    FunctionManager::m_pInstance->initialize();
    return FunctionManager::m_pInstance;
}

template <class T>
void deleteInstance()
{
    delete T::m_pInstance;
    T::m_pInstance = nullptr;
}

inline void deleteFunctionManager()
{
    using namespace Kestrune;
    deleteInstance<FunctionManager>();
    deleteInstance<RemoteManager>();
    deleteInstance<FrontPanelManager>();
    deleteInstance<HighSpeed>();
    deleteInstance<AccessControl>();
    deleteInstance<Capabilities>();
}

} // namespace Testing
