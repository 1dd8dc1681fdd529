#include "HighSpeedGate.h"

namespace Kestrune {

namespace {

// Constant-initialised, so the installer's static initialisation may run first.
HighSpeedGate::InstanceGetter s_getInstance = nullptr;

} // namespace

bool HighSpeedGate::installGate(InstanceGetter getter)
{
    s_getInstance = getter;
    return true;
}

HighSpeedGate* HighSpeedGate::gate()
{
    return s_getInstance != nullptr ? s_getInstance() : nullptr;
}

} // namespace Kestrune
