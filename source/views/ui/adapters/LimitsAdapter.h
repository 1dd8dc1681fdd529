#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The limits list: the main reading's high and low limit, each with its
// on/off state, the limits typed in place.
class LimitsAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    enum ROW { ROW_HIGH_LIMIT = 0, ROW_LOW_LIMIT };

    explicit LimitsAdapter(QObject* parent);

public slots:
    void onPrimaryUpperLimitsItemChanged(Kestrune::KeyIndexes const& keyIndex);
    void onPrimaryLowerLimitsItemChanged(Kestrune::KeyIndexes const& keyIndex);
};

} // namespace Kestrune
