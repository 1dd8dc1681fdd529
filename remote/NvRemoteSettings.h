// The remote settings as the non-volatile store holds them: what the engine
// reads and writes once the store is open.
#pragma once

#include "RemoteSettings.h"

class NvRemoteSettings : public RemoteSettings
{
public:
    int value(nv::NV_ITEM item) const override;
    bool setValue(nv::NV_ITEM item, int value, bool save) override;
    std::string text(nv::NV_ITEM item) const override;
    bool setText(nv::NV_ITEM item, const std::string& text, bool save) override;
    bool save() override;
};
