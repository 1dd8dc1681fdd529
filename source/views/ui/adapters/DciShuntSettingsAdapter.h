#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The Measure Setup list of DC current through a shunt: the aperture, which
// opens the aperture popup, and the shunt corrections.
class DciShuntSettingsAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    enum ROW { ROW_APERTURE = 0, ROW_SHUNT_CORRECTIONS };

    explicit DciShuntSettingsAdapter(QObject* parent);

public slots:
    void onShuntCorrectionMenuItem(Kestrune::KeyIndexes const& keyIndex);

signals:
    void setDciShuntAperture();
};

} // namespace Kestrune
