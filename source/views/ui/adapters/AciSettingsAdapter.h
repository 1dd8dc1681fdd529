#pragma once

#include "adapters/AcSettingsAdapter.h"

namespace Kestrune {

// AC current: the first row chooses the signal coupling alone.
class AciSettingsAdapter : public AcSettingsAdapter
{
    Q_OBJECT
public:
    AciSettingsAdapter(AcSettings* pSettings, QObject* parent);
};

} // namespace Kestrune
