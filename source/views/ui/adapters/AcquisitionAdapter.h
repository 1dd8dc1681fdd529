#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

class AcquisitionSettings;
class PrimaryOperation;

// The radio list of how a function's aperture is set: automatically for the
// resolution, automatically for speed, or manually.
class AcquisitionAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    AcquisitionAdapter(PrimaryOperation* pOperation, AcquisitionSettings* pSettings, QObject* parent);

    int focusIndex() const { return m_focusIndex; }

public slots:
    // The aperture popup's editor under the cursor.
    void onTrackFocus(int focusIndex);

private:
    int m_focusIndex = -1;
};

} // namespace Kestrune
