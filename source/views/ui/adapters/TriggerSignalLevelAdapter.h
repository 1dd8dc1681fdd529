#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The level-trigger settings as the trigger screens show them.
namespace LevelTriggerTexts {
QString coupling(); // "AC" or "DC"
QString slope();    // "+" or "-"
QString level();    // the level as a whole percentage, "25%"
QString filter();   // "ON" or "OFF"
} // namespace LevelTriggerTexts

// The level-trigger settings of the internal event source: coupling, slope
// and filter chosen with soft keys, the level typed in place.
class TriggerSignalLevelAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    TriggerSignalLevelAdapter(int screenEntryIndex, QObject* parent);

    // The same list opens on another entry when reached from another screen.
    int screenEntryIndex() const { return m_screenEntryIndex; }
    void setScreenEntryIndex(int index) { m_screenEntryIndex = index; }

public slots:
    void onAdvancedSignalCouplingItem(Kestrune::KeyIndexes const& keyIndexes);
    void onAdvancedSignalSlopeItem(Kestrune::KeyIndexes const& keyIndexes);
    void onAdvancedSignalFilterItem(Kestrune::KeyIndexes const& keyIndexes);

private:
    // Sets the row's choice from its key, whatever the key's value, repaints
    // the value and follows the key highlight.
    void chooseByKey(int row, int setting, KeyIndexes const& keyIndexes);

    int m_screenEntryIndex;
};

} // namespace Kestrune
