#pragma once

#include "adapters/AcSettingsAdapter.h"

namespace Kestrune {

// AC volts: the first row chooses the signal coupling with the input impedance.
class AcvSettingsAdapter : public AcSettingsAdapter
{
    Q_OBJECT
public:
    AcvSettingsAdapter(AcSettings* pSettings, QObject* parent);
};

} // namespace Kestrune
