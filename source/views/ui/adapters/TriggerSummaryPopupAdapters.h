#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The one-row popups of the trigger summary. They keep the screen entry
// index only to hand it to the soft-key item that shows them.

// The edge of the rear trigger input, chosen with four soft keys.
class TriggerSummaryExternalEdgeAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    explicit TriggerSummaryExternalEdgeAdapter(QObject* parent);

    int screenEntryIndex() const { return m_screenEntryIndex; }
    void setScreenEntryIndex(int index) { m_screenEntryIndex = index; }

public slots:
    void onExtTrigBncSettingItem(Kestrune::KeyIndexes const& keyIndexes);

private:
    int m_screenEntryIndex = 0;
};

// The trigger event layer's timer, typed in place.
class TriggerSummaryTimerAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    explicit TriggerSummaryTimerAdapter(QObject* parent);

    int screenEntryIndex() const { return m_screenEntryIndex; }
    void setScreenEntryIndex(int index) { m_screenEntryIndex = index; }

private:
    int m_screenEntryIndex = 0;
};

} // namespace Kestrune
