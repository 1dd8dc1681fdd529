#pragma once

#include "adapters/SettingTableAdapter.h"

#include <vector>

namespace Kestrune {

class AcSettings;

// The Measure Setup list of the AC functions over one operation's AC
// settings: the signal path coupling of the concrete list, then the secondary
// reading and the frequency and peak settings they share.
class AcSettingsAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    enum ROW {
        ROW_SIGNAL_COUPLING = 0,
        ROW_SECONDARY_READING,
        ROW_FREQUENCY_COUPLING,
        ROW_FREQUENCY_BANDWIDTH_LIMIT,
        ROW_COUNTER_GATE,
        ROW_PEAK_TO_PEAK_METHOD,
    };

    AcSettings* settings() const { return m_pSettings; }

public slots:
    void onSignalCouplingMenuItem(Kestrune::KeyIndexes const& keyIndex);
    void onFrequencyResolutionMenuItem(Kestrune::KeyIndexes const& keyIndex);
    void onSecondaryReadingMenuItem(Kestrune::KeyIndexes const& keyIndex);
    void onFrequencyCouplingMenuItem(Kestrune::KeyIndexes const& keyIndex);
    void onFrequencyBandwidthLimitMenuItem(Kestrune::KeyIndexes const& keyIndex);
    void onPeakToPeakMethodMenuItem(Kestrune::KeyIndexes const& keyIndex);

protected:
    // signalCoupling is the list's first row; secondaryTypes the secondary
    // readings in menu order.
    AcSettingsAdapter(AcSettings* pSettings, SettingRow signalCoupling, std::vector<int> secondaryTypes,
        QObject* parent);

    // The secondary readings of AC volts and current: position equals type.
    static std::vector<int> const& acSecondaryTypes();

private:
    AcSettings* m_pSettings;
};

} // namespace Kestrune
