#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The Measure Setup list of the resistance function: the aperture, which
// opens the aperture popup, and the reading filter.
class OhmsSettingsAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    enum ROW { ROW_APERTURE = 0, ROW_FILTER };

    OhmsSettingsAdapter(int screenEntryIndex, QObject* parent);

    // The row the Measure Setup key opens the list on.
    int screenEntryIndex() const { return m_screenEntryIndex; }
    void setScreenEntryIndex(int screenEntryIndex) { m_screenEntryIndex = screenEntryIndex; }

public slots:
    void onFilterMenuItem(Kestrune::KeyIndexes const& keyIndex);

signals:
    void ohmsAperture();

private:
    int m_screenEntryIndex;
};

} // namespace Kestrune
