#pragma once

#include "ModelAdapterBase.h"

namespace Kestrune {

// The RF power settings list (reference frequency, reference level,
// averaging), created by the RF power operation on first use.
class RfPowerSettingsAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit RfPowerSettingsAdapter(QObject* parent = nullptr);
};

} // namespace Kestrune
