/*
 * Chooses which settings object answers and supplies the in-memory one used while none is
 * installed. Integers are atomics and texts share one mutex, so threads may read and write items
 * concurrently.
 */
#include "RemoteSettings.h"

namespace {

struct Default
{
    nv::NV_ITEM item;
    int value;
};

constexpr Default DEFAULTS[] = {
    {nv::REM_PSC, 1}, {nv::REM_ADDR, 18}, {nv::ENET_CONTROL, 0x1000},
    {nv::REM_ENET_PORT, 3490}, {nv::DHCP_OR_STATIC, 1}, {nv::PORT_CONTROL, 0x1000},
};

std::atomic<RemoteSettings*> s_installed{nullptr};

} // namespace

RemoteSettings& RemoteSettings::active()
{
    // Created on first use and never deleted, so references to it stay valid even during static
    // destruction.
    static MemoryRemoteSettings* const memory = new MemoryRemoteSettings;
    RemoteSettings* installed = s_installed.load();
    return installed ? *installed : *memory;
}

void RemoteSettings::install(RemoteSettings* settings)
{
    s_installed = settings;
}

MemoryRemoteSettings::MemoryRemoteSettings()
{
    // Every item is zeroed first, then the table overrides those with another default.
    for (auto& value : m_values)
        value = 0;
    for (const Default& entry : DEFAULTS)
        m_values[entry.item] = entry.value;
}

int MemoryRemoteSettings::value(nv::NV_ITEM item) const
{
    return item >= 0 && item < nv::NV_ITEM_COUNT ? m_values[item].load() : 0;
}

bool MemoryRemoteSettings::setValue(nv::NV_ITEM item, int value, bool)
{
    // An enum variable can hold values outside the list, so the index is checked before use.
    if (item < 0 || item >= nv::NV_ITEM_COUNT)
        return false;
    m_values[item] = value;
    return true;
}

std::string MemoryRemoteSettings::text(nv::NV_ITEM item) const
{
    if (item < 0 || item >= nv::NV_ITEM_COUNT)
        return {};
    // The returned copy is made while the lock is held.
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_texts[item];
}

bool MemoryRemoteSettings::setText(nv::NV_ITEM item, const std::string& text, bool)
{
    if (item < 0 || item >= nv::NV_ITEM_COUNT)
        return false;
    std::lock_guard<std::mutex> lock(m_textMutex);
    m_texts[item] = text;
    return true;
}
