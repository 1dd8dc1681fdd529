#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The Measure Setup list of the frequency counter: coupling, bandwidth limit,
// the threshold of the input path in use (typed in place) and the input path.
class CounterSettingsAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    enum ROW { ROW_COUPLING = 0, ROW_BANDWIDTH_LIMIT, ROW_THRESHOLD, ROW_INPUT_PATH };

    explicit CounterSettingsAdapter(QObject* parent);

public slots:
    void onFrequencyCouplingMenuItem(Kestrune::KeyIndexes const& keyIndex);
    void onCounterBandwidthLimitMenuItem(Kestrune::KeyIndexes const& keyIndex);
    void onCounterInputPathMenuItem(Kestrune::KeyIndexes const& keyIndex);
};

} // namespace Kestrune
