#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The epoch window: its start and stop as one date and time each, and the
// two lists that edit a date and a time typed through input masks. They keep
// the screen entry index only to hand it to the soft-key item that shows them.

class TriggerEpochStartStopAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    TriggerEpochStartStopAdapter(int screenEntryIndex, QObject* parent);

    int screenEntryIndex() const { return m_screenEntryIndex; }
    void setScreenEntryIndex(int index) { m_screenEntryIndex = index; }

public slots:
    // "Current Date/Time": the start, or the stop, becomes now.
    void onEpochCurrentDateItem(Kestrune::KeyIndexes const& keyIndexes);
    void onEpochStopCurrentDateItem(Kestrune::KeyIndexes const& keyIndexes);

private:
    int m_screenEntryIndex;
};

class TriggerEditEpochStartAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    TriggerEditEpochStartAdapter(int screenEntryIndex, QObject* parent);

    int screenEntryIndex() const { return m_screenEntryIndex; }
    void setScreenEntryIndex(int index) { m_screenEntryIndex = index; }

private:
    int m_screenEntryIndex;
};

class TriggerEditEpochStopAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    TriggerEditEpochStopAdapter(int screenEntryIndex, QObject* parent);

    int screenEntryIndex() const { return m_screenEntryIndex; }
    void setScreenEntryIndex(int index) { m_screenEntryIndex = index; }

private:
    int m_screenEntryIndex;
};

} // namespace Kestrune
