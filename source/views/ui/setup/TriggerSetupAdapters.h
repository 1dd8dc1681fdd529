#pragma once

#include "ModelAdapterBase.h"
#include "adapters/TriggerDelayAdapters.h"
#include "adapters/TriggerEpochAdapters.h"
#include "adapters/TriggerExtendedSettingsAdapter.h"
#include "adapters/TriggerInitiateModeAdapter.h"
#include "adapters/TriggerLayerAdapters.h"
#include "adapters/TriggerSetupAdapter.h"
#include "adapters/TriggerSignalLevelAdapter.h"
#include "adapters/TriggerSummaryPopupAdapters.h"

namespace Kestrune {

// The edge of the rear trigger input is operation-wide: the per-layer edge
// lists show the summary's one-row edge list.

class TriggerExternalEdgeAdapter : public TriggerSummaryExternalEdgeAdapter
{
    Q_OBJECT
public:
    using TriggerSummaryExternalEdgeAdapter::TriggerSummaryExternalEdgeAdapter;
};

class Arm1ExternalEdgeAdapter : public TriggerSummaryExternalEdgeAdapter
{
    Q_OBJECT
public:
    using TriggerSummaryExternalEdgeAdapter::TriggerSummaryExternalEdgeAdapter;
};

class Arm2ExternalEdgeAdapter : public TriggerSummaryExternalEdgeAdapter
{
    Q_OBJECT
public:
    using TriggerSummaryExternalEdgeAdapter::TriggerSummaryExternalEdgeAdapter;
};

} // namespace Kestrune
