#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The event the rear trigger output signals, as a radio list.
class TriggerOutputSettingsAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    explicit TriggerOutputSettingsAdapter(QObject* parent);
};

} // namespace Kestrune
