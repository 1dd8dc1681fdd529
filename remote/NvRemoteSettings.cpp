#include "NvRemoteSettings.h"

#include "nv.h"

int NvRemoteSettings::value(nv::NV_ITEM item) const
{
    int value = 0;
    nv::get(item, &value, nv::CURRENT);
    return value;
}

bool NvRemoteSettings::setValue(nv::NV_ITEM item, int value, bool save)
{
    return nv::set(item, value, nv::CURRENT, save);
}
