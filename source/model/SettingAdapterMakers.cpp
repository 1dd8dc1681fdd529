#include "SettingAdapterMakers.h"

namespace Kestrune {

namespace {

// Constant-initialised, so the installer's static initialisation may run first.
SettingAdapterMakers s_makers = {};

} // namespace

bool SettingAdapterMakers::install(SettingAdapterMakers const& makers)
{
    s_makers = makers;
    return true;
}

SettingAdapterMakers const& SettingAdapterMakers::installed()
{
    return s_makers;
}

} // namespace Kestrune
