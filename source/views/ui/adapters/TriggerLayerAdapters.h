#pragma once

#include "adapters/SettingTableAdapter.h"
#include "setup/TriggerSettings.h"

namespace Kestrune {

// The layer a per-layer trigger screen edits, from the row of the extended
// settings table it was entered through: 2 arm 2, 3 arm 1, 4 the trigger
// event layer; null for any other row.
TriggerSettings* layerOfScreen(int screenEntryIndex);

// The event source of one layer as a radio list. The synchronous source is
// shown but cannot be chosen.
class TriggerEventAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    TriggerEventAdapter(int screenEntryIndex, QObject* parent);

    int screenEntryIndex() const { return m_screenEntryIndex; }

private:
    int m_screenEntryIndex;
};

// The count, event count and timer of one layer, edited in place.
class TriggerCountsAndTimerAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    TriggerCountsAndTimerAdapter(int screenEntryIndex, QObject* parent);

    int screenEntryIndex() const { return m_screenEntryIndex; }
    bool setCountsAndTimerData(int row, double value);

private:
    int m_screenEntryIndex;
};

} // namespace Kestrune
