#pragma once

#include "adapters/SettingTableAdapter.h"
#include "primary/AcSettings.h"

#include <utility>
#include <vector>

namespace Kestrune {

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

    // The secondary readings of AC volts and current: position equals type.
    static std::vector<int> const& acSecondaryTypes();

    // What a concrete list puts around the shared rows: its first row, the
    // secondary readings in menu order with their texts, and rows after the
    // shared ones.
    struct AC_LIST
    {
        SettingRow signalCoupling;
        std::vector<int> secondaryTypes = acSecondaryTypes();
        INTERNATIONAL_STRING (*secondaryText)(AcSettings::SECONDARY_TYPE) = &AcSettings::convertToStringEnum;
        std::vector<SettingRow> moreRows;

        // The usual list, with its own signal coupling row.
        static AC_LIST withSignalCoupling(SettingRow row)
        {
            AC_LIST list;
            list.signalCoupling = std::move(row);
            return list;
        }
    };

public slots:
    void onSignalCouplingMenuItem(Kestrune::KeyIndexes const& keyIndex);
    void onFrequencyResolutionMenuItem(Kestrune::KeyIndexes const& keyIndex);
    void onSecondaryReadingMenuItem(Kestrune::KeyIndexes const& keyIndex);
    void onFrequencyCouplingMenuItem(Kestrune::KeyIndexes const& keyIndex);
    void onFrequencyBandwidthLimitMenuItem(Kestrune::KeyIndexes const& keyIndex);
    void onPeakToPeakMethodMenuItem(Kestrune::KeyIndexes const& keyIndex);

protected:
    AcSettingsAdapter(AcSettings* pSettings, AC_LIST list, QObject* parent);

private:
    AcSettings* m_pSettings;
};

} // namespace Kestrune
