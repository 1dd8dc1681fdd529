#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The Measure Setup list of the digitizer: the low-pass filter and the
// aperture time, typed in place.
class DigitizeAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    enum ROW { ROW_LOW_PASS_FILTER = 0, ROW_APERTURE };

    explicit DigitizeAdapter(QObject* parent);

public slots:
    void onLowPassFilterItem(Kestrune::KeyIndexes const& keyIndex);
};

} // namespace Kestrune
