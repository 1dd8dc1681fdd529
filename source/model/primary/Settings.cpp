#include "primary/Settings.h"

namespace Kestrune {

Settings::Settings(PrimaryOperation* pOwner)
    : m_pOwner(pOwner)
    , m_pFunctionManager(FunctionManager::instance())
{
}

void Settings::initialize()
{
    setPowerCycleDefaults();
}

void Settings::remoteReset()
{
    setPowerCycleDefaults();
}

} // namespace Kestrune
