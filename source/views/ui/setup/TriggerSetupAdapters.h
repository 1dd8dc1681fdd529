#pragma once

#include "ModelAdapterBase.h"
#include "adapters/TriggerDelayAdapters.h"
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

// The initiate-mode lists show other rows once the mode changes.
class TriggerInitiateModeAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit TriggerInitiateModeAdapter(QObject* parent = nullptr);

public slots:
    void onInitiateModeRefresh();
};

class TriggerExtendedSettingsAdapter : public TriggerInitiateModeAdapter
{
    Q_OBJECT
public:
    using TriggerInitiateModeAdapter::TriggerInitiateModeAdapter;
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
