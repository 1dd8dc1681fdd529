#pragma once

#include "SecondaryOperation.h"

#include <cstdint>

namespace Kestrune {

// Not built yet: the base behaviour of a secondary operation and the two
// trigger-override signals that the function manager emits for remote
// trigger requests.
class TriggerSetupOperation : public SecondaryOperation
{
    Q_OBJECT
public:
    TriggerSetupOperation();

signals:
    void triggerImmediateOverrideEvent(uint32_t triggerLayer);
    void triggerSignalOverrideEvent(uint32_t triggerLayer);
};

} // namespace Kestrune
