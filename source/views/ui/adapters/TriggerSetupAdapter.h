#pragma once

#include "adapters/SettingTableAdapter.h"

namespace Kestrune {

// The trigger setup summary: the trigger event layer's source and what that
// source needs, its two counts (typed in place), its delay and its holdoff.
// Choosing a row asks the menus for the popup that sets it.
class TriggerSetupAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    TriggerSetupAdapter(int screenEntryIndex, QObject* parent);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;

    int screenEntryIndex() const { return m_screenEntryIndex; }
    void setScreenEntryIndex(int index) { m_screenEntryIndex = index; }

signals:
    void triggerEventOverlayRequested(int lastRowIndex);
    void externalTriggerEdgeOverlayRequested(int lastRowIndex);
    void triggerSignalLevelOverlayRequested(int lastRowIndex);
    void triggerTimerSettingOverlayRequested(int lastRowIndex);
    void triggerDelaySettingOverlayRequested(int lastRowIndex);
    void triggerHoldoffSettingOverlayRequested(int lastRowIndex);

public slots:
    // "Reset to Defaults": the operation's defaults, every cell repainted.
    void onResetDefault(Kestrune::KeyIndexes const& keyIndexes);

private:
    static TableStyle summaryList(TriggerSetupAdapter* pAdapter);
    void requestOverlay(int row);

    int m_screenEntryIndex;
};

} // namespace Kestrune
