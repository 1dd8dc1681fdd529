// The remote settings kept in the non-volatile store (port, language, status
// enable masks, line-end control words, verbose mode), as the engine sees
// them. The store installs its own implementation with
// RemoteSettings::install; until then an in-memory one with the store's
// defaults answers.
#pragma once

#include "NvItems.h"

#include <atomic>
#include <mutex>
#include <string>

class RemoteSettings
{
public:
    virtual ~RemoteSettings() = default;

    // Current value of an integer item.
    virtual int value(nv::NV_ITEM item) const = 0;
    // Stores the current value of an integer item and, with save, writes its
    // group. False when the store refused.
    virtual bool setValue(nv::NV_ITEM item, int value, bool save) = 0;
    // Text items (addresses, host name); a store without them answers empty
    // and refuses.
    virtual std::string text(nv::NV_ITEM) const { return {}; }
    virtual bool setText(nv::NV_ITEM, const std::string&, bool) { return false; }
    // Writes the remote settings group.
    virtual bool save() { return true; }

    // The settings in use; never null.
    static RemoteSettings& active();
    // Makes settings the ones in use (null returns to the in-memory ones).
    // The caller keeps ownership and keeps them alive while installed.
    static void install(RemoteSettings* settings);
};

// Integer items in memory, starting at the store's defaults.
class MemoryRemoteSettings : public RemoteSettings
{
public:
    MemoryRemoteSettings();
    int value(nv::NV_ITEM item) const override;
    bool setValue(nv::NV_ITEM item, int value, bool save) override;
    std::string text(nv::NV_ITEM item) const override;
    bool setText(nv::NV_ITEM item, const std::string& text, bool save) override;

private:
    std::atomic<int> m_values[nv::NV_ITEM_COUNT];
    mutable std::mutex m_textMutex;
    std::string m_texts[nv::NV_ITEM_COUNT];
};
