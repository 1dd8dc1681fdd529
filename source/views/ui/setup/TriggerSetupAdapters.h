#pragma once

#include "ModelAdapterBase.h"
#include "adapters/TriggerDelayAdapters.h"
#include "adapters/TriggerInitiateModeAdapter.h"
#include "adapters/TriggerLayerAdapters.h"
#include "adapters/TriggerSignalLevelAdapter.h"
#include "adapters/TriggerSummaryPopupAdapters.h"

namespace Kestrune {

// The trigger setup screens, created by the trigger setup operation on first
// use. Those shared by several layers or screens know which one they show.

class TriggerScreenAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    TriggerScreenAdapter(int screenIndex, QObject* parent);

    int screenIndex() const { return m_screenIndex; }

protected:
    void setScreenIndex(int index) { m_screenIndex = index; }

private:
    int m_screenIndex;
};

class TriggerSetupAdapter : public TriggerScreenAdapter
{
    Q_OBJECT
public:
    using TriggerScreenAdapter::TriggerScreenAdapter;
};

class TriggerEpochStartStopAdapter : public TriggerScreenAdapter
{
    Q_OBJECT
public:
    using TriggerScreenAdapter::TriggerScreenAdapter;
};

class TriggerEditEpochStartAdapter : public TriggerScreenAdapter
{
    Q_OBJECT
public:
    using TriggerScreenAdapter::TriggerScreenAdapter;
};

class TriggerEditEpochStopAdapter : public TriggerScreenAdapter
{
    Q_OBJECT
public:
    using TriggerScreenAdapter::TriggerScreenAdapter;
};

// The extended overview shows other rows once the initiate mode changes.
class TriggerExtendedSettingsAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit TriggerExtendedSettingsAdapter(QObject* parent = nullptr);

public slots:
    void onInitiateModeRefresh();
};

class TriggerExternalEdgeAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    using ModelAdapterBase::ModelAdapterBase;
};

class Arm1ExternalEdgeAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    using ModelAdapterBase::ModelAdapterBase;
};

class Arm2ExternalEdgeAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    using ModelAdapterBase::ModelAdapterBase;
};

} // namespace Kestrune
