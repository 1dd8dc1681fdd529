#pragma once

#include "adapters/AcSettingsAdapter.h"

namespace Kestrune {

class AciShuntSettings;

// AC current through a shunt: the secondary readings include the shunt
// voltage and the power uncertainty, and the shunt corrections close the list.
class AciShuntSettingsAdapter : public AcSettingsAdapter
{
    Q_OBJECT
public:
    enum { ROW_SHUNT_CORRECTIONS = ROW_PEAK_TO_PEAK_METHOD + 1 };

    AciShuntSettingsAdapter(AciShuntSettings* pSettings, QObject* parent);

public slots:
    void onShuntCorrectionMenuItem(Kestrune::KeyIndexes const& keyIndex);
};

} // namespace Kestrune
