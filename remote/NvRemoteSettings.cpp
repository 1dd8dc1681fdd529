/*
 * Passes each settings call on to the nv functions, always for the current set.
 */
#include "NvRemoteSettings.h"

#include "nv.h"

int NvRemoteSettings::value(nv::NV_ITEM item) const
{
    // Starts at 0 so the result is defined even if nv::get writes nothing.
    int value = 0;
    nv::get(item, &value, nv::CURRENT);
    return value;
}

bool NvRemoteSettings::setValue(nv::NV_ITEM item, int value, bool save)
{
    return nv::set(item, value, nv::CURRENT, save);
}

std::string NvRemoteSettings::text(nv::NV_ITEM item) const
{
    // The longest text item (the host name) with its terminator.
    char buffer[128] = {};
    nv::get(item, buffer, sizeof buffer, nv::CURRENT);
    return buffer;
}

bool NvRemoteSettings::setText(nv::NV_ITEM item, const std::string& text, bool save)
{
    // The length passed leaves out the terminator.
    return nv::set(item, text.c_str(), static_cast<unsigned int>(text.size()), nv::CURRENT, save);
}

bool NvRemoteSettings::save()
{
    return nv::save(nv::REMSETUP_GROUP, nv::CURRENT);
}
